#pragma once

#include <QString>

namespace vevedo::app {

// What the program was asked to do on its command line. Parsed before any window exists, so
// --help, --version and a usage error work on a machine without a display.
struct CommandLine {
  enum class Action { Run, Exit };
  Action action = Action::Run;
  int exitCode = 0;  // for Exit: 0 after --help or --version, 1 after a usage error
  QString output;    // for Exit: what goes to standard output (help, version)
  QString error;     // for Exit: what goes to standard error (the fault, then the usage text)

  QString recordFile;  // --record FILE: empty when not recording
  bool trend = false;  // --trend
  int trendMinutes = 10;
};

inline constexpr int kMaxTrendMinutes = 24 * 60;

// arguments holds the program name first, as QCoreApplication::arguments() does.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace vevedo::app
