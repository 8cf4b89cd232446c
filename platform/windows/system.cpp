// Written for Windows and not built on the Linux machines this project is tested on.
#include "platform/system.h"

#include <io.h>
#include <windows.h>

namespace vevedo::platform {
namespace {

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
  if (stream == nullptr) return std::nullopt;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return IdentityFrom(info);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  // Opened for nothing but its attributes, shared every way, so a file being written is no
  // obstacle.
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return IdentityFrom(info);
}

// Not on Windows: Ctrl+C ends the process as the console's default handler does.
int StopRequestDescriptor() { return -1; }
void ClearStopRequests(int) {}

}  // namespace vevedo::platform
