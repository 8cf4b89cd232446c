// Written for Windows and not built on the Linux machines this project is tested on.
#include "platform/port_names.h"

namespace vevedo::platform {

// Windows names serial ports itself; there is no folder of other names.
std::string PortNamesFolder() { return {}; }

}  // namespace vevedo::platform
