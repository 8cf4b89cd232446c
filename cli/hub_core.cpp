/*
 * Holds the hub's per-client state and applies its rules with no input or output of its own.
 * Client bytes are decoded into frames, checked, filtered for read-only clients and queued per
 * client. The caller pulls at most one queued frame per pace interval, taking clients in turn by
 * id. Frames from the instrument are shared into every client's output, which is bounded and
 * either disconnects the client or drops old frames. Log messages and disconnects build up until
 * the caller takes them.
 */
#include "cli/hub_core.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "protocol/command_set.h"

namespace vevedo::cli {
namespace {

// A command frame: at least one character of text, two check bytes and the end mark.
constexpr std::size_t kShortestCommand = 4;

// Drops the two check bytes and the end mark; callers pass frames of at least three bytes, so an
// 8-byte frame of "?Sync" gives those 5 characters.
std::string_view TextOf(const protocol::Frame& frame) {
  return {reinterpret_cast<const char*>(frame.data()), frame.size() - 3};
}

// A printable mnemonic for a message: the first four characters, or five for a query.
std::string Mnemonic(std::string_view text) {
  // A text shorter than the cut is kept whole; "?Sync2" shows as "?Sync", and a byte 0x07 shows as
  // '.'.
  std::string shown(text.substr(0, text.starts_with('?') ? 5 : 4));
  for (char& c : shown) {
    if (c < 0x20 || c > 0x7E) c = '.';
  }
  return shown;
}

}  // namespace

// True when the text begins with any command-set mnemonic that starts with '?'; an empty text
// matches none.
bool IsQueryText(std::span<const std::uint8_t> text) {
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  return std::any_of(protocol::kCommandSet.begin(), protocol::kCommandSet.end(),
                     [&](const protocol::CommandInfo& info) {
                       return info.mnemonic.starts_with('?') && view.starts_with(info.mnemonic);
                     });
}

// Ids count up from 1 without reuse, and map insertion gives the new client its default state.
int HubCore::AddClient(std::string name, bool readOnly, OutputOverflow overflow) {
  const int id = nextId_++;
  Client& client = clients_[id];
  client.name = std::move(name);
  client.readOnly = readOnly;
  client.overflow = overflow;
  return id;
}

// Its queued frames and pending output go with it; an unknown id does nothing.
void HubCore::RemoveClient(int id) { clients_.erase(id); }

void HubCore::FromClient(int id, std::span<const std::uint8_t> bytes) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  const std::size_t before = client.decoder.Pending().size();
  client.decoder.Feed(bytes);
  // The decoder drops a run without an end mark once it is longer than any frame can be.
  if (client.decoder.Pending().size() != before + bytes.size()) ++client.counters.garbage;
  protocol::Frame frame;
  while (client.decoder.Next(frame)) {
    // A frame too short to hold text plus check bytes, or one whose check fails, counts as garbage
    // and is skipped without ending the loop.
    if (frame.size() < kShortestCommand || !protocol::FrameCheckHolds(frame)) {
      ++client.counters.garbage;
      continue;
    }
    Accept(id, client, std::move(frame));
    // Reset after the move, so the decoder fills a frame in a known, empty state.
    frame = {};
  }
}

void HubCore::Accept(int id, Client& client, protocol::Frame frame) {
  ++client.counters.framesIn;
  const std::string_view text = TextOf(frame);
  // Only the text is tested; the check bytes and end mark are left out.
  if (client.readOnly && !IsQueryText({frame.data(), text.size()})) {
    // The instrument's own refusal, so a client's program reacts as it would to the instrument.
    ++client.counters.refusedChanges;
    messages_.push_back(client.name + ": refused " + Mnemonic(text) + " from a read-only client");
    // The refusal goes to this client alone, and nothing of the command is queued for the line.
    std::string refusal(protocol::Mnemonic(protocol::Command::Uerr));
    refusal += protocol::kRefusalValue;
    Deliver(id, client, std::make_shared<const protocol::Frame>(protocol::BuildFrame(refusal)));
    return;
  }
  // With 64 frames waiting, the 65th and later ones are dropped; the message is said once, until
  // NextForLine empties the queue again.
  if (client.queue.size() >= kQueueLimit) {
    ++client.counters.droppedFrames;
    if (!client.saidQueueFull) {
      client.saidQueueFull = true;
      messages_.push_back(client.name + ": sends faster than the line takes; " +
                          std::to_string(kQueueLimit) +
                          " frames are waiting, further frames are dropped");
    }
    return;
  }
  client.queue.push_back(std::move(frame));
}

// Example: with a frame waiting and the last one sent at t, a now of t+30 ms gives 70 ms; with
// none sent yet, or 100 ms passed, it gives zero.
std::optional<HubCore::Clock::duration> HubCore::NextDue(Clock::time_point now) const {
  const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                   [](const auto& entry) { return !entry.second.queue.empty(); });
  if (!waiting) return std::nullopt;
  if (!lastSent_ || now - *lastSent_ >= kPace) return Clock::duration::zero();
  return kPace - (now - *lastSent_);
}

