#pragma once

#include <optional>

namespace vevedo::ui {

// The remembered serial port (1 to 16): the last port the start-up dialog tried successfully or
// the port menu opened. It outlives the dialog; the main window reads and writes it.
struct PortSelection {
  std::optional<int> portSelection;
};

}  // namespace vevedo::ui
