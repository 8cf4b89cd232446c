// The hub's rules under arbitrary traffic: several clients send arbitrary bytes in any
// interleaving, come and go, the instrument's frames arrive between them and time moves in
// arbitrary steps. The line must receive only whole frames whose check holds, each one a frame
// some client really sent (never invented, never twice, never a read-only client's change), at
// most one per pace; queues and pending output stay within their bounds, and every client's
// output is whole frames.
//
// Input: byte 0 chooses the number of clients (1 to 4), byte 1 which of them are read-only (one
// bit each). Then steps, each an operation byte and its operands; the operation's low two bits
// say what, the rest which client:
//   0  bytes from the client: a length byte (0 to 63), then that many bytes
//   1  time moves on by an operand byte times 2 ms, and the line takes what is due
//   2  the client leaves and a new one takes its place
//   3  a reading from the instrument, then the client's transport takes an operand byte's worth

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cli/hub_core.h"
#include "protocol/frame_crc.h"
#include "protocol/frame_decoder.h"

namespace {

using vevedo::cli::HubCore;
using vevedo::cli::OutputOverflow;
using vevedo::protocol::Frame;

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Client {
  int id = 0;
  bool readOnly = false;
  vevedo::protocol::FrameDecoder oracle;  // what the client sent, cut as the hub must cut it
  std::multiset<Frame> sendable;          // its whole frames the line may take, and has not yet
  std::vector<std::uint8_t> received;     // what its transport took, in order
  long long framesToLine = 0;             // as the hub counted them when last looked at
};

void CheckReceived(const Client& client) {
  vevedo::protocol::FrameDecoder decoder;
  decoder.Feed(client.received);
  Frame frame;
  while (decoder.Next(frame)) Require(vevedo::protocol::FrameCheckHolds(frame));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  HubCore hub;
  std::vector<Client> clients(data[0] % 4 + 1);
  const std::uint8_t readOnlyBits = data[1];
  const auto join = [&](std::size_t index) {
    Client& client = clients[index];
    client = Client{};
    client.readOnly = (readOnlyBits >> index) & 1;
    client.id =
        hub.AddClient("client" + std::to_string(index), client.readOnly,
                      index % 2 == 0 ? OutputOverflow::kDisconnect : OutputOverflow::kDropOldest);
  };
  for (std::size_t i = 0; i < clients.size(); ++i) join(i);

  HubCore::Clock::time_point now{};
  std::optional<HubCore::Clock::time_point> lastOnLine;
  long long reading = 0;
  std::size_t at = 2;
  const auto operand = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    const std::uint8_t op = data[at++];
    const std::size_t index = (op >> 2) % clients.size();
    Client& client = clients[index];
    switch (op & 3) {
      case 0: {
        const std::size_t wanted = operand() % 64;
        const std::size_t length = std::min(wanted, size - at);
        const std::span<const std::uint8_t> bytes(data + at, length);
        at += length;
        client.oracle.Feed(bytes);
        Frame frame;
        while (client.oracle.Next(frame)) {
          if (frame.size() < 4 || !vevedo::protocol::FrameCheckHolds(frame)) continue;
          const bool query = vevedo::cli::IsQueryText({frame.data(), frame.size() - 3});
          if (!client.readOnly || query) client.sendable.insert(frame);
        }
        hub.FromClient(client.id, bytes);
        Require(hub.Queued(client.id) <= HubCore::kQueueLimit);
        break;
      }
      case 1: {
        now += std::chrono::milliseconds(2 * operand());
        while (const std::optional<Frame> frame = hub.NextForLine(now)) {
          Require(!lastOnLine || now - *lastOnLine >= HubCore::kPace);
          lastOnLine = now;
          Require(frame->size() >= 4 && vevedo::protocol::FrameCheckHolds(*frame));
          Require(std::memchr(frame->data(), vevedo::protocol::kEndOfFrame, frame->size() - 1) ==
                  nullptr);
          // From a client still there (a leaving client's queue goes with it), which sent it.
          const auto sender = std::find_if(clients.begin(), clients.end(), [&](const Client& c) {
            return hub.Counters(c.id).framesToLine != c.framesToLine;
          });
          Require(sender != clients.end());
          ++sender->framesToLine;
          const auto sent = sender->sendable.find(*frame);
          Require(sent != sender->sendable.end());
          sender->sendable.erase(sent);
        }
        break;
      }
      case 2:
        hub.RemoveClient(client.id);
        join(index);
        break;
      case 3: {
        hub.FromInstrument(vevedo::protocol::BuildFrame("Flow" + std::to_string(reading++)));
        for (int gone : hub.TakeDisconnects()) {
          for (std::size_t i = 0; i < clients.size(); ++i) {
            if (clients[i].id != gone) continue;
            CheckReceived(clients[i]);
            hub.RemoveClient(gone);
            join(i);
          }
        }
        std::size_t take = operand();
        while (take > 0) {
          const auto pending = hub.Output(client.id);
          if (pending.empty()) break;
          const std::size_t n = std::min(take, pending.size());
          client.received.insert(client.received.end(), pending.begin(), pending.begin() + n);
          hub.Consumed(client.id, n);
          take -= n;
        }
        Require(hub.PendingOutput(client.id) <= HubCore::kOutputLimit + 64);
        break;
      }
    }
    hub.TakeMessages();
  }
  for (const Client& client : clients) CheckReceived(client);
  return 0;
}
