// The receive path and the reply dispatcher on a realistic line: the replies to "?Sync" and runs
// of unsolicited flow readings, cut into the 1 to 24 byte pieces the serial port hands over, fed
// through the receive notification of a DeviceLink over the real main window.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/main_form_design.h"
#include "link/device_link.h"
#include "link/null_window_hooks.h"
#include "params/choice_lists.h"
#include "platform/null_serial_port.h"
#include "protocol/frame_crc.h"
#include "protocol/frame_decoder.h"
#include "protocol/reply.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serves prepared pieces, one per read.
class PiecePort : public vevedo::platform::NullSerialPort {
 public:
  std::vector<std::uint8_t> Input() override { return *next; }

  const Bytes* next = nullptr;
};

const std::vector<std::string> kSyncReplies = {"Vers1.06",     "Idsn0000012345678901",
                                               "Gasm0",        "Gasn0Air",
                                               "Gasn1Argon",   "Gasn2Carbon Dioxide",
                                               "Gasn3Helium",  "Gasn4Hydrogen",
                                               "Gasn5Methane", "Gasn6Nitrogen",
                                               "Gasn7Oxygen",  "Gasi8",
                                               "Unti17",       "Outi2",
                                               "Fscl100",      "Fsmx200",
                                               "Sini1",        "Sinv50",
                                               "Vlvi1",        "Type0",
                                               "Xwrd1234",     "?Ffs200"};

struct Line {
  std::vector<Bytes> pieces;
  std::int64_t frames = 0;
  std::int64_t bytes = 0;
};

// One "?Sync" reply set followed by flowReplies flow readings of varying size, cut at random.
Line MakeLine(int flowReplies) {
  std::vector<std::string> replies = kSyncReplies;
  std::mt19937 random(1106);
  std::uniform_real_distribution<double> flow(0.0, 250.0);
  for (int reply = 0; reply < flowReplies; ++reply) {
    replies.push_back("Flow" + std::to_string(flow(random)).substr(0, 6));
  }
  Bytes stream;
  for (const std::string& reply : replies) {
    const Bytes frame = vevedo::protocol::BuildFrame(reply);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  Line line;
  line.frames = static_cast<std::int64_t>(replies.size());
  line.bytes = static_cast<std::int64_t>(stream.size());
  std::uniform_int_distribution<std::size_t> size(1, 24);
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t piece = std::min(size(random), stream.size() - at);
    line.pieces.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + piece));
    at += piece;
  }
  return line;
}

void BM_ReceiveAndDispatch(benchmark::State& state) {
  const Line line = MakeLine(static_cast<int>(state.range(0)));
  vevedo::form::Form form;
  vevedo::form::BuildMeterDuderaMain(form);
  using vevedo::params::kUnitEntries;
  form.SetList("CBoxUnitNames", std::vector<std::string>(kUnitEntries.begin(), kUnitEntries.end()));
  PiecePort port;
  vevedo::link::NullWindowHooks hooks;
  vevedo::link::DeviceLink link(form, port, hooks);

  for (auto _ : state) {
    for (const Bytes& piece : line.pieces) {
      port.next = &piece;
      link.MSComm1_OnComm(vevedo::platform::kComEvReceive);
    }
    benchmark::DoNotOptimize(link.record.FlowText.data());
  }
  if (link.record.UnitIndex != 17 || link.receiveLast() != -1) {
    state.SkipWithError("the line was not read as intended");
  }
  state.SetItemsProcessed(state.iterations() * line.frames);
  state.SetBytesProcessed(state.iterations() * line.bytes);
}

// The protocol alone on the same line: the decoder cuts the pieces into frames and each frame is
// read as a reply, with its check value, and nothing is applied to a window.
void BM_DecodeAndParse(benchmark::State& state) {
  const Line line = MakeLine(static_cast<int>(state.range(0)));
  vevedo::protocol::FrameDecoder decoder;
  vevedo::protocol::Frame frame;
  std::int64_t valid = 0;
  for (auto _ : state) {
    for (const Bytes& piece : line.pieces) {
      decoder.Feed(piece);
      while (decoder.Next(frame)) {
        const auto reply = vevedo::protocol::ParseReply(frame);
        valid += reply && reply->checkValid ? 1 : 0;
        benchmark::DoNotOptimize(reply);
      }
    }
  }
  if (valid != state.iterations() * line.frames) {
    state.SkipWithError("the line was not read as intended");
  }
  state.SetItemsProcessed(state.iterations() * line.frames);
  state.SetBytesProcessed(state.iterations() * line.bytes);
}

// 0: the configuration replies alone; 100 and 1000: the steady state of a running instrument.
BENCHMARK(BM_ReceiveAndDispatch)->Arg(0)->Arg(100)->Arg(1000);
BENCHMARK(BM_DecodeAndParse)->Arg(0)->Arg(100)->Arg(1000);

}  // namespace
