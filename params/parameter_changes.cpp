/*
 * Binds the handlers to the window's form, the link holding their record, and message boxes.
 */
#include "params/parameter_changes.h"

namespace vevedo::params {

ParameterChanges::ParameterChanges(form::Form& form, link::DeviceLink& link,
                                   platform::MessageBoxes& messageBoxes)
    : form_(form), link_(link), messageBoxes_(messageBoxes) {}

}  // namespace vevedo::params
