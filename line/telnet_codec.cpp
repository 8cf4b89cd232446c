/*
 * Decodes and encodes the Telnet byte stream. Decoder::Feed passes each byte through a state
 * machine held in state_, so a command split across calls resumes where it stopped. Data bytes go
 * to data, and negotiations and subnegotiations go to events. The Append functions build the
 * outgoing forms, doubling 0xFF in data and in payloads.
 */
#include "line/telnet_codec.h"

namespace vevedo::line::telnet {

// Reached after an IAC in data, and also after an IAC inside a subnegotiation that ended without
// SE; the state it sets is where Feed continues.
void Decoder::AfterIac(std::uint8_t byte, std::vector<std::uint8_t>& data) {
  switch (byte) {
    case kIac:
      data.push_back(kIac);
      state_ = State::kData;
      return;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      // verb_ waits for the option byte, which may only arrive in a later Feed.
      verb_ = byte;
      state_ = State::kVerb;
      return;
    case kSb:
      state_ = State::kSbOption;
      return;
    default:
      state_ = State::kData;  // NOP, GA, a stray SE ...: nothing to carry
      return;
  }
}

void Decoder::Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& data,
                   std::vector<Event>& events) {
  for (const std::uint8_t byte : input) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(byte);
        }
        break;
      case State::kIac:
        AfterIac(byte, data);
        break;
      case State::kVerb:
        events.emplace_back(Negotiation{verb_, byte});
        state_ = State::kData;
        break;
      case State::kSbOption:
        // A new subnegotiation begins with an empty payload and its overflow flag cleared.
        sub_ = Subnegotiation{byte, {}};
        overflow_ = false;
        state_ = State::kSb;
        break;
      case State::kSb:
        if (byte == kIac) {
          state_ = State::kSbIac;
        } else if (sub_.payload.size() < kMaxPayload) {
          sub_.payload.push_back(byte);
        } else {
          // Excess bytes are dropped, and overflow_ suppresses the event at IAC SE: a 70-byte
          // payload keeps 64 bytes, drops 6, and the whole subnegotiation is discarded.
          overflow_ = true;
        }
        break;
      case State::kSbIac:
        if (byte == kIac) {
          // IAC IAC inside a subnegotiation is one 0xFF of payload and counts against the same
          // limit.
          if (sub_.payload.size() < kMaxPayload) {
            sub_.payload.push_back(kIac);
          } else {
            overflow_ = true;
          }
          state_ = State::kSb;
          break;
        }
        // IAC SE ends it; any other command ends it too, and is then read as a command, so a
        // far end that forgets SE loses one subnegotiation, not the stream after it.
        if (!overflow_) events.emplace_back(std::move(sub_));
        // Leaves the moved-from sub_ in a known empty state.
        sub_ = {};
        if (byte == kSe) {
          state_ = State::kData;
        } else {
          AfterIac(byte, data);
        }
        break;
    }
  }
}

void AppendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data) {
  for (const std::uint8_t byte : data) {
    out.push_back(byte);
    // For example, {0x41, 0xFF} goes out as {0x41, 0xFF, 0xFF}.
    if (byte == kIac) out.push_back(kIac);
  }
}

void AppendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

void AppendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> payload) {
  out.insert(out.end(), {kIac, kSb, option});
  // Escaping keeps an 0xFF in the payload from being read as the IAC that ends it.
  AppendEscaped(out, payload);
  out.insert(out.end(), {kIac, kSe});
}

}  // namespace vevedo::line::telnet
