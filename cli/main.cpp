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
  QCoreApplication app(argc, argv);
  vevedo::cli::StopSignal::Instance();
  const int code = vevedo::cli::Run(*parsed.options, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
