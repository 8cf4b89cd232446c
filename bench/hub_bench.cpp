// The hub's core alone: every reading fanned out to N clients, each client's transport taking
// its output as it comes. Frames per second through the core, without sockets or terminals
// (hub_measure measures the whole process on real ones).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cli/hub_core.h"
#include "protocol/frame_crc.h"

namespace {

using vevedo::cli::HubCore;
using vevedo::cli::OutputOverflow;

void BM_HubFanOut(benchmark::State& state) {
  const int clientCount = static_cast<int>(state.range(0));
  HubCore hub;
  std::vector<int> clients;
  for (int i = 0; i < clientCount; ++i) {
    clients.push_back(
        hub.AddClient("client" + std::to_string(i), false,
                      i % 2 == 0 ? OutputOverflow::kDisconnect : OutputOverflow::kDropOldest));
  }
  std::vector<vevedo::protocol::Frame> readings;
  for (int i = 0; i < 256; ++i) {
    readings.push_back(vevedo::protocol::BuildFrame("Flow" + std::to_string(25.0 + i * 0.01)));
  }
  std::size_t next = 0;
  std::size_t delivered = 0;
  for (auto _ : state) {
    hub.FromInstrument(readings[next++ % readings.size()]);
    for (int id : clients) {
      for (auto piece = hub.Output(id); !piece.empty(); piece = hub.Output(id)) {
        delivered += piece.size();
        hub.Consumed(id, piece.size());
      }
    }
  }
  benchmark::DoNotOptimize(delivered);
  state.SetItemsProcessed(state.iterations());  // frames from the instrument
  state.counters["client_frames/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * clientCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HubFanOut)->Arg(1)->Arg(3)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
