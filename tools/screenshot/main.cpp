// Drives the real program as an operator would (Startup, a port, OK, optionally the password)
// and saves pictures of the main window once the instrument has answered; with --trend, the
// trend window after two set point changes typed into the main window. Used by
// tools/screenshot.sh under Xvfb against the simulator.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "platform/qt/qt_launcher.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_screen.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"
#include "ui/trend_window.h"

namespace {

void Wait(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QTest::qWait(20);
}

void TypeInto(vevedo::ui::MainWindowWidget* main, const char* box, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(main->Binder().Widget(box));
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  const bool trend = args.size() > 1 && args[1] == "--trend";
  if (trend) args.removeAt(1);
  if (args.size() < 3 || (trend && args.size() < 4)) {
    std::fprintf(stderr,
                 "usage: vevedo-shot PORT OUTPUT.png [PASSWORD] [FRAME.png]\n"
                 "       vevedo-shot --trend PORT TREND.png PASSWORD\n");
    return 2;
  }
  const int port = args[1].toInt();
  vevedo::platform::QtMessageBoxes messageBoxes;
  vevedo::platform::QtLauncher launcher;
  vevedo::platform::QtScreen screen;
  vevedo::ui::Application::Features features;
  features.trend = trend;
  features.trendMinutes = 1;
  vevedo::ui::Application frame({messageBoxes, launcher, screen}, features);
  frame.show();
  QTest::qWait(200);
  frame.Startup();
  vevedo::ui::StartupDialogWidget* dialog = frame.Dialog();
  auto* combo = qobject_cast<QComboBox*>(dialog->Binder().Widget("CommPortCbox"));
  combo->setCurrentIndex(port - 1);
  emit combo->activated(port - 1);
  QTest::qWait(200);
  if (args.size() > 4) dialog->grab().save(args[4]);
  auto* ok = qobject_cast<QPushButton*>(dialog->Binder().Widget("OkCommand"));
  if (!ok->isEnabled()) {
    std::fprintf(stderr, "vevedo-shot: Comm Port %d could not be opened\n", port);
    return 1;
  }
  QTest::mouseClick(ok, Qt::LeftButton);
  Wait(2500);
  vevedo::ui::MainWindowWidget* main = frame.MainWindow();
  if (args.size() > 3 && !args[3].isEmpty()) {
    auto* password = qobject_cast<QLineEdit*>(main->Binder().Widget("PasswordBox"));
    password->setFocus();
    QTest::keyClicks(password, args[3]);
    QTest::keyClick(password, Qt::Key_Return);
  }
  Wait(2000);
  if (trend) {
    // The flow follows the set point up and down again.
    Wait(6000);
    TypeInto(main, "SetPBox", "40");
    Wait(12000);
    TypeInto(main, "SetPBox", "30");
    Wait(15000);
    vevedo::ui::TrendWindow* window = frame.Trend();
    if (window == nullptr || !window->grab().save(args[2])) return 1;
    std::printf("saved %s\n", qPrintable(args[2]));
    return 0;
  }
  if (!main->grab().save(args[2])) return 1;
  std::printf("saved %s\n", qPrintable(args[2]));
  return 0;
}
