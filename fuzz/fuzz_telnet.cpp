// The Telnet end of an RFC 2217 line on arbitrary bytes from the far end, cut into arbitrary
// pieces: it never crashes or grows without bound, answers no request twice, and whatever it
// takes as data is exactly what the stream carries as data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "line/com_port_client.h"
#include "line/telnet_codec.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace vevedo::line;
  if (size == 0) return 0;
  // The first byte sets the piece length, the rest is the far end's stream.
  const std::size_t piece = bytes[0] % 17 + 1;
  const std::span<const std::uint8_t> stream(bytes + 1, size - 1);

  ComPortClient client(LineSettings{});
  client.Start();
  std::vector<std::uint8_t> data;
  std::size_t replied = 0;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    replied += client.Feed(stream.subspan(at, std::min(piece, stream.size() - at)), data).size();
  }
  // Every request is answered at most once: three bytes for each of 4 verbs and 256 options,
  // plus the settings once.
  Require(replied <= 4 * 256 * 3 + 64);
  Require(data.size() <= stream.size());

  // The same stream decoded whole gives the same data.
  telnet::Decoder decoder;
  std::vector<std::uint8_t> whole;
  std::vector<telnet::Event> events;
  decoder.Feed(stream, whole, events);
  Require(whole == data);

  // What the near end sends as data comes back unchanged through a decoder.
  const std::vector<std::uint8_t> out = ComPortClient::Outgoing(stream);
  std::vector<std::uint8_t> back;
  events.clear();
  telnet::Decoder{}.Feed(out, back, events);
  Require(events.empty());
  Require(std::equal(back.begin(), back.end(), stream.begin(), stream.end()));
  return 0;
}
