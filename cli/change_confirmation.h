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
// on it: its reply of the same name with the value asked for, another value, or "Uerr". A reply
// that only repeats what the instrument held before the change decides nothing at once: on a line
// the hub shares, it may answer another program's "?Sync" sent before this change reached the
// instrument. It stands if nothing else comes within the timeout.
ChangeOutcome SendAndConfirm(InstrumentLink& link, const Change& change,
                             std::chrono::milliseconds timeout);

}  // namespace vevedo::cli
