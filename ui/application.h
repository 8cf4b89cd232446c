#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "ui/core/port_selection.h"

namespace vevedo::ui {

class MainWindowWidget;
class StartupDialogWidget;

inline constexpr char kFrameCaption[] = "Zirirav Instruments, Inc. \"Precision in every molecule\"";

// The program: the application frame MDIZiriravForm with its one menu entry "Startup", the
// start-up dialog it opens and the main window that the dialog's OK loads. The platform seams
// are given, so that tests can answer message boxes and stand in for the screen.
class Application : public QMainWindow {
  Q_OBJECT

 public:
  struct Seams {
    platform::MessageBoxes& messageBoxes;
    platform::Launcher& launcher;
    platform::Screen& screen;
    // Makes the serial ports of the start-up dialog and the main window; a real QSerialPort
    // unless a test gives ports of its own (one that will not open, that fails a write ...).
    std::function<std::unique_ptr<platform::SerialPort>()> makeSerialPort = {};
  };

  explicit Application(Seams seams);
  ~Application() override;

  // The "Startup" command: opens the start-up dialog unless it is open already.
  void Startup();
  StartupDialogWidget* Dialog() const;
  MainWindowWidget* MainWindow() const { return main_.get(); }
  PortSelection& Selection() { return selection_; }

 protected:
  // Closing the frame ends the program.
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadMainWindow();
  void OwnMessageBoxes(QWidget* window);

  Seams seams_;
  PortSelection selection_;
  std::unique_ptr<platform::SerialPort> startUpPort_;
  std::unique_ptr<platform::SerialPort> comm_;
  QPointer<StartupDialogWidget> dialog_;
  std::unique_ptr<MainWindowWidget> main_;
};

}  // namespace vevedo::ui
