#include "ui/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_serial_port.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"
#include "ui/trend_window.h"

namespace vevedo::ui {

Application::Application(Seams seams) : Application(std::move(seams), Features{}) {}

Application::Application(Seams seams, Features features)
    : seams_(std::move(seams)), features_(std::move(features)), feed_(features_.wallClock) {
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

  if (!features_.recordFile.isEmpty()) {
    feed_.Listen([this](const record::Reading& reading, const protocol::InstrumentState&) {
      Record(reading);
    });
  }
  if (features_.trend) {
    feed_.Listen([this](const record::Reading& reading, const protocol::InstrumentState& state) {
      if (trend_) trend_->AddReading(reading, state);
    });
  }
}

Application::~Application() {
  trend_.reset();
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

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && main_ && watched == main_.get() && trend_) trend_->close();
  return QMainWindow::eventFilter(watched, event);
}

void Application::LoadMainWindow() {
  if (main_ && main_->isVisible()) return;  // the open main window keeps its port
  main_.reset();                            // one the operator closed starts afresh
  main_ = std::make_unique<MainWindowWidget>(
      MeterDuderaMain::Platform{*comm_, seams_.messageBoxes, seams_.launcher, seams_.screen},
      selection_);
  OwnMessageBoxes(main_.get());
  main_->installEventFilter(this);
  // The recording and the trend see every checked reply after the window has handled it; without
  // either, the reply path does no work for them.
  if (!features_.recordFile.isEmpty() || features_.trend) {
    main_->Core().link.onReply = [this](const protocol::Reply& reply) { feed_.OnReply(reply); };
  }
  if (features_.trend) OpenTrend();
  main_->Load();
  if (trend_) {
    PlaceTrend();
    trend_->show();
  }
  if (!features_.recordFile.isEmpty() && !recorder_ && !recordingStopped_) StartRecording();
}

// Beside the main window where the screen has room for a useful chart, else below it, else at
// the screen's right edge over part of it: the main window's own place is never moved.
void Application::PlaceTrend() {
  constexpr int kWidth = 720;
  constexpr int kHeight = 420;
  constexpr int kSmallest = 240;
  const QRect main = main_->frameGeometry();
  const QScreen* screen = main_->screen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
  if (!area.isValid()) {
    trend_->setGeometry(main.right() + 1, main.top(), kWidth, kHeight);
    return;
  }
  const int right = area.right() - main.right();
  const int below = area.bottom() - main.bottom();
  if (right >= 2 * kSmallest) {
    trend_->setGeometry(main.right() + 1, main.top(), std::min(kWidth, right),
                        std::min(kHeight, area.height()));
  } else if (below >= kSmallest) {
    trend_->setGeometry(main.left(), main.bottom() + 1,
                        std::min(std::max(kWidth, main.width()), area.right() - main.left() + 1),
                        std::min(kHeight, below));
  } else {
    trend_->setGeometry(std::max(area.left(), area.right() - kWidth + 1), main.top(), kWidth,
                        std::min(kHeight, area.height()));
  }
}

void Application::OpenTrend() {
  trend_.reset();
  // The trend's own reports (a save that failed) open over the trend window; a stand-in for the
  // boxes has no windows to belong to and is used as it is.
  trendBoxes_.reset();
  if (dynamic_cast<platform::QtMessageBoxes*>(&seams_.messageBoxes) != nullptr) {
    trendBoxes_ = std::make_unique<platform::QtMessageBoxes>();
  }
  trend_ = std::make_unique<TrendWindow>(std::chrono::minutes(features_.trendMinutes),
                                         features_.wallClock,
                                         trendBoxes_ ? *trendBoxes_ : seams_.messageBoxes);
  if (trendBoxes_) trendBoxes_->SetParent(trend_.get());
}

void Application::StartRecording() {
  std::string error;
  const std::string path = QFile::encodeName(features_.recordFile).toStdString();
  recorder_ = record::CsvRecorder::OpenFile(path, error);
  if (!recorder_) StopRecording("Cannot record to " + path + ": " + error);
}

void Application::Record(const record::Reading& reading) {
  if (!recorder_) return;
  if (!recorder_->Write(reading)) {
    StopRecording("Recording to " + recorder_->Path() + " stopped: " + recorder_->Error());
  }
}

// The operator hears of it once, after the reply at hand has been handled: a modal box would
// otherwise run the receive path again from inside it.
void Application::StopRecording(const std::string& message) {
  recorder_.reset();
  recordingStopped_ = true;
  QTimer::singleShot(0, this, [this, message] {
    seams_.messageBoxes.Show(message, platform::kProgramTitle, platform::MsgButtons::Ok);
  });
}

// Only the main window raises message boxes (the start-up dialog reports a failed port trial in
// its own label), so they open over it. A stand-in for the boxes has no windows to belong to.
void Application::OwnMessageBoxes(QWidget* window) {
  if (auto* boxes = dynamic_cast<platform::QtMessageBoxes*>(&seams_.messageBoxes)) {
    boxes->SetParent(window);
  }
}

}  // namespace vevedo::ui
