// The main window's "Comm Port" menu on real widgets and real pseudo-terminals: a switch moves the
// link's traffic, a port that cannot be opened sends it back to the port open before, and the
// queue, the receive buffer and the record go along unchanged.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "platform/qt/qt_serial_port.h"
#include "protocol/format_reading.h"
#include "protocol/frame_crc.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::platform::MsgButtons;
using vevedo::testing::ApplicationRig;
using vevedo::testing::DecodeFrames;
using vevedo::testing::kWait;
using vevedo::testing::TestPty;
using vevedo::ui::MainWindowWidget;
using Texts = std::vector<std::string>;

namespace {

// Long enough for a queued frame to have left on some port: several ticks of the pump.
constexpr int kQuiet = 400;

// Frames the pseudo-terminal has received so far, as texts.
Texts Received(TestPty& pty) { return DecodeFrames(pty.ReadAvailable()); }

// Whether a port can be opened by someone else now, that is, whether the program has let go.
bool Free(int port) {
  vevedo::platform::QtSerialPort other;
  other.SetCommPort(port);
  const bool opened = other.Open();
  other.Close();
  return opened;
}

}  // namespace

class PortMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void switchToServedPortMovesTheTraffic_data();
  void switchToServedPortMovesTheTraffic();
  void portThatCannotBeOpenedFallsBackToThePreviousOne_data();
  void portThatCannotBeOpenedFallsBackToThePreviousOne();
  void laterFailureFallsBackToTheSamePreviousPort();
  void reopeningThePortInUseGivesNoMessage();
  void receiveBufferAndRecordSurviveTheSwitch();
  void previousPortGoneTooStillTellsTheOperator();
  void workingPortIsReachableAfterFailedStart();
  void failedSwitchReturnsToThePortInUseAfterAFreshDialog();

 private:
  // "Startup", the port picked, OK; waits for the start's "?Sync" on that port.
  MainWindowWidget* LoadOn(int port, bool waitForSync = true);
  void Switch(int port) {
    Main()->Binder().Action(QString("SerialPort%1").arg(port).toStdString())->trigger();
  }
  MainWindowWidget* Main() { return rig_->app.MainWindow(); }
  TestPty& Pty(int port) { return *ptys_.at(port); }

  std::unique_ptr<ApplicationRig> rig_;
  std::map<int, std::unique_ptr<TestPty>> ptys_;
};

void PortMenuTest::init() {
  rig_ = std::make_unique<ApplicationRig>();
  for (int port : {1, 2, 3, 16}) ptys_[port] = std::make_unique<TestPty>(rig_->folder, port);
}

void PortMenuTest::cleanup() {
  ptys_.clear();
  rig_.reset();
}

MainWindowWidget* PortMenuTest::LoadOn(int port, bool waitForSync) {
  if (rig_->LoadThroughStartup(port) == nullptr) return nullptr;
  if (waitForSync && !Pty(port).WaitForFrame("?Sync", kWait)) return nullptr;
  return Main();
}

void PortMenuTest::switchToServedPortMovesTheTraffic_data() {
  QTest::addColumn<int>("target");
  QTest::newRow("to 2") << 2;
  QTest::newRow("to 16") << 16;
}

void PortMenuTest::switchToServedPortMovesTheTraffic() {
  QFETCH(int, target);
  QVERIFY(LoadOn(1) != nullptr);
  // Queued on the old port, in the same turn as the switch: it must leave on the new one.
  Main()->Core().link.SendPacket("Fscl20");
  Switch(target);
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(target));
  QVERIFY(Pty(target).WaitForFrame("Fscl20", kWait));
  QVERIFY(Free(1));
  QVERIFY(!Free(target));

  Main()->Core().link.SendPacket("Gasi4");
  QVERIFY(Pty(target).WaitForFrame("Gasi4", kWait));
  QCOMPARE(Received(Pty(target)), (Texts{"Fscl20", "Gasi4"}));
  QCOMPARE(Received(Pty(1)), Texts{"?Sync"});
}

