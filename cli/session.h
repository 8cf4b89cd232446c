#pragma once

#include <chrono>
#include <functional>
#include <ostream>

#include "cli/configuration_watch.h"
#include "cli/instrument_link.h"

namespace vevedo::cli {

// Steps every subcommand that talks to an instrument shares.

// Opens the link's port; on failure says why on `err` and returns kExitPort, else kExitSuccess.
int OpenLink(InstrumentLink& link, std::ostream& err);

// Runs the event loop until `done()` holds after a reply, the time is up, or a stop signal
// arrives. Returns whether `done()` held.
bool WaitForReplies(InstrumentLink& link, const std::function<bool()>& done,
                    std::chrono::milliseconds timeout);

// Sends "?Sync" and waits for what `watch` awaits: the whole configuration, and a first reading
// if asked. On failure says so on `err` (naming what did not arrive) and returns kExitNoAnswer,
// else kExitSuccess. A caller that listens to the link already can ask `watch` whether the
// configuration is complete at any reply, the one that completes it included.
int ReadConfiguration(InstrumentLink& link, ConfigurationWatch& watch,
                      std::chrono::milliseconds timeout, std::ostream& err);
int ReadConfiguration(InstrumentLink& link, Awaiting awaiting, std::chrono::milliseconds timeout,
                      std::ostream& err);

}  // namespace vevedo::cli
