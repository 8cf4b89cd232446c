/*
 * Parses the command line before any QApplication exists, so --help, --version and usage errors
 * print and return even without a display. Only then does it check for a display, create the Qt
 * application and build the ui::Application. That application gets the platform adapters and the
 * command line's recording and trend settings.
 */
#include <QApplication>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>

#include "app/command_line.h"
#include "platform/qt/qt_launcher.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_screen.h"
#include "ui/application.h"

namespace {

// Without a display Qt would abort with a long message; say what to do instead.
bool DisplayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  // Setting QT_QPA_PLATFORM counts as a display because it picks a platform plugin explicitly.
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const vevedo::app::CommandLine commandLine = vevedo::app::ParseCommandLine(arguments);
  if (commandLine.action == vevedo::app::CommandLine::Action::Exit) {
    // At most one of output and error is non-empty here, and writing an empty string prints
    // nothing.
    std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
    return commandLine.exitCode;
  }
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "vevedo: no display found; run it under a virtual one: "
                 "xvfb-run -a -s '-screen 0 1280x1024x24' vevedo\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vevedo");
  QApplication::setApplicationVersion(QStringLiteral(VEVEDO_VERSION));
  // Closing the last window no longer ends exec(), so the run ends only when quit is requested.
  QApplication::setQuitOnLastWindowClosed(false);

  // These adapters are declared before frame, so they outlive it.
  vevedo::platform::QtMessageBoxes messageBoxes;
  vevedo::platform::QtLauncher launcher;
  vevedo::platform::QtScreen screen;
  vevedo::ui::Application::Features features;
  features.recordFile = commandLine.recordFile;
  features.trend = commandLine.trend;
  features.trendMinutes = commandLine.trendMinutes;
  vevedo::ui::Application frame({messageBoxes, launcher, screen}, features);
  frame.show();
  return app.exec();
}
