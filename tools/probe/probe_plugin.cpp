// A Qt input plugin that drives the program from inside as an operator would: Startup, a port,
// OK; then it waits until the main window shows the serial number it was told to expect, and
// ends the program with 0, or with 3 when that does not happen in time. It lets a script check
// an installed binary, unchanged, on the offscreen platform:
//   QT_PLUGIN_PATH=DIR QT_QPA_GENERIC_PLUGINS=vevedoprobe:port=1:serial=S:timeout=60 vevedo
// where DIR holds generic/libvevedoprobe.so. Never installed.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace {

// Returns the first match in Qt's list of visible top-level windows: the window itself when its
// name and type fit, or else a named descendant. Descendants are checked for visibility only when
// T is a widget type, so a named QAction counts whatever its own state.
template <typename T>
T* FindVisible(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == name) {
      if (auto* match = qobject_cast<T*>(top)) return match;
    }
    for (T* child : top->findChildren<T*>(name)) {
      if constexpr (std::is_base_of_v<QWidget, T>) {
        if (!child->isVisible()) continue;
      }
      return child;
    }
  }
  return nullptr;
}

class Probe : public QObject {
 public:
  // Polls every 100 ms, and the deadline runs from construction, so timeout=60 allows 60000 ms.
  Probe(int port, QString serial, int timeoutSeconds)
      : port_(port), serial_(std::move(serial)), timeoutMs_(timeoutSeconds * 1000) {
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, &Probe::Step);
    timer_.start(100);
  }

 private:
  enum class Stage { Frame, Dialog, MainWindow };

  void Step() {
    // The deadline is checked before any action, so a late tick only reports the stage it stuck in
    // and exits with 3.
    if (clock_.elapsed() > timeoutMs_) return Finish(3, Report());
    switch (stage_) {
      case Stage::Frame:
        if (auto* startup = FindVisible<QAction>(QStringLiteral("StartupMenu"))) {
          startup->trigger();
          stage_ = Stage::Dialog;
        }
        break;
      case Stage::Dialog: {
        auto* ports = FindVisible<QComboBox>(QStringLiteral("CommPortCbox"));
        auto* ok = FindVisible<QAbstractButton>(QStringLiteral("OkCommand"));
        if (!ports || !ok) break;
        // Port N is entry N-1 of the list, so port=3 picks index 2. setCurrentIndex does not emit
        // activated, so the signal is emitted as an operator's pick would emit it. OK is clicked
        // on a later tick, once the index holds and the button is enabled; otherwise the probe
        // waits here until the deadline.
        if (ports->currentIndex() != port_ - 1) {
          ports->setCurrentIndex(port_ - 1);
          emit ports->activated(port_ - 1);
        } else if (ok->isEnabled()) {
          ok->click();
          stage_ = Stage::MainWindow;
        }
        break;
      }
      case Stage::MainWindow: {
        auto* serial = FindVisible<QLabel>(QStringLiteral("SerialNumberLabel"));
        // Leading and trailing spaces are ignored; any other text, or no label yet, waits for the
        // next tick.
        if (serial && serial->text().trimmed() == serial_) {
          Finish(0, QStringLiteral("main window shows serial number %1").arg(serial_));
        }
        break;
      }
    }
  }

  QString Report() const {
    switch (stage_) {
      case Stage::Frame:
        return QStringLiteral("no Startup menu came up");
      case Stage::Dialog:
        return QStringLiteral("Comm Port %1 could not be chosen in the start-up dialog").arg(port_);
      case Stage::MainWindow:
        break;
    }
    // Only the main-window stage gets here. Quoting the label's text tells a wrong serial number
    // apart from a window that never came up.
    auto* serial = FindVisible<QLabel>(QStringLiteral("SerialNumberLabel"));
    return QStringLiteral("the main window shows serial number '%1', not '%2'")
        .arg(serial ? serial->text() : QStringLiteral("(no main window)"), serial_);
  }

  void Finish(int code, const QString& message) {
    // Stopping the timer keeps further ticks from running while the loop winds down, and all
    // streams are flushed before the exit.
    timer_.stop();
    std::fprintf(code == 0 ? stdout : stderr, "vevedo-probe: %s\n", qPrintable(message));
    std::fflush(nullptr);
    QCoreApplication::exit(code);
  }

  const int port_;
  const QString serial_;
  const int timeoutMs_;
  Stage stage_ = Stage::Frame;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace

class ProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

 public:
  // parameters: port=N:serial=TEXT[:timeout=SECONDS]
  QObject* create(const QString& key, const QString& parameters) override {
    if (key.compare(QStringLiteral("vevedoprobe"), Qt::CaseInsensitive) != 0) return nullptr;
    int port = 1;
    int timeout = 60;
    QString serial;
    // Fields are split at ':' into name=value pairs, the value being everything after the first
    // '='. A repeated name keeps its last value and unknown names are ignored. For example,
    // port=3:serial=AB12 gives port 3, serial AB12 and a 60-second timeout.
    for (const QString& field : parameters.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      const QString name = field.section(QLatin1Char('='), 0, 0);
      const QString value = field.section(QLatin1Char('='), 1);
      if (name == QLatin1String("port")) port = value.toInt();
      if (name == QLatin1String("serial")) serial = value;
      if (name == QLatin1String("timeout")) timeout = value.toInt();
    }
    // toInt yields 0 for text that is not a number, so port=x or timeout=x fails here just as
    // port=17 does.
    if (port < 1 || port > 16 || serial.isEmpty() || timeout < 1) {
      std::fprintf(stderr, "vevedo-probe: needs port=1..16:serial=TEXT[:timeout=SECONDS]\n");
      return nullptr;
    }
    return new Probe(port, serial, timeout);
  }
};

#include "probe_plugin.moc"
