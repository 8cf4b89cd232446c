#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "protocol/instrument_state.h"
#include "protocol/reply.h"
#include "record/csv_recorder.h"

namespace vevedo::record {

// Turns the checked replies of a link into readings for everything that keeps an account of them
// (the recording, the trend): it keeps its own copy of what the instrument reported, and every
// valid "Flow" reply becomes one reading, stamped once and handed to each listener in turn.
class ReadingFeed {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  using Listener =
      std::function<void(const Reading& reading, const protocol::InstrumentState& state)>;

  // The wall clock stamps the readings (the system clock unless a test moves its own); elapsed
  // seconds count on the monotonic clock from the feed's creation.
  explicit ReadingFeed(WallClock wallClock = {});

  void OnReply(const protocol::Reply& reply);
  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  const protocol::InstrumentState& State() const { return state_; }
  std::chrono::system_clock::time_point Now() const { return wallClock_(); }

 private:
  WallClock wallClock_;
  std::chrono::steady_clock::time_point start_;
  protocol::InstrumentState state_;
  std::vector<Listener> listeners_;
};

}  // namespace vevedo::record
