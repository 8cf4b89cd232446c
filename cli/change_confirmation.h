#pragma once

#include <chrono>
#include <string>

#include "cli/changes.h"
#include "cli/instrument_link.h"

namespace vevedo::cli {

struct ChangeOutcome {
  Verdict verdict = Verdict::kPending;  // kPending: no answer in time (or a stop signal)
  std::string held;                     // what the instrument now holds, as the operator reads it
};

// Sends one change through the link, at the link's pace, and waits for the instrument's verdict
// on it: its reply of the same name with the value asked for, another value, or "Uerr".
ChangeOutcome SendAndConfirm(InstrumentLink& link, const Change& change,
                             std::chrono::milliseconds timeout);

}  // namespace vevedo::cli
