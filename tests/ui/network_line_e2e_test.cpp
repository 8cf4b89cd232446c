// The window on a Comm Port that the ports folder maps to a network address: through the real
// ser2net in front of the real simulator, and against addresses that refuse or do not answer.
// The dialog, the menu and every message stay those of a serial port.

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "tests/cli/network_peers.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::cli::testing::DeafAddress;
using vevedo::cli::testing::FreeTcpPort;
using vevedo::cli::testing::Ser2net;
using vevedo::testing::ApplicationRig;
using vevedo::testing::FakeSeams;
using vevedo::testing::kWait;
using vevedo::testing::LabelText;
using vevedo::testing::MessageLabel;
using vevedo::testing::OkButton;
using vevedo::testing::PickEntry;
using vevedo::testing::PortBox;
using vevedo::testing::SimProcess;
using vevedo::ui::MainWindowWidget;

namespace {

QString PtyOf(const FakeSeams& rig, int port) {
  return QFileInfo(rig.folder.LinkPath(port)).symLinkTarget();
}

// The program as ApplicationRig starts it, with the real serial ports it makes kept in sight: the
// second is the main window's, and whether it is still open tells when the window's line has gone.
struct WatchedApplicationRig : FakeSeams {
  std::vector<vevedo::platform::QtSerialPort*> ports;
  vevedo::ui::Application app{vevedo::ui::Application::Seams{
      boxes, launcher, screen, [this] {
        auto port = std::make_unique<vevedo::platform::QtSerialPort>();
        ports.push_back(port.get());
        return std::unique_ptr<vevedo::platform::SerialPort>(std::move(port));
      }}};
};

}  // namespace

class NetworkLineE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void anAddressThatCannotBeReachedIsNotActive_data() {
    QTest::addColumn<bool>("deaf");
    QTest::newRow("refused") << false;
    QTest::newRow("does not answer") << true;
  }

  void anAddressThatCannotBeReachedIsNotActive() {
    QFETCH(bool, deaf);
    ApplicationRig rig;
    DeafAddress deafAddress;
    QVERIFY(deafAddress.Ready());
    const int port = deaf ? deafAddress.Port() : FreeTcpPort();
    QVERIFY(rig.folder.MapAddress(4, QString("tcp://127.0.0.1:%1").arg(port)));
    vevedo::ui::StartupDialogWidget* dialog = rig.OpenStartup();
    QVERIFY(dialog != nullptr);

    // The window's thread goes on while the connection is tried: its timers keep running.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(PickEntry(PortBox(dialog), 3));
    const qint64 took = clock.elapsed();
    QCOMPARE(MessageLabel(dialog)->text(), QString("Port 4 not active"));
    QVERIFY(!OkButton(dialog)->isEnabled());
    QVERIFY2(took < 6000, qPrintable(QString::number(took)));
    if (deaf) {
      QVERIFY2(took >= 2500, qPrintable(QString::number(took)));
      QVERIFY2(ticks >= 20, qPrintable(QString("%1 ticks in %2 ms").arg(ticks).arg(took)));
    }
  }

  void theWindowWorksThroughADeviceServerAndAgainAfterItRestarts() {
    if (!Ser2net::Installed()) QSKIP("ser2net is not installed (tools/install-deps.sh)");
    WatchedApplicationRig rig;
    auto sim =
        std::make_unique<SimProcess>(rig.folder, 2, QStringList{"--serial", "WINDOWNET0000001"});
    QVERIFY(sim->Started());
    Ser2net server(Ser2net::Mode::kRaw);
    QVERIFY(server.Start(PtyOf(rig, 2)));
    QVERIFY(rig.folder.MapAddress(3, server.Address()));

    rig.app.show();
    MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 3);
    QVERIFY(main != nullptr);
    QCOMPARE(rig.ports.size(), std::size_t{2});
    vevedo::platform::QtSerialPort* windowPort = rig.ports[1];
    QVERIFY(windowPort->IsOpen());
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(main, "SerialNumberLabel"), QString("WINDOWNET0000001"),
                              kWait);

    // The device server goes, as an unplugged adapter goes: no message, no crash.
    server.Stop();
    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!windowPort->IsOpen(), kWait);
    QVERIFY(main->isVisible());
    QVERIFY(rig.boxes.shown.empty());

    // Back, with another instrument behind it: the port menu reaches it again.
    sim = std::make_unique<SimProcess>(rig.folder, 2, QStringList{"--serial", "WINDOWNET0000002"});
    QVERIFY(sim->Started());
    QVERIFY(server.Start(PtyOf(rig, 2)));
    main->Binder().Action("SerialPort3")->trigger();
    QVERIFY2(rig.boxes.shown.empty(),
             rig.boxes.shown.empty() ? "" : rig.boxes.shown.front().text.c_str());
    main->Binder().Action("ReadMeterParameters")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(main, "SerialNumberLabel"), QString("WINDOWNET0000002"),
                              kWait);
  }
};

QTEST_MAIN(NetworkLineE2eTest)
#include "network_line_e2e_test.moc"
