// The window's receive path on its two kinds of line: the serial port seam (QtSerialPort, 24
// bytes a read) over a TCP line on loopback, and over a pseudo-terminal as a serial line, with a
// DeviceLink dispatching every reply to a real main window form. The far end is played here:
// a TCP socket, or the pseudo-terminal's master.
//
//   BM_ReceivePathFrames/0 (TCP), /1 (pseudo-terminal): 200 "Flow" readings written at once,
//     the time until the last one has been dispatched; items/s are frames a second.
//   BM_ReceivePathLatency/0, /1: one reading at a time, from the write at the far end to its
//     dispatch; median and 99th percentile over 2000 readings, in microseconds.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "form/form.h"
#include "form/main_form_design.h"
#include "link/device_link.h"
#include "link/null_window_hooks.h"
#include "platform/port_names.h"
#include "platform/qt/qt_serial_port.h"
#include "protocol/frame_crc.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountingHooks : public vevedo::link::NullWindowHooks {
 public:
  void ShowMassFlowScr() override { ++readings; }
  long long readings = 0;
};

// Comm Port 1 mapped to the line under test, the window's port open on it, and its far end.
class Rig {
 public:
  explicit Rig(bool tcp) : tcp_(tcp) {
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    QDir().mkpath(QString::fromStdString(vevedo::platform::PortNamesFolder()));
    const QString mapping = QString::fromStdString(vevedo::platform::PortNamesFolder()) + "/com1";
    if (tcp_) {
      server_.listen(QHostAddress::LocalHost, 0);
      QFile file(mapping);
      if (!file.open(QIODevice::WriteOnly)) return;
      file.write(QString("tcp://127.0.0.1:%1\n").arg(server_.serverPort()).toUtf8());
    } else {
      master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
      QFile::link(QString::fromLocal8Bit(ptsname(master_)), mapping);
    }
    vevedo::form::BuildMeterDuderaMain(form_);
    port_.SetSettings(vevedo::platform::kLineSettings);
    port_.SetInputLen(24);
    port_.SetCommPort(1);
    link_ = std::make_unique<vevedo::link::DeviceLink>(form_, port_, hooks_);
    port_.SetOnComm([this](int code) { link_->MSComm1_OnComm(code); });
    if (!port_.Open()) return;
    if (tcp_) {
      server_.waitForNewConnection(3000);
      peer_ = server_.nextPendingConnection();
      if (peer_ == nullptr) return;
    }
    ready_ = true;
  }
  ~Rig() {
    port_.Close();
    if (master_ >= 0) ::close(master_);
  }
  bool Ready() const { return ready_; }
  long long Readings() const { return hooks_.readings; }

  // Writes from the far end as the line takes it, running the program's events meanwhile; true
  // once all is written.
  bool Write(const std::vector<std::uint8_t>& bytes) {
    if (tcp_) {
      peer_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
      peer_->flush();
      return true;
    }
    std::size_t at = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (at < bytes.size() && Clock::now() < deadline) {
      const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
      if (n > 0) at += static_cast<std::size_t>(n);
      if (at < bytes.size()) QCoreApplication::processEvents();
    }
    return at == bytes.size();
  }

  // Runs the program's events until `readings` have been dispatched; false after ten seconds.
  bool WaitFor(long long readings) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (hooks_.readings < readings && Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return hooks_.readings >= readings;
  }

 private:
  bool tcp_;
  bool ready_ = false;
  QTemporaryDir config_;
  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  int master_ = -1;
  vevedo::form::Form form_;
  CountingHooks hooks_;
  vevedo::platform::QtSerialPort port_;
  std::unique_ptr<vevedo::link::DeviceLink> link_;
};

std::vector<std::uint8_t> Readings(int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    const auto frame = vevedo::protocol::BuildFrame("Flow" + std::to_string(10 + i % 90) + ".25");
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  return bytes;
}

void BM_ReceivePathFrames(benchmark::State& state) {
  Rig rig(state.range(0) == 0);
  if (!rig.Ready()) return state.SkipWithError("the line did not open");
  constexpr int kFrames = 200;
  const std::vector<std::uint8_t> burst = Readings(kFrames);
  for (auto _ : state) {
    const long long target = rig.Readings() + kFrames;
    if (!rig.Write(burst) || !rig.WaitFor(target)) return state.SkipWithError("readings lost");
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel(state.range(0) == 0 ? "tcp" : "pty");
}

void BM_ReceivePathLatency(benchmark::State& state) {
  Rig rig(state.range(0) == 0);
  if (!rig.Ready()) return state.SkipWithError("the line did not open");
  const std::vector<std::uint8_t> one = Readings(1);
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    for (int i = 0; i < 2000; ++i) {
      const long long target = rig.Readings() + 1;
      const auto start = Clock::now();
      if (!rig.Write(one) || !rig.WaitFor(target)) return state.SkipWithError("reading lost");
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.SetLabel(state.range(0) == 0 ? "tcp" : "pty");
}

BENCHMARK(BM_ReceivePathFrames)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePathLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
