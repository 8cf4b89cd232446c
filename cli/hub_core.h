#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/frame_crc.h"
#include "protocol/frame_decoder.h"

namespace vevedo::cli {

// What happens to a client whose pending output passes HubCore::kOutputLimit: a network peer
// that stopped reading is let go (it can connect again); a Comm Port has nobody to let go, so
// its oldest frames make room for the newest.
enum class OutputOverflow { kDisconnect, kDropOldest };

struct HubClientCounters {
  long long framesIn = 0;          // whole frames with a valid check value, accepted
  long long garbage = 0;           // frames failing the check, and noise runs without an end
  long long droppedFrames = 0;     // accepted but over the queue's bound, never sent
  long long refusedChanges = 0;    // change commands of a read-only client, answered "Uerr"
  long long framesToLine = 0;      // frames that went on to the instrument
  long long framesOut = 0;         // frames put into the client's output
  long long droppedOutFrames = 0;  // output frames lost to make room (kDropOldest)
};

// The hub's rules as plain data, with no input or output of its own and a clock the caller
// moves: bytes from clients go in, whole frames with a valid check value come out to the line,
// one per kPace, the clients taken in turn; every frame from the instrument goes into every
// client's output, whole and in order. Nothing a client does, sends or fails to read can hold
// another client back.
class HubCore {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kQueueLimit = 64;
  static constexpr std::size_t kOutputLimit = 64 * 1024;
  static constexpr std::chrono::milliseconds kPace{100};

  // `name` says who the client is in messages (an address, "Comm Port 5").
  int AddClient(std::string name, bool readOnly, OutputOverflow overflow);
  void RemoveClient(int id);

  // Bytes received from a client, in any pieces.
  void FromClient(int id, std::span<const std::uint8_t> bytes);
  // The frame due on the line at `now`, if one is queued and kPace has passed since the last.
  std::optional<protocol::Frame> NextForLine(Clock::time_point now);
  // How long after `now` the next frame may leave (zero if it may now), or nothing when none
  // waits.
  std::optional<Clock::duration> NextDue(Clock::time_point now) const;

  // A whole frame from the instrument, for every client.
  void FromInstrument(const protocol::Frame& frame);

  // The start of a client's pending output (part of one frame; empty when nothing is pending),
  // and how much of it the client's transport took.
  std::span<const std::uint8_t> Output(int id) const;
  void Consumed(int id, std::size_t bytes);
  std::size_t PendingOutput(int id) const;

  // Messages to log, each said once per client and cause (refusals: each one), and clients to
  // disconnect; both emptied by taking them.
  std::vector<std::string> TakeMessages();
  std::vector<int> TakeDisconnects();

  std::size_t ClientCount() const { return clients_.size(); }
  std::vector<int> Clients() const;
  const std::string& Name(int id) const;
  const HubClientCounters& Counters(int id) const;
  std::size_t Queued(int id) const;

 private:
  using SharedFrame = std::shared_ptr<const protocol::Frame>;
  struct Client {
    std::string name;
    bool readOnly = false;
    OutputOverflow overflow = OutputOverflow::kDisconnect;
    protocol::FrameDecoder decoder;
    std::deque<protocol::Frame> queue;
    std::deque<SharedFrame> output;
    std::size_t outputOffset = 0;  // bytes of output.front() already taken
    std::size_t outputBytes = 0;   // pending, counted from the offset
    bool saidQueueFull = false;
    bool saidOutputFull = false;
    bool disconnecting = false;
    HubClientCounters counters;
  };

  void Accept(int id, Client& client, protocol::Frame frame);
  void Deliver(int id, Client& client, const SharedFrame& frame);

  std::map<int, Client> clients_;
  int nextId_ = 1;
  int nextTurn_ = 1;
  std::optional<Clock::time_point> lastSent_;
  std::vector<std::string> messages_;
  std::vector<int> disconnects_;
};

// Whether a read-only client may send this command text: only the command set's queries.
bool IsQueryText(std::span<const std::uint8_t> text);

}  // namespace vevedo::cli
