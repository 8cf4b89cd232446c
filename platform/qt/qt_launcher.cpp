/*
 * Launcher on Qt. Programs start detached, with each argument passed as one item. Files are tested
 * for existence, and addresses go to the desktop's URL handler.
 */
#include "platform/qt/qt_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace vevedo::platform {

bool QtLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                       WindowStyle /*style*/) {
  QStringList args;
  for (const std::string& argument : arguments) args << QString::fromStdString(argument);
  // Returns without waiting for the program; false only when it could not be started.
  return QProcess::startDetached(QString::fromStdString(program), args);
}

bool QtLauncher::FileExists(const std::string& path) {
  return QFileInfo::exists(QString::fromStdString(path));
}

bool QtLauncher::OpenUrl(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace vevedo::platform
