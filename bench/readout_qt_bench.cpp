// One "Flow" reply through the whole window: the frame handed to the serial port's receive
// notification, the receive path and dispatcher, the readout's redraw and the activity
// indicator, and the paint that Qt then runs, on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "bench/flow_frames.h"
#include "platform/launcher.h"
#include "protocol/frame_crc.h"
#include "tests/support/platform_doubles.h"
#include "ui/core/port_selection.h"
#include "ui/frame_pacer.h"
#include "ui/main_window_widget.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class NoLauncher : public vevedo::platform::Launcher {
 public:
  bool Start(const std::string&, const std::vector<std::string>&,
             vevedo::platform::WindowStyle) override {
    return false;
  }
  bool FileExists(const std::string&) override { return false; }
  bool OpenUrl(const std::string&) override { return false; }
};

const char* const kConfiguration[] = {"Idsn0000012345678901",
                                      "Vers1.06",
                                      "Type0",
                                      "Gasm0",
                                      "Gasn0Air",
                                      "Gasn1Argon",
                                      "Gasn2Nitrogen",
                                      "Gasi3",
                                      "Unti17",
                                      "Outi2",
                                      "Fscl100",
                                      "Fsmx200",
                                      "Sini1",
                                      "Sinv50",
                                      "Vlvi1",
                                      "Xwrd1234"};

// The main window loaded on port 1 of a line the benchmark plays, configured, shown and painted.
struct Window {
  Window() {
    port.present = {1};
    selection.portSelection = 1;
    widget.Load();
    for (const char* reply : kConfiguration) Receive(vevedo::protocol::BuildFrame(reply));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  }
  void Receive(const Bytes& frame) { port.Receive(frame); }

  vevedo::testing::LinePort port;
  vevedo::testing::ScriptedMessageBoxes boxes;
  NoLauncher launcher;
  vevedo::testing::FixedScreen screen;
  vevedo::ui::PortSelection selection;
  vevedo::ui::MainWindowWidget widget{{port, boxes, launcher, screen}, selection};
};

// Each reply is painted before the next arrives. The window paces its repaints to the screen
// and would hold most of these back, as replies come faster here than frames; without its pacer
// this is what one reply with its paint costs.
void BM_FlowReplyWithPaint(benchmark::State& state) {
  Window window;
  delete window.widget.findChild<vevedo::ui::FramePacer*>();
  const std::vector<Bytes> frames = vevedo::bench::FlowFrames();
  std::size_t next = 0;
  for (auto _ : state) {
    window.Receive(frames[next++ % frames.size()]);
    QApplication::processEvents();
    window.port.written.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlowReplyWithPaint)->Unit(benchmark::kMicrosecond);

// Replies arriving faster than the screen is painted: the paints are coalesced, the replies
// are not.
void BM_FlowReplyNoPaint(benchmark::State& state) {
  Window window;
  const std::vector<Bytes> frames = vevedo::bench::FlowFrames();
  std::size_t next = 0;
  for (auto _ : state) window.Receive(frames[next++ % frames.size()]);
  QApplication::processEvents();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlowReplyNoPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
