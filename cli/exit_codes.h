#pragma once

namespace vevedo::cli {

// What vevedo-cli returns; scripts rely on these numbers, so they never change.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 1,     // a wrong command line, a wrong password, a value the instrument cannot take
  kExitPort = 2,      // the port cannot be opened
  kExitNoAnswer = 3,  // the instrument did not answer in time
  kExitRefused = 4,   // the instrument refused a change or holds another value than asked
};

}  // namespace vevedo::cli
