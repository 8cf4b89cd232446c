/*
 * Decides where a numbered Comm Port leads. ReadPortsFolderEntry looks at the port's entry in the
 * ports folder, and RoutePort turns that entry into a serial device, a network address or a
 * failure. PortResolver applies this to its port name and remembers which numbers were ever
 * mapped, so a mapping that later vanishes fails instead of quietly falling back to the system's
 * own serial device. A name with number 0 carries an address text and skips the folder.
 */
#include "line/port_route.h"

#include <fstream>

#include "platform/port_names.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vevedo::line {

PortsFolderEntry ReadPortsFolderEntry(const std::string& folder, int portNumber) {
  PortsFolderEntry entry;
  // With no folder, the entry has no path and keeps its default kind.
  if (folder.empty()) return entry;
  // Folder /x and port 3 give /x/com3.
  entry.path = folder + "/com" + std::to_string(portNumber);
#ifndef _WIN32
  // lstat, not stat: a link to a pseudo-terminal that is not there at this moment still names
  // the port, which should then fail to open.
  struct stat info {};
  // With no entry at the path, the path is set but the kind stays at its default.
  if (lstat(entry.path.c_str(), &info) != 0) return entry;
  if (S_ISLNK(info.st_mode)) {
    entry.kind = PortsFolderEntry::Kind::kLink;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = PortsFolderEntry::Kind::kFile;
    std::ifstream file(entry.path);
    std::string line;
    std::getline(file, line);
    // Carriage returns are trimmed too, so a file saved with CRLF line ends still parses.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    entry.firstLine = line.substr(start);
  } else {
    entry.kind = PortsFolderEntry::Kind::kOther;
  }
#endif
  return entry;
}

std::string SystemSerialDevice(int portNumber) {
#ifdef _WIN32
  return "COM" + std::to_string(portNumber);
#else
  // Ports count from 1 and these device names from 0, so port 1 is /dev/ttyS0 here and COM1 on
  // Windows.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
#endif
}

PortRoute RoutePort(int portNumber, const PortsFolderEntry& entry, bool wasMapped) {
  PortRoute route;
  if (portNumber < platform::kFirstPortNumber || portNumber > platform::kLastPortNumber) {
    route.shown = "no port " + std::to_string(portNumber);
    route.failure = {OpenFailure::kMissing, "there is no such port"};
    return route;
  }
  switch (entry.kind) {
    case PortsFolderEntry::Kind::kLink:
    case PortsFolderEntry::Kind::kOther:  // a device node put there directly
      route.mapped = true;
      route.shown = entry.path;
      // A link or device node is opened as a serial device at the entry's own path.
      route.address = LineAddress{LineAddress::Kind::kSerial, entry.path, {}, 0};
      return route;
    case PortsFolderEntry::Kind::kFile: {
      route.mapped = true;
      std::string error;
      route.address = ParseLineAddress(entry.firstLine, &error);
      // A file must name a network address; a device path written in it is refused.
      if (route.address && !route.address->IsNetwork()) {
        route.address.reset();
        error = "expected tcp://HOST:PORT or rfc2217://HOST:PORT";
      }
      if (!route.address) {
        route.shown = entry.path;
        route.failure = {OpenFailure::kOther, entry.path + " holds no address: " + error};
        return route;
      }
      route.shown = route.address->Text();
      return route;
    }
    case PortsFolderEntry::Kind::kNothing:
      break;
  }
  // The port had a mapping earlier in this resolver's life, and falling back to the system device
  // now could open a different line than before.
  if (wasMapped) {
    route.mapped = true;
    route.shown = entry.path;
    route.failure = {OpenFailure::kMissing, "its mapping in the ports folder is gone"};
    return route;
  }
  route.shown = SystemSerialDevice(portNumber);
  route.address = LineAddress{LineAddress::Kind::kSerial, route.shown, {}, 0};
  return route;
}

PortRoute PortResolver::Peek() const {
  // Number 0 means the name holds an address text, parsed as it stands with no folder lookup.
  if (name_.number == 0) {
    PortRoute route;
    std::string error;
    route.address = ParseLineAddress(name_.device, &error);
    route.shown = name_.device;
    if (!route.address) route.failure = {OpenFailure::kOther, error};
    return route;
  }
  return RoutePort(name_.number, ReadPortsFolderEntry(platform::PortNamesFolder(), name_.number),
                   mapped_.contains(name_.number));
}

PortRoute PortResolver::Resolve() {
  PortRoute route = Peek();
  // Recorded only here, not in Peek, so Peek and Describe leave the remembered set alone; a failed
  // file mapping still counts as mapped.
  if (route.mapped && name_.number > 0) mapped_.insert(name_.number);
  return route;
}

std::string PortResolver::Describe() const {
  if (name_.number == 0) return name_.device;
  // Uses Peek, so describing a port never records it as mapped.
  return platform::CommPortCaption(name_.number) + " (" + Peek().shown + ")";
}

}  // namespace vevedo::line
