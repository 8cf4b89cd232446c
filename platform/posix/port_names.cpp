#include "platform/port_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vevedo::platform {
namespace {

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

std::string HomeFolder() {
  const std::string_view home = Environment("HOME");
  if (!home.empty()) return std::string(home);
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

}  // namespace

std::string PortNamesFolder() {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and must be ignored.
  const std::string_view config = Environment("XDG_CONFIG_HOME");
  std::string base =
      !config.empty() && config.front() == '/' ? std::string(config) : HomeFolder() + "/.config";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/vevedo/ports";
}

std::string PortDeviceName(int portNumber) {
  if (portNumber < kFirstPortNumber || portNumber > kLastPortNumber) return {};
  // lstat, not stat: the link may point at a pseudo-terminal that is not there at this moment,
  // and the port should then fail to open rather than quietly become a real serial port.
  const std::string link = PortNamesFolder() + "/com" + std::to_string(portNumber);
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) return link;
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

}  // namespace vevedo::platform
