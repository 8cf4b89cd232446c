#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "cli/configuration_watch.h"
#include "cli/exit_codes.h"
#include "cli/instrument_link.h"
#include "cli/json_text.h"
#include "cli/link_watch.h"
#include "cli/record_status.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "protocol/choice_names.h"
#include "record/csv_recorder.h"
#include "record/totalizer.h"

namespace vevedo::cli {

int RunRecord(const Options& options, std::ostream& out, std::ostream& err) {
  const record::CsvColumns columns =
      options.total ? record::CsvColumns::kReadingsAndTotal : record::CsvColumns::kReadings;
  std::unique_ptr<record::CsvRecorder> recorder;
  if (!OpenOutput(options.output, recorder, err, columns)) return kExitUsage;

  InstrumentLink link(options.ports.front());
  if (const int code = OpenLink(link, err); code != kExitSuccess) return code;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Without --output the rows go to standard output, header first, once the configuration is in.
  const auto rowsToStandardOutput = [&] {
    if (recorder) return;
    out.flush();
    recorder = record::CsvRecorder::OnStream(stdout, columns);
  };
  QEventLoop loop;
  int code = kExitSuccess;
  RecordStatus status;
  const bool showStatus = !options.output.empty() && StatusToTerminal();
  const auto drawStatus = [&] {
    err << "\r\033[K" << status.Line(std::chrono::steady_clock::now(), elapsed());
    err.flush();
  };

  // The names in a row (unit, gas, valve) come from the configuration, so rows start once it is
  // complete. The listener is in place before the query: the reading that comes in the same read
  // as the reply completing the configuration is the run's first row, not lost to the wait.
  ConfigurationWatch configuration(Awaiting::kConfiguration);
  record::Totalizer totalizer;
  bool stopped = false;
  bool configured = false;  // once complete, a configuration stays so
  link.Listen([&](const protocol::Reply&, std::optional<protocol::Command> command) {
    if (command != protocol::Command::Flow || stopped) return;
    if (!configured && !(configured = configuration.Complete(link.State()))) return;
    // A reading that comes in with the deadline's tick still pending is already past the end.
    if (options.duration && std::chrono::steady_clock::now() - start >= *options.duration) {
      stopped = true;
      loop.quit();
      return;
    }
    rowsToStandardOutput();
    const protocol::InstrumentState& state = link.State();
    const double seconds = elapsed();
    record::Reading reading = record::ReadingOf(state, std::chrono::system_clock::now(), seconds);
    if (options.total) {
      totalizer.Add(seconds, state);
      if (const auto total = totalizer.Current()) {
        reading.total = total->net;
        reading.totalUnit = total->quantity;
      }
    }
    if (!recorder->Write(reading)) {
      err << (showStatus ? "\n" : "") << "vevedo-cli: recording stopped: " << recorder->Error()
          << '\n';
      code = kExitUsage;
      stopped = true;
      loop.quit();
      return;
    }
    if (showStatus) {
      status.Reading(std::chrono::steady_clock::now(), ShortNumber(state.flow.value_or(0)),
                     std::string(protocol::NameAt(protocol::kUnitEntries, state.unit).value_or("")),
                     options.total ? record::TotalsText(totalizer.Totals()) : std::string());
    }
    if (options.count && recorder->Rows() >= *options.count) {
      stopped = true;
      loop.quit();
    }
  });
  if (const int failed = ReadConfiguration(link, configuration, options.timeout, err);
      failed != kExitSuccess) {
    return failed;
  }
  if (stopped) return code;
  if (StopSignal::Instance().Requested()) return kExitSuccess;
  rowsToStandardOutput();

  LinkWatch watch(link, err);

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