void PortMenuTest::portThatCannotBeOpenedFallsBackToThePreviousOne_data() {
  QTest::addColumn<int>("target");
  QTest::addColumn<bool>("inUse");
  QTest::addColumn<QString>("message");
  QTest::newRow("no such port 12") << 12 << false << "Port12 not active";
  QTest::newRow("no such port 5") << 5 << false << "Port5 not active";
  QTest::newRow("port 2 in use") << 2 << true << "Port2 not active";
}

void PortMenuTest::portThatCannotBeOpenedFallsBackToThePreviousOne() {
  QFETCH(int, target);
  QFETCH(bool, inUse);
  QFETCH(QString, message);
  if (!inUse) rig_->folder.Missing(target);
  vevedo::platform::QtSerialPort holder;
  if (inUse) {
    holder.SetCommPort(target);
    QVERIFY(holder.Open());
  }
  QVERIFY(LoadOn(1) != nullptr);

  Main()->Core().link.SendPacket("Unti3");
  Switch(target);
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(rig_->boxes.shown[0].text), message);
  QCOMPARE(rig_->boxes.shown[0].caption, std::string("Vevedo"));
  QVERIFY(rig_->boxes.shown[0].buttons == MsgButtons::Ok);
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(1));

  // The queued command and a later one both go out on the port open before.
  Main()->Core().link.SendPacket("Gasi2");
  QVERIFY(Pty(1).WaitForFrame("Gasi2", kWait));
  QCOMPARE(Received(Pty(1)), (Texts{"?Sync", "Unti3", "Gasi2"}));
  if (inUse) QCOMPARE(Received(Pty(target)), Texts{});
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{1});
}

void PortMenuTest::laterFailureFallsBackToTheSamePreviousPort() {
  rig_->folder.Missing(12);
  rig_->folder.Missing(13);
  QVERIFY(LoadOn(1) != nullptr);
  Switch(2);
  QVERIFY(rig_->boxes.shown.empty());

  Switch(12);
  Switch(13);
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{2});
  QCOMPARE(rig_->boxes.shown[0].text, std::string("Port12 not active"));
  QCOMPARE(rig_->boxes.shown[1].text, std::string("Port13 not active"));
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(2));

  Main()->Core().link.SendPacket("Vlvi2");
  QVERIFY(Pty(2).WaitForFrame("Vlvi2", kWait));
  QTest::qWait(kQuiet);
  QCOMPARE(Received(Pty(1)), Texts{"?Sync"});
  QCOMPARE(Received(Pty(2)), Texts{"Vlvi2"});
  QVERIFY(Free(1));
}

void PortMenuTest::reopeningThePortInUseGivesNoMessage() {
  QVERIFY(LoadOn(3) != nullptr);
  Main()->Core().link.SendPacket("Outi2");
  Switch(3);
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(3));
  QVERIFY(Pty(3).WaitForFrame("Outi2", kWait));
  QVERIFY(!Free(3));
  // Replies still come in on the reopened port.
  Pty(3).WriteFrame("Vers04.20");
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("FirmwareLabel"), std::string("04.20"), kWait);
}

