#pragma once

#include <QWidget>
#include <memory>

#include "form/form.h"
#include "layout/layout_main_window.h"

namespace vevedo::ui {

// The program's active window as the display-change handlers see it: the window of `form` when
// `formWindow` is the active one (so the model moves it), any other top-level window of the
// program through its widget geometry, or null when none of the program's windows is active.
std::unique_ptr<layout::ActiveWindow> ActiveProgramWindow(form::Form& form, QWidget* formWindow);

}  // namespace vevedo::ui
