#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vevedo::platform {

// The few operating-system calls the programs make outside Qt, each implemented once per system
// (platform/posix/, platform/windows/), so that no other folder needs a system header.

// Whether standard error is a terminal (a status line is only drawn on one).
bool StandardErrorIsTerminal();

// What makes a file itself, whatever its name: a recording compares the file it writes with the
// one its name leads to, so a file deleted or replaced under it is noticed.
struct FileIdentity {
  unsigned long long volume = 0;
  unsigned long long index = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(std::FILE* stream);
std::optional<FileIdentity> IdentityOf(const std::string& path);

// A descriptor that becomes readable when Ctrl+C, SIGTERM or SIGHUP arrives, so an event loop can
// end a run between two rows instead of in the middle of one; -1 where the system has no such
// thing. ClearStopRequests reads away what arrived.
int StopRequestDescriptor();
void ClearStopRequests(int descriptor);

}  // namespace vevedo::platform
