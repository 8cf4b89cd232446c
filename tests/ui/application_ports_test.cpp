// The program with serial ports of the test's own, given through the application's port seam:
// a line the test plays the instrument on, ports that are absent, a write that fails. No
// pseudo-terminal is involved, so each case is exact.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "protocol/frame_crc.h"
#include "tests/support/platform_doubles.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::testing::kWait;
using vevedo::testing::LinePort;
using vevedo::testing::MessageLabel;
using vevedo::testing::OkButton;
using vevedo::testing::PickEntry;
using vevedo::testing::PortBox;

namespace {

// The program's frame with its ports made here: the first is the start-up dialog's, the second
// the main window's. Only the port numbers in `present` open.
struct PortsRig : vevedo::testing::FakeSeams {
  explicit PortsRig(std::set<int> present) {
    seams.makeSerialPort = [this, present] {
      auto port = std::make_unique<LinePort>();
      port->present = present;
      ports.push_back(port.get());
      return port;
    };
    app = std::make_unique<vevedo::ui::Application>(seams);
  }

  vevedo::ui::MainWindowWidget* LoadThroughStartup(int port) {
    app->Startup();
    vevedo::ui::StartupDialogWidget* dialog = app->Dialog();
    if (dialog == nullptr || !PickEntry(PortBox(dialog), port - 1)) return nullptr;
    QPushButton* ok = OkButton(dialog);
    if (ok == nullptr || !ok->isEnabled()) return nullptr;
    QTest::mouseClick(ok, Qt::LeftButton);
    return app->MainWindow();
  }

  QString Label(const char* name) const {
    auto* label = qobject_cast<QLabel*>(app->MainWindow()->Binder().Widget(name));
    return label != nullptr ? label->text() : QString();
  }

  std::vector<LinePort*> ports;
  vevedo::ui::Application::Seams seams{boxes, launcher, screen};
  std::unique_ptr<vevedo::ui::Application> app;
};

}  // namespace

class ApplicationPortsTest : public QObject {
  Q_OBJECT

 private slots:
  void anAbsentPortIsNamedInTheDialogAndOkStaysOff();
  void theInstrumentOnTheLineReachesTheWindow();
  void aFailedWriteLosesTheFrameAndTheLinkGoesOn();
};

void ApplicationPortsTest::anAbsentPortIsNamedInTheDialogAndOkStaysOff() {
  PortsRig rig({});
  rig.app->Startup();
  vevedo::ui::StartupDialogWidget* dialog = rig.app->Dialog();
  QVERIFY(dialog != nullptr);
  QVERIFY(PickEntry(PortBox(dialog), 2));
  QCOMPARE(MessageLabel(dialog)->text(), QString("Port 3 not active"));
  QVERIFY(!OkButton(dialog)->isEnabled());
  QCOMPARE(rig.ports.at(0)->opened, std::vector<int>{3});
}

void ApplicationPortsTest::theInstrumentOnTheLineReachesTheWindow() {
  PortsRig rig({4});
  vevedo::ui::MainWindowWidget* main = rig.LoadThroughStartup(4);
  QVERIFY(main != nullptr);
  LinePort* line = rig.ports.at(1);
  QVERIFY(line->IsOpen());
  QCOMPARE(line->CommPort(), 4);
  // The start's query leaves on the transmit timer's next tick.
  QTRY_COMPARE_WITH_TIMEOUT(line->written.size(), std::size_t{1}, kWait);
  QCOMPARE(line->written.front(), vevedo::protocol::BuildFrame("?Sync"));
  line->Receive(vevedo::protocol::BuildFrame("IdsnPORT-SEAM-7"));
  line->Receive(vevedo::protocol::BuildFrame("Vers3.01"));
  QCOMPARE(rig.Label("SerialNumberLabel"), QString("PORT-SEAM-7"));
  QCOMPARE(rig.Label("FirmwareLabel"), QString("3.01"));
  QVERIFY(rig.boxes.shown.empty());
}

void ApplicationPortsTest::aFailedWriteLosesTheFrameAndTheLinkGoesOn() {
  PortsRig rig({4});
  vevedo::ui::MainWindowWidget* main = rig.LoadThroughStartup(4);
  QVERIFY(main != nullptr);
  LinePort* line = rig.ports.at(1);
  line->Close();  // every write fails from now on
  QTRY_VERIFY_WITH_TIMEOUT(main->Core().link.commQueue.empty(), kWait);
  QVERIFY(line->written.empty());
  // The receive side does not care: a reply still reaches the window.
  line->Receive(vevedo::protocol::BuildFrame("IdsnSTILL-HERE"));
  QCOMPARE(rig.Label("SerialNumberLabel"), QString("STILL-HERE"));
}

QTEST_MAIN(ApplicationPortsTest)
#include "application_ports_test.moc"
