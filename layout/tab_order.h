#pragma once

#include <string>
#include <vector>

#include "form/form.h"

namespace vevedo::layout {

// The controls of a window the operator can reach with Tab (text boxes, drop-down boxes, option
// and push buttons), in the order Tab visits them: row by row from the top of the window, left to
// right within a row, by where they stand in the window (not in their frames). The templates line
// the controls of a row up on one top, so a row is the controls that share a top. Hidden and
// switched-off controls keep their place in the order; the toolkit passes over them.
std::vector<std::string> TabOrder(const form::Form& form);

}  // namespace vevedo::layout
