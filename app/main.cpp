#include <QApplication>
#include <QtGlobal>
#include <cstdio>

#include "platform/qt/qt_launcher.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_screen.h"
#include "ui/application.h"

namespace {

// Without a display Qt would abort with a long message; say what to do instead.
bool DisplayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "vevedo: no display found; run it under a virtual one: "
                 "xvfb-run -a -s '-screen 0 1280x1024x24' vevedo\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vevedo");
  QApplication::setQuitOnLastWindowClosed(false);

  vevedo::platform::QtMessageBoxes messageBoxes;
  vevedo::platform::QtLauncher launcher;
  vevedo::platform::QtScreen screen;
  vevedo::ui::Application frame({messageBoxes, launcher, screen});
  frame.show();
  return app.exec();
}