void PortMenuTest::receiveBufferAndRecordSurviveTheSwitch() {
  QVERIFY(LoadOn(1) != nullptr);
  vevedo::link::DeviceLink& link = Main()->Core().link;
  Pty(1).WriteFrame("Fscl50");
  Pty(1).WriteFrame("Idsn1234");
  QTRY_COMPARE_WITH_TIMEOUT(link.record.FullScaleText, vevedo::protocol::FormatReading(50), kWait);
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("SerialNumberLabel"), std::string("1234"),
                            kWait);

  // Half a reply on the old line, then the switch.
  const std::vector<std::uint8_t> frame = vevedo::protocol::BuildFrame("IdsnOLD-HALF");
  const std::vector<std::uint8_t> half(frame.begin(), frame.begin() + 6);
  QVERIFY(Pty(1).Write(half));
  QTRY_COMPARE_WITH_TIMEOUT(link.receiveBuffer, half, kWait);
  Switch(2);
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(link.receiveBuffer, half);
  QCOMPARE(link.receiveLast(), 5);
  QCOMPARE(link.record.FullScaleText, vevedo::protocol::FormatReading(50));

  // The leftover joins the first reply on the new line; the joined frame fails its check and is
  // dropped without a word. The next reply is taken.
  Pty(2).WriteFrame("Idsn5678");
  QTRY_VERIFY_WITH_TIMEOUT(link.receiveBuffer.empty(), kWait);
  QCOMPARE(Main()->Core().form.Text("SerialNumberLabel"), std::string("1234"));
  Pty(2).WriteFrame("Idsn9999");
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("SerialNumberLabel"), std::string("9999"),
                            kWait);
  QCOMPARE(link.record.FullScaleText, vevedo::protocol::FormatReading(50));
  QVERIFY(rig_->boxes.shown.empty());
}

void PortMenuTest::previousPortGoneTooStillTellsTheOperator() {
  rig_->folder.Missing(12);
  QVERIFY(LoadOn(1) != nullptr);
  // Port 1 stays open on its device while its name stops leading anywhere.
  rig_->folder.Missing(1);
  Switch(12);
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{1});
  QCOMPARE(rig_->boxes.shown[0].text, std::string("Port12 not active"));
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(1));
  // Nowhere to send: queued frames are dropped, nothing reaches the old line.
  Main()->Core().link.SendPacket("Gasi5");
  QTRY_VERIFY_WITH_TIMEOUT(Main()->Core().link.commQueue.empty(), kWait);
  QCOMPARE(Received(Pty(1)), Texts{"?Sync"});

  // The operator can still reach a working port.
  Switch(2);
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{1});
  Main()->Core().link.SendPacket("Gasi6");
  QVERIFY(Pty(2).WaitForFrame("Gasi6", kWait));
}

void PortMenuTest::workingPortIsReachableAfterFailedStart() {
  // The port tried in the dialog is gone by the time OK is pressed.
  QPushButton* ok = rig_->PickPort(3);
  QVERIFY(ok != nullptr);
  ptys_.erase(3);
  rig_->folder.Missing(3);
  QTest::mouseClick(ok, Qt::LeftButton);
  QVERIFY(Main() != nullptr);
  QVERIFY(rig_->boxes.shown.empty());

  Switch(16);
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(16));
  Main()->Binder().Action("ReadMeterParameters")->trigger();
  QVERIFY(Pty(16).WaitForFrame("?Sync", kWait));
  Pty(16).WriteFrame("Vers07.01");
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("FirmwareLabel"), std::string("07.01"), kWait);
}

void PortMenuTest::failedSwitchReturnsToThePortInUseAfterAFreshDialog() {
  rig_->folder.Missing(12);
  QVERIFY(LoadOn(3) != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(rig_->app.Dialog() == nullptr, kWait);
  // A fresh dialog tries another port; its OK leaves the open main window on port 3.
  QPushButton* ok = rig_->PickPort(2);
  QVERIFY(ok != nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(2));

  // The failed switch goes back to the port the link was on, not to the one merely tried.
  Switch(12);
  QCOMPARE(rig_->boxes.shown.size(), std::size_t{1});
  QCOMPARE(rig_->boxes.shown[0].text, std::string("Port12 not active"));
  Main()->Core().link.SendPacket("Gasi7");
  QVERIFY(Pty(3).WaitForFrame("Gasi7", kWait));
  QVERIFY(Free(2));
  QCOMPARE(Received(Pty(2)), Texts{});
}

QTEST_MAIN(PortMenuTest)
#include "port_menu_test.moc"
