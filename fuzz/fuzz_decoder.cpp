// The protocol on its own: arbitrary bytes, cut into arbitrary pieces (the same input format as
// the receive-path fuzzer, so both share a corpus), through the frame decoder and the reply
// parser. Every frame handed out must obey the framing rules, and a reply whose check holds must
// be exactly the frame that its name and value build.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/receive_script.h"
#include "protocol/frame_crc.h"
#include "protocol/frame_decoder.h"
#include "protocol/reply.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckFrame(const vevedo::protocol::Frame& frame) {
  using vevedo::protocol::kEndOfFrame;
  Require(!frame.empty() && frame.back() == kEndOfFrame);
  Require(std::memchr(frame.data(), kEndOfFrame, frame.size() - 1) == nullptr);
  const auto reply = vevedo::protocol::ParseReply(frame);
  Require(reply.has_value() == (frame.size() >= vevedo::protocol::kMinReplyFrame));
  if (!reply) return;
  Require(reply->name.size() == 4);
  Require(reply->value.size() == frame.size() - 7);
  if (reply->checkValid) {
    std::string text(reply->name);
    text += reply->value;
    Require(vevedo::protocol::BuildFrame(text) == frame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vevedo::protocol::FrameDecoder decoder;
  vevedo::protocol::Frame frame;
  std::size_t fed = 0;
  std::size_t out = 0;
  const vevedo::fuzz::Script script = vevedo::fuzz::ReadScript(data, size);
  for (const vevedo::fuzz::Step& step : script.steps) {
    decoder.Feed(step.bytes);
    fed += step.bytes.size();
    while (decoder.Next(frame)) {
      CheckFrame(frame);
      out += frame.size();
    }
    const auto& pending = decoder.Pending();
    Require(pending.size() <= vevedo::protocol::kMaxUnterminatedBytes);
    Require(pending.empty() ||
            std::memchr(pending.data(), vevedo::protocol::kEndOfFrame, pending.size()) == nullptr);
    // Bytes are only ever dropped as unterminated noise, never invented.
    Require(out + pending.size() <= fed);
  }
  return 0;
}
