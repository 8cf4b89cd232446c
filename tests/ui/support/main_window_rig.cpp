/*
 * Drives the program's widgets the way an operator does. Controls are found by name through each
 * form's binder, list entries are picked by opening the popup and clicking, and the start-up path
 * (menu action, port pick, OK) is walked to reach the main window. MainWindowRig builds the main
 * window directly on its own serial port and the fake seams. Load must run before any other
 * MainWindowRig member, since each of them dereferences `window`. TakeQueued drains the window's
 * outgoing queue and decodes it back into texts.
 */
#include "tests/ui/support/main_window_rig.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <span>
#include <string_view>

#include "ui/form_binder.h"
#include "ui/readout_widget.h"
#include "ui/startup_dialog_widget.h"

namespace vevedo::testing {

bool PickEntry(QComboBox* combo, int index) {
  if (combo == nullptr) return false;
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // The popup shows asynchronously, so this waits up to kWait ms; a click before then would land
  // on a hidden view.
  if (!QTest::qWaitFor([view] { return view->isVisible(); }, kWait)) return false;
  const QModelIndex entry = view->model()->index(index, 0);
  // Scrolling first keeps the entry's rectangle inside the viewport even for entries below the
  // visible part of a long list.
  view->scrollTo(entry);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
  // The popup closing again is taken as the sign that the click picked the entry.
  return QTest::qWaitFor([view] { return !view->isVisible(); }, kWait);
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  // `combo` must not be null; it is dereferenced without a check.
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

QStringList ToQStringList(std::span<const std::string_view> entries) {
  QStringList texts;
  for (std::string_view entry : entries) {
    // The explicit size is needed because a string_view need not end in a null character.
    texts << QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
  }
  return texts;
}

QString LabelText(ui::MainWindowWidget* window, const char* name) {
  auto* label = qobject_cast<QLabel*>(window->Binder().Widget(name));
  // qobject_cast gives null both for an unknown name and for a control that is not a QLabel;
  // either way the result is empty.
  return label != nullptr ? label->text() : QString();
}

QStringList TakeQueued(ui::MainWindowWidget& window) {
  QByteArray bytes;
  // The frames are joined into one stream so DecodeFrames can split it at the end marks. Frames
  // whose check value is wrong are dropped there.
  for (const auto& frame : window.Core().link.commQueue) {
    bytes.append(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
  }
  // Clearing the queue means the next call returns only commands queued after this one.
  window.Core().link.commQueue.clear();
  QStringList texts;
  for (const std::string& text : DecodeFrames(bytes)) texts << QString::fromStdString(text);
  return texts;
}

QComboBox* PortBox(ui::StartupDialogWidget* dialog) {
  return qobject_cast<QComboBox*>(dialog->Binder().Widget("CommPortCbox"));
}

QPushButton* OkButton(ui::StartupDialogWidget* dialog) {
  return qobject_cast<QPushButton*>(dialog->Binder().Widget("OkCommand"));
}

QLabel* MessageLabel(ui::StartupDialogWidget* dialog) {
  return qobject_cast<QLabel*>(dialog->Binder().Widget("MsgLbl"));
}

ui::StartupDialogWidget* OpenStartup(ui::Application& app) {
  QAction* startup = app.findChild<QAction*>("StartupMenu");
  // Without the menu action there is no dialog to open, so callers get nullptr.
  if (startup == nullptr) return nullptr;
  startup->trigger();
  return app.Dialog();
}

QPushButton* PickPort(ui::Application& app, int port) {
  ui::StartupDialogWidget* dialog = OpenStartup(app);
  // Entry index is port - 1: "Comm Port 1" is entry 0, so port 3 picks entry 2.
  if (dialog == nullptr || !PickEntry(PortBox(dialog), port - 1)) return nullptr;
  QPushButton* ok = OkButton(dialog);
  // An OK button that the pick left disabled counts as a failure.
  return ok != nullptr && ok->isEnabled() ? ok : nullptr;
}

ui::MainWindowWidget* LoadThroughStartup(ui::Application& app, int port) {
  QPushButton* ok = PickPort(app, port);
  if (ok == nullptr) return nullptr;
  QTest::mouseClick(ok, Qt::LeftButton);
  return app.MainWindow();
}

ui::MainWindowWidget* MainWindowRig::Load(int commPort) {
  // The port is stored before construction because the window receives `selection` when it is
  // built.
  selection.portSelection = commPort;
  window = std::make_unique<ui::MainWindowWidget>(
      ui::MeterDuderaMain::Platform{port, boxes, launcher, screen}, selection);
  window->Load();
  return window.get();
}

bool MainWindowRig::Activate() {
  window->activateWindow();
  // The result is kept in `active` as well as returned.
  active = QTest::qWaitForWindowActive(window.get());
  return active;
}

QWidget* MainWindowRig::Widget(std::string_view name) const {
  return window->Binder().Widget(name);
}

QLineEdit* MainWindowRig::Edit(std::string_view name) const {
  return qobject_cast<QLineEdit*>(Widget(name));
}

QComboBox* MainWindowRig::Combo(std::string_view name) const {
  return qobject_cast<QComboBox*>(Widget(name));
}

ui::ReadoutWidget* MainWindowRig::Readout(std::string_view name) const {
  return window->Binder().Readout(name);
}

QString MainWindowRig::Description(std::string_view name) const {
  // The readout must exist: Readout's result is used without a null check.
  return Readout(name)->accessibleDescription();
}

void MainWindowRig::TypePassword(const QString& password) {
  QLineEdit* box = Edit("PasswordBox");
  box->setFocus();
  QTest::keyClicks(box, password);
  // Return after the typed text is what submits the password.
  QTest::keyClick(box, Qt::Key_Return);
}

// Requires a "FullScaleBox" line edit on the window.
bool MainWindowRig::Unlocked() const { return Edit("FullScaleBox")->isEnabled(); }

}  // namespace vevedo::testing
