#pragma once

#include <initializer_list>
#include <string>

#include "protocol/frame_crc.h"
#include "protocol/instrument_state.h"
#include "protocol/reply.h"

namespace vevedo::cli::testing {

// An instrument's state as it comes off the line: each text framed with its check value, read
// back as a reply and applied.
inline protocol::InstrumentState StateFrom(std::initializer_list<std::string> replies) {
  protocol::InstrumentState state;
  for (const std::string& text : replies) {
    const protocol::Frame frame = protocol::BuildFrame(text);
    if (const auto reply = protocol::ParseReply(frame)) state.Apply(*reply);
  }
  return state;
}

// What the simulator's controller answers to "?Sync", and a reading.
inline protocol::InstrumentState ControllerState() {
  return StateFrom({"IdsnSIM0000012345678", "Vers02.31", "Type0", "Gasm0", "Gasn0Nitrogen",
                    "Gasn1Helium", "Gasn2Carbon Dioxide", "Gasi2", "Unti17", "Outi2", "Fscl100.00",
                    "Fsmx200.00", "Sini1", "Sinv25.50", "Vlvi1", "Xwrd1234", "Flow25.13"});
}

}  // namespace vevedo::cli::testing
