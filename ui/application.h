#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "record/csv_recorder.h"
#include "record/reading_feed.h"
#include "ui/core/port_selection.h"

namespace vevedo::ui {

class MainWindowWidget;
class StartupDialogWidget;
class TrendWindow;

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

  // What the command line asked for beyond the windows themselves.
  struct Features {
    QString recordFile;  // every valid flow reading goes to it as CSV; empty for none
    bool trend = false;  // the trend window opens with the main window
    int trendMinutes = 10;
    // Stamps the readings and runs the trend's time axis; the system clock unless a test moves
    // its own.
    std::function<std::chrono::system_clock::time_point()> wallClock = {};
  };

  explicit Application(Seams seams);
  Application(Seams seams, Features features);
  ~Application() override;

  // The "Startup" command: opens the start-up dialog unless it is open already.
  void Startup();
  StartupDialogWidget* Dialog() const;
  MainWindowWidget* MainWindow() const { return main_.get(); }
  PortSelection& Selection() { return selection_; }
  TrendWindow* Trend() const { return trend_.get(); }
  // The open recording; nullptr before the main window's first start and once it has stopped.
  const record::CsvRecorder* Recorder() const { return recorder_.get(); }

 protected:
  // Closing the frame ends the program.
  void closeEvent(QCloseEvent* event) override;
  // The trend window closes with the main window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadMainWindow();
  void OwnMessageBoxes(QWidget* window);
  void StartRecording();
  void Record(const record::Reading& reading);
  void StopRecording(const std::string& message);
  void OpenTrend();
  void PlaceTrend();

  Seams seams_;
  Features features_;
  PortSelection selection_;
  std::unique_ptr<platform::SerialPort> startUpPort_;
  std::unique_ptr<platform::SerialPort> comm_;
  QPointer<StartupDialogWidget> dialog_;
  std::unique_ptr<MainWindowWidget> main_;
  record::ReadingFeed feed_;
  std::unique_ptr<record::CsvRecorder> recorder_;
  bool recordingStopped_ = false;
  std::unique_ptr<TrendWindow> trend_;
  std::unique_ptr<platform::QtMessageBoxes> trendBoxes_;  // over the trend window
};

}  // namespace vevedo::ui
