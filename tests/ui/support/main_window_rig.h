#pragma once

// The set-ups the widget tests share: the program started through its frame and start-up dialog,
// or the main window alone on a real serial port; both on the fakes of qt_test_support.h.

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "platform/qt/qt_serial_port.h"
#include "tests/ui/support/qt_test_support.h"
#include "ui/application.h"
#include "ui/core/port_selection.h"
#include "ui/main_window_widget.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vevedo::ui {
class ReadoutWidget;
class StartupDialogWidget;
}  // namespace vevedo::ui

namespace vevedo::testing {

// How long a test waits for anything asynchronous (a reply, a popup, a window) before it fails.
inline constexpr int kWait = 10000;

// Picks a list entry as the operator does: opens the list and clicks the entry. False when the
// list did not open or did not close again.
bool PickEntry(QComboBox* combo, int index);

// The entries of a drop-down list, in order.
QStringList Items(const QComboBox* combo);

// A table of names (the program's choice lists, the simulator's gases) as Qt texts, in order.
QStringList ToQStringList(std::span<const std::string_view> entries);

// The text of a label of the main window, by its control name; empty when there is no such label.
QString LabelText(ui::MainWindowWidget* window, const char* name);

// The command texts waiting in the window's queue, taken out of it.
QStringList TakeQueued(ui::MainWindowWidget& window);

// A folder of port names of the test's own, and the seams that cannot run here: the operator's
// answers to message boxes, a launcher that only records, and a screen whose work area the test
// sets. The folder is the first member, so it outlives whatever the rigs open in it.
struct FakeSeams {
  PortsFolder folder;
  ScriptedMessageBoxes boxes;
  RecordingLauncher launcher;
  FixedScreen screen;
};

// The start-up dialog's controls.
QComboBox* PortBox(ui::StartupDialogWidget* dialog);
QPushButton* OkButton(ui::StartupDialogWidget* dialog);
QLabel* MessageLabel(ui::StartupDialogWidget* dialog);

// The operator's way through the program's start, on any application frame: "Startup" from the
// frame's menu (the dialog it opened, or nullptr); that and "Comm Port `port`" picked from the
// dialog's list (the dialog's OK button once the pick has enabled it, or nullptr); and that and OK
// clicked (the main window as the operator gets it, or nullptr).
ui::StartupDialogWidget* OpenStartup(ui::Application& app);
QPushButton* PickPort(ui::Application& app, int port);
ui::MainWindowWidget* LoadThroughStartup(ui::Application& app, int port);

// The program as the operator starts it: the application frame, whose "Startup" opens the
// start-up dialog, whose OK loads the main window.
struct ApplicationRig : FakeSeams {
  ApplicationRig() : app(ui::Application::Seams{boxes, launcher, screen}) {}
  // With the features the command line asks for (a record file, the trend window).
  explicit ApplicationRig(ui::Application::Features features)
      : app(ui::Application::Seams{boxes, launcher, screen}, std::move(features)) {}

  ui::StartupDialogWidget* OpenStartup() { return testing::OpenStartup(app); }
  QPushButton* PickPort(int port) { return testing::PickPort(app, port); }
  ui::MainWindowWidget* LoadThroughStartup(int port) {
    return testing::LoadThroughStartup(app, port);
  }

  ui::Application app;
};

// The main window alone, on a real serial port of its own, loaded as the dialog's OK loads it.
struct MainWindowRig : FakeSeams {
  // The window on port `commPort`: created, bound to its widgets, started (Form_Load), shown.
  ui::MainWindowWidget* Load(int commPort);
  // Makes the window the active one and waits until it is: focus changes, and with them the
  // text boxes' checks on leaving, need it. Remembered in `active`.
  bool Activate();

  QWidget* Widget(std::string_view name) const;
  QLineEdit* Edit(std::string_view name) const;
  QComboBox* Combo(std::string_view name) const;
  ui::ReadoutWidget* Readout(std::string_view name) const;
  // What a readout shows, line by line (its accessible description).
  QString Description(std::string_view name) const;
  // Typed into the password box and taken with Enter.
  void TypePassword(const QString& password);
  // The lock is open when the change controls are (the full scale box stands for them).
  bool Unlocked() const;

  ui::PortSelection selection;
  platform::QtSerialPort port;
  std::unique_ptr<ui::MainWindowWidget> window;
  bool active = false;
};

}  // namespace vevedo::testing
