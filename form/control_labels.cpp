/*
 * Looks up a main window control's naming label in the fixed table, and trims a caption down to
 * the name that is read out.
 */
#include "form/control_labels.h"

#include "form/form.h"

namespace vevedo::form {

std::string_view MainWindowLabelOf(std::string_view control) {
  for (const ControlLabel& entry : kMainWindowControlLabels) {
    if (SameName(entry.control, control)) return entry.label;
  }
  return {};
}

std::string AccessibleName(std::string_view caption) {
  // Keeps the text before the first '(' and drops trailing blanks, so "Flow (sccm) " gives "Flow".
  caption = caption.substr(0, caption.find('('));
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  return std::string(caption);
}

}  // namespace vevedo::form