std::optional<protocol::Frame> HubCore::NextForLine(Clock::time_point now) {
  if (lastSent_ && now - *lastSent_ < kPace) return std::nullopt;
  // The client whose turn it is, or the next one after it with something to send.
  auto next = clients_.lower_bound(nextTurn_);
  // Each client is looked at once at most, wrapping past the end; with clients 1, 2 and 3 and the
  // last frame taken from 2, the search goes 3, then 1, then 2.
  for (std::size_t looked = 0; looked < clients_.size(); ++looked, ++next) {
    if (next == clients_.end()) next = clients_.begin();
    Client& client = next->second;
    if (client.queue.empty()) continue;
    protocol::Frame frame = std::move(client.queue.front());
    client.queue.pop_front();
    if (client.queue.empty()) client.saidQueueFull = false;
    nextTurn_ = next->first + 1;
    // The pace clock moves only when a frame leaves, so a round with nothing to send leaves the
    // next frame free to go at once.
    lastSent_ = now;
    ++client.counters.framesToLine;
    return frame;
  }
  return std::nullopt;
}

void HubCore::FromInstrument(const protocol::Frame& frame) {
  // One copy is shared by all clients and freed once the last one has written or dropped it.
  const auto shared = std::make_shared<const protocol::Frame>(frame);
  for (auto& [id, client] : clients_) Deliver(id, client, shared);
}

void HubCore::Deliver(int id, Client& client, const SharedFrame& frame) {
  // A client already marked for disconnection takes nothing more until it is removed.
  if (client.disconnecting) return;
  client.output.push_back(frame);
  client.outputBytes += frame->size();
  ++client.counters.framesOut;
  // Counted in framesOut even if dropped later; up to 64 KiB pending, nothing else happens.
  if (client.outputBytes <= kOutputLimit) return;
  if (client.overflow == OutputOverflow::kDisconnect) {
    // Its output is emptied at once and its id left for TakeDisconnects; the owner removes the
    // client.
    client.disconnecting = true;
    client.output.clear();
    client.outputOffset = client.outputBytes = 0;
    disconnects_.push_back(id);
    messages_.push_back(client.name + ": stopped reading (" + std::to_string(kOutputLimit / 1024) +
                        " KiB waiting); disconnected");
    return;
  }
  // The frame being written stays whole; the ones after it go, oldest first.
  const std::size_t keep = client.outputOffset > 0 ? 1 : 0;
  // At least the newest frame stays. Example: 66 unstarted frames of 1,000 bytes make 66,000
  // bytes; the first is dropped, leaving 65,000, within the 65,536 limit.
  while (client.outputBytes > kOutputLimit && client.output.size() > keep + 1) {
    const auto oldest = client.output.begin() + static_cast<std::ptrdiff_t>(keep);
    client.outputBytes -= (*oldest)->size();
    client.output.erase(oldest);
    ++client.counters.droppedOutFrames;
  }
  if (!client.saidOutputFull) {
    client.saidOutputFull = true;
    messages_.push_back(client.name + ": nobody reads (" + std::to_string(kOutputLimit / 1024) +
                        " KiB waiting); its oldest frames are dropped");
  }
}

// Only the rest of the front frame, so the caller writes frame by frame; empty for an unknown id.
std::span<const std::uint8_t> HubCore::Output(int id) const {
  const auto found = clients_.find(id);
  if (found == clients_.end() || found->second.output.empty()) return {};
  const Client& client = found->second;
  return std::span(*client.output.front()).subspan(client.outputOffset);
}

void HubCore::Consumed(int id, std::size_t bytes) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  // Clamped to what is pending. Example: a front frame of 10 bytes with 4 already taken and 8
  // consumed: its remaining 6 pop it, and the next frame starts at offset 2.
  bytes = std::min(bytes, client.outputBytes);
  client.outputBytes -= bytes;
  while (bytes > 0) {
    const std::size_t rest = client.output.front()->size() - client.outputOffset;
    if (bytes < rest) {
      client.outputOffset += bytes;
      return;
    }
    bytes -= rest;
    client.output.pop_front();
    client.outputOffset = 0;
  }
  // Reached only when whole frames were taken; a partly written frame returns above and keeps the
  // flag.
  if (client.output.empty()) client.saidOutputFull = false;
}

std::size_t HubCore::PendingOutput(int id) const {
  const auto found = clients_.find(id);
  return found == clients_.end() ? 0 : found->second.outputBytes;
}

std::vector<std::string> HubCore::TakeMessages() { return std::exchange(messages_, {}); }

std::vector<int> HubCore::TakeDisconnects() { return std::exchange(disconnects_, {}); }

std::vector<int> HubCore::Clients() const {
  std::vector<int> ids;
  for (const auto& entry : clients_) ids.push_back(entry.first);
  return ids;
}

const std::string& HubCore::Name(int id) const {
  // An unknown id gets a static empty name, so the returned reference stays valid.
  static const std::string kNobody;
  const auto found = clients_.find(id);
  return found == clients_.end() ? kNobody : found->second.name;
}

const HubClientCounters& HubCore::Counters(int id) const {
  // An unknown id gets static zero counters, so the returned reference stays valid.
  static const HubClientCounters kNone;
  const auto found = clients_.find(id);
  return found == clients_.end() ? kNone : found->second.counters;
}

std::size_t HubCore::Queued(int id) const {
  const auto found = clients_.find(id);
  return found == clients_.end() ? 0 : found->second.queue.size();
}

}  // namespace vevedo::cli
