/*
 * Builds the folder that holds port name mappings. It uses an absolute XDG_CONFIG_HOME, or else
 * the home folder's ".config", and appends "vevedo/ports". The home folder comes from HOME, or
 * else from the password entry of the real user.
 */
#include "platform/port_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vevedo::platform {
namespace {

// An unset variable and one set to the empty text both give an empty view, so callers treat them
// alike.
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
  // With no home found, the base becomes "/.config".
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

}  // namespace vevedo::platform
