#pragma once

class QKeyEvent;

namespace vevedo::ui {

// The Windows virtual-key code of a key press, the code the key handlers are written for; keys
// without one get 255, which no handler accepts.
int VirtualKeyCode(const QKeyEvent& event);
// Shift 1, Ctrl 2, Alt 4, as the key handlers receive the modifier state.
int ShiftState(const QKeyEvent& event);

}  // namespace vevedo::ui
