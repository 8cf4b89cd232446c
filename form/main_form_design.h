#pragma once

#include "form/form.h"

namespace vevedo::form {

inline constexpr char kMainWindowName[] = "MeterDuderaMain";
inline constexpr char kMainWindowCaption[] = "Vevedo   Ver 1.06";

// Every control of the main window with its design caption, text, container and switched-off
// flags. Places and sizes come from the layout templates when the window starts, except for the
// controls that keep their own places (the status labels).
void BuildMeterDuderaMain(Form& form);

}  // namespace vevedo::form
