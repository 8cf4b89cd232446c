#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vevedo::cli::testing {

// A finished run of the real vevedo-cli.
struct CliRun {
  int exitCode = -1;  // -1: it crashed or had to be killed
  QByteArray out;
  QByteArray err;
};

// Runs vevedo-cli to its end (killed after `limitMs`), with the test's environment (its ports
// folder among it).
CliRun RunCli(const QStringList& arguments, int limitMs = 30000);

// vevedo-cli started and left running.
class CliProcess {
 public:
  explicit CliProcess(const QStringList& arguments);
  ~CliProcess();
  QProcess& Process() { return process_; }
  qint64 Pid() const { return process_.processId(); }
  // Everything it has written to standard error so far.
  QByteArray Errors();
  // User plus system CPU time so far, in clock ticks, from /proc/PID/stat.
  long long CpuTicks() const;
  // Sends SIGINT (Ctrl+C) and waits for the end; the exit code, or -1.
  int Interrupt(int limitMs = 10000);

 private:
  QProcess process_;
  QByteArray err_;
};

// One line of the simulator's command log: seconds since its start and the command text.
struct LoggedCommand {
  double seconds = 0;
  std::string text;
};
std::vector<LoggedCommand> ReadCommandLog(const QString& path);
std::vector<std::string> CommandTexts(const std::vector<LoggedCommand>& log);

// The first two commands of the log closer than a pace of 100 ms allows ("A then B after N ms"),
// or an empty text when every two were about 100 ms apart or more. The log keeps milliseconds,
// taken when the simulator wakes up to read the frame: on a busy machine one wake-up comes some
// milliseconds late and the next on time, so 100 ms on the wire has shown as 93 under the
// sanitizers with the fuzzers beside them; the bound is 90. Frames sent without the pace stand
// a few milliseconds apart, or half a pace with it halved.
QString Unpaced(const std::vector<LoggedCommand>& log);

// A CSV file read the way a spreadsheet reads it: rows of fields, quotes honoured.
std::vector<std::vector<std::string>> ReadCsv(const QByteArray& text);

// The data rows of a CSV file written by record (its header not counted); 0 while it is missing.
long long CsvDataRows(const QString& path);

// The body of an HTTP GET, or an empty array when it failed (within 5 s).
QByteArray HttpGet(const QString& url);

// The port `serve` says it listens on, once it has said so on standard error; 0 before.
int ServedPort(CliProcess& cli);

}  // namespace vevedo::cli::testing
