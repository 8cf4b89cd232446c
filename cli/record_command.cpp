#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/instrument_link.h"
#include "cli/json_text.h"
#include "cli/link_watch.h"
#include "cli/record_status.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "protocol/choice_names.h"
#include "record/csv_recorder.h"

namespace vevedo::cli {

int RunRecord(const Options& options, std::ostream& out, std::ostream& err) {
  std::unique_ptr<record::CsvRecorder> recorder;
  if (!OpenOutput(options.output, recorder, err)) return kExitUsage;

  InstrumentLink link(options.ports.front());
  if (const int code = OpenLink(link, err); code != kExitSuccess) return code;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The names in a row (unit, gas, valve) come from the configuration, so it is read first.
  if (const int code = ReadConfiguration(link, options.timeout, err); code != kExitSuccess) {
    return code;
  }
  if (StopSignal::Instance().Requested()) return kExitSuccess;
  if (!recorder) {
    out.flush();
    recorder = record::CsvRecorder::OnStream(stdout);
  }

  LinkWatch watch(link, err);
  QEventLoop loop;
  int code = kExitSuccess;
  RecordStatus status;
  const bool showStatus = !options.output.empty() && StatusToTerminal();
  const auto drawStatus = [&] {
    err << "\r\033[K" << status.Line(std::chrono::steady_clock::now(), elapsed());
    err.flush();
  };

  link.Listen([&](const protocol::Reply&, std::optional<protocol::Command> command) {
    if (command != protocol::Command::Flow || !loop.isRunning()) return;
    // A reading that comes in with the deadline's tick still pending is already past the end.
    if (options.duration && std::chrono::steady_clock::now() - start >= *options.duration) {
      loop.quit();
      return;
    }
    const protocol::InstrumentState& state = link.State();
    if (!recorder->Write(record::ReadingOf(state, std::chrono::system_clock::now(), elapsed()))) {
      err << (showStatus ? "\n" : "") << "vevedo-cli: recording stopped: " << recorder->Error()
          << '\n';
      code = kExitUsage;
      loop.quit();
      return;
    }
    if (showStatus) {
      status.Reading(
          std::chrono::steady_clock::now(), ShortNumber(state.flow.value_or(0)),
          std::string(protocol::NameAt(protocol::kUnitEntries, state.unit).value_or("")));
    }
    if (options.count && recorder->Rows() >= *options.count) loop.quit();
  });

  QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);  // a coarse timer may end a run 5 % early
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (options.duration) {
    const auto left = *options.duration - std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start);
    deadline.start(static_cast<int>(std::max<long long>(0, left.count())));
  }
  QTimer statusTimer;
  if (showStatus) {
    QObject::connect(&statusTimer, &QTimer::timeout, drawStatus);
    statusTimer.start(500);
  }
  if (!StopSignal::Instance().Requested()) loop.exec();
  if (showStatus) {
    drawStatus();
    err << '\n';
  }
  return code;
}

}  // namespace vevedo::cli
