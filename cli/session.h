#pragma once

#include <chrono>
#include <functional>
#include <ostream>

#include "cli/instrument_link.h"

namespace vevedo::cli {

// Steps every subcommand that talks to an instrument shares.

// Opens the link's port; on failure says why on `err` and returns kExitPort, else kExitSuccess.
int OpenLink(InstrumentLink& link, std::ostream& err);

// Runs the event loop until `done()` holds after a reply, the time is up, or a stop signal
// arrives. Returns whether `done()` held.
bool WaitForReplies(InstrumentLink& link, const std::function<bool()>& done,
                    std::chrono::milliseconds timeout);

// Sends "?Sync" and waits for the whole configuration and a first reading. On failure says so on
// `err` (naming what did not arrive) and returns kExitNoAnswer, else kExitSuccess.
int ReadConfiguration(InstrumentLink& link, std::chrono::milliseconds timeout, std::ostream& err);

}  // namespace vevedo::cli
