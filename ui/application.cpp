#include "ui/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <utility>

#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_serial_port.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

namespace vevedo::ui {

Application::Application(Seams seams) : seams_(std::move(seams)) {
  if (!seams_.makeSerialPort) {
    seams_.makeSerialPort = [] { return std::make_unique<platform::QtSerialPort>(); };
  }
  startUpPort_ = seams_.makeSerialPort();
  comm_ = seams_.makeSerialPort();
  setObjectName("MDIZiriravForm");
  setWindowTitle(kFrameCaption);
  QAction* startup = menuBar()->addAction("Startup");
  startup->setObjectName("StartupMenu");
  connect(startup, &QAction::triggered, this, &Application::Startup);
  // An empty outer window at the top left of the work area; the dialog and the main window are
  // windows of their own, placed in the work area.
  const form::Rect area = seams_.screen.WorkArea();
  const double tpp = platform::TwipsPerPixel(this);
  move(platform::TwipsToPixels(area.left, tpp), platform::TwipsToPixels(area.top, tpp));
  resize(platform::TwipsToPixels(7200, tpp), platform::TwipsToPixels(1440, tpp));
}

Application::~Application() {
  main_.reset();
  if (dialog_) delete dialog_.data();
}

StartupDialogWidget* Application::Dialog() const { return dialog_.data(); }

void Application::Startup() {
  if (dialog_) return;
  dialog_ = new StartupDialogWidget(*startUpPort_, seams_.screen, selection_);
  connect(dialog_.data(), &StartupDialogWidget::okPressed, this, &Application::LoadMainWindow);
}

void Application::closeEvent(QCloseEvent* event) {
  event->accept();
  QApplication::quit();
}

void Application::LoadMainWindow() {
  if (main_ && main_->isVisible()) return;  // the open main window keeps its port
  main_.reset();                            // one the operator closed starts afresh
  main_ = std::make_unique<MainWindowWidget>(
      MeterDuderaMain::Platform{*comm_, seams_.messageBoxes, seams_.launcher, seams_.screen},
      selection_);
  OwnMessageBoxes(main_.get());
  main_->Load();
}

// Only the main window raises message boxes (the start-up dialog reports a failed port trial in
// its own label), so they open over it. A stand-in for the boxes has no windows to belong to.
void Application::OwnMessageBoxes(QWidget* window) {
  if (auto* boxes = dynamic_cast<platform::QtMessageBoxes*>(&seams_.messageBoxes)) {
    boxes->SetParent(window);
  }
}

}  // namespace vevedo::ui
