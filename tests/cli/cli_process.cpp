/*
 * Helpers that run the real vevedo-cli binary as a child process and read what it leaves behind.
 * RunCli runs it to its end under a time limit. CliProcess keeps one running: it gathers standard
 * error across calls to Errors, reads CPU ticks from /proc and stops the process with SIGINT. The
 * free functions parse the simulator's command log and check its pacing, parse the CSV that record
 * writes, fetch HTTP bodies and find the port that serve announces. ServedPort relies on Errors
 * gathering output, so tests can call it again and again while the process runs.
 */
#include "tests/cli/cli_process.h"

#include <signal.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <sstream>

namespace vevedo::cli::testing {

// If the process does not start within 10 s, the result has exit code -1 and no output. If it runs
// past limitMs it is killed, and whatever it wrote is kept with exit code -1. The exit code is
// only filled in for a normal exit, so a crash also leaves -1.
CliRun RunCli(const QStringList& arguments, int limitMs) {
  QProcess process;
  process.setProgram(VEVEDO_CLI_BINARY);
  process.setArguments(arguments);
  process.start();
  CliRun run;
  if (!process.waitForStarted(10000)) return run;
  if (!process.waitForFinished(limitMs)) {
    process.kill();
    process.waitForFinished(5000);
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
  }
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
  return run;
}

// Waits up to 10 s for the start but reports no failure; callers can see one through
// Process().state().
CliProcess::CliProcess(const QStringList& arguments) {
  process_.setProgram(VEVEDO_CLI_BINARY);
  process_.setArguments(arguments);
  process_.start();
  process_.waitForStarted(10000);
}

// Kills a process that is still running and waits up to 5 s, so a failed test does not leave the
// CLI behind.
CliProcess::~CliProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

// readAllStandardError empties QProcess's buffer, so each read is appended to err_. Returning err_
// gives everything since the start, not only the bytes that are new since the last call.
QByteArray CliProcess::Errors() {
  err_ += process_.readAllStandardError();
  return err_;
}

// Returns -1 when the stat file cannot be opened, for example once the process has ended, or when
// it has too few fields.
long long CliProcess::CpuTicks() const {
  QFile file(QString("/proc/%1/stat").arg(process_.processId()));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray stat = file.readAll();
  // The name in parentheses may hold blanks; the fields after it are fixed.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return fields[11].toLongLong() + fields[12].toLongLong();  // utime, stime
}

// Sends the signal with ::kill because QProcess::terminate would send SIGTERM on Unix. Returns -1
// if the process has not ended within limitMs, or if it crashed.
int CliProcess::Interrupt(int limitMs) {
  ::kill(static_cast<pid_t>(process_.processId()), SIGINT);
  if (!process_.waitForFinished(limitMs)) return -1;
  // Collects the last standard error, so Errors() afterwards includes the final messages.
  Errors();
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

// Each line is split at its first blank, for example "1.250 FLOW?" gives {1.25, "FLOW?"}. Lines
// with no blank, such as the empty one after the last newline, are skipped. A missing file gives
// an empty log.
std::vector<LoggedCommand> ReadCommandLog(const QString& path) {
  std::vector<LoggedCommand> log;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return log;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) continue;
    log.push_back({line.left(blank).toDouble(), line.mid(blank + 1).toStdString()});
  }
  return log;
}

std::vector<std::string> CommandTexts(const std::vector<LoggedCommand>& log) {
  std::vector<std::string> texts;
  for (const LoggedCommand& entry : log) texts.push_back(entry.text);
  return texts;
}

QString Unpaced(const std::vector<LoggedCommand>& log) {
  for (std::size_t i = 1; i < log.size(); ++i) {
    // Both times are rounded to whole milliseconds before subtracting: 1.2004 and 1.2904 give 1200
    // and 1290, a gap of 90 ms, which passes.
    const auto gapMs =
        std::llround(log[i].seconds * 1000) - std::llround(log[i - 1].seconds * 1000);
    if (gapMs < 90) {
      return QString("%1 then %2 after %3 ms")
          .arg(QString::fromStdString(log[i - 1].text), QString::fromStdString(log[i].text))
          .arg(gapMs);
    }
  }
  return {};
}

// A small state machine. Inside quotes, a doubled quote gives one literal quote, and commas and
// newlines are kept. Outside quotes, "\r" is dropped so CRLF endings read the same as LF. The flag
// any records whether the current line holds any characters, so a trailing newline adds no empty
// row while a last line without one still counts. For example, a,"b""c" followed by a newline
// gives one row {a, b"c}.
std::vector<std::vector<std::string>> ReadCsv(const QByteArray& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else if (c != '\r') {
      field += c;
    }
  }
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

long long CsvDataRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  // A file holding only its header gives 0; an empty file gives -1.
  return static_cast<long long>(ReadCsv(file.readAll()).size()) - 1;  // less the header
}

QByteArray HttpGet(const QString& url) {
  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The local loop quits on whichever comes first, the reply finishing or five seconds passing.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body =
      reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

int ServedPort(CliProcess& cli) {
  // Searches all standard error gathered so far, so the match holds on every later call once serve
  // has printed the line.
  const QRegularExpression said("serving http://127\\.0\\.0\\.1:(\\d+)/metrics");
  const QRegularExpressionMatch match = said.match(QString::fromUtf8(cli.Errors()));
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace vevedo::cli::testing
