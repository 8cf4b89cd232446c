#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/stop_signal.h"

int main(int argc, char* argv[]) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const vevedo::cli::ParsedCommandLine parsed = vevedo::cli::ParseCommandLine(arguments);
  std::cout << parsed.out;
  std::cerr << parsed.err;
  if (!parsed.options) return parsed.exitCode;
  // No windows here, so no need for GLib's main loop under Qt's: Qt's own one switches a socket's
  // notifier on and off without waking itself through a pipe, which is most of what a hub
  // fanning readings out to several clients does.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QCoreApplication app(argc, argv);
  vevedo::cli::StopSignal::Instance();
  const int code = vevedo::cli::Run(*parsed.options, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
