#include "record/reading_feed.h"

namespace vevedo::record {

ReadingFeed::ReadingFeed(WallClock wallClock)
    : wallClock_(std::move(wallClock)), start_(std::chrono::steady_clock::now()) {
  if (!wallClock_) wallClock_ = [] { return std::chrono::system_clock::now(); };
}

void ReadingFeed::OnReply(const protocol::Reply& reply) {
  // A "Flow" whose number is not finite is not applied, and is no reading.
  if (state_.Apply(reply) != protocol::Command::Flow) return;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  const Reading reading = ReadingOf(state_, wallClock_(), elapsed.count());
  for (const Listener& listener : listeners_) listener(reading, state_);
}

}  // namespace vevedo::record
