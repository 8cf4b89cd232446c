// The main window's "Comm Port" menu on real widgets and real pseudo-terminals: a switch moves the
// link's traffic, a port that cannot be opened sends it back to the port open before, and the
// queue, the receive buffer and the record go along unchanged.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "link/format_reading.h"
#include "link/frame_crc.h"
#include "platform/qt/qt_serial_port.h"
#include "tests/ui/support/qt_test_support.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::platform::MsgButtons;
using vevedo::testing::DecodeFrames;
using vevedo::testing::FixedScreen;
using vevedo::testing::PortsFolder;
using vevedo::testing::RecordingLauncher;
using vevedo::testing::ScriptedMessageBoxes;
using vevedo::testing::TestPty;
using vevedo::ui::Application;
using vevedo::ui::MainWindowWidget;
using Texts = std::vector<std::string>;

namespace {

constexpr int kWait = 10000;
// Long enough for a queued frame to have left on some port: several ticks of the pump.
constexpr int kQuiet = 400;

bool PickEntry(QComboBox* combo, int index) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  if (!QTest::qWaitFor([view] { return view->isVisible(); }, kWait)) return false;
  const QModelIndex entry = view->model()->index(index, 0);
  view->scrollTo(entry);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
  return QTest::qWaitFor([view] { return !view->isVisible(); }, kWait);
}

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
  MainWindowWidget* Main() { return app_->MainWindow(); }
  TestPty& Pty(int port) { return *ptys_.at(port); }

  std::unique_ptr<PortsFolder> ports_;
  std::map<int, std::unique_ptr<TestPty>> ptys_;
  ScriptedMessageBoxes boxes_;
  FixedScreen screen_;
  RecordingLauncher launcher_;
  std::unique_ptr<Application> app_;
};

void PortMenuTest::init() {
  ports_ = std::make_unique<PortsFolder>();
  for (int port : {1, 2, 3, 16}) ptys_[port] = std::make_unique<TestPty>(*ports_, port);
  boxes_ = ScriptedMessageBoxes();
  app_ = std::make_unique<Application>(Application::Seams{boxes_, launcher_, screen_});
}

void PortMenuTest::cleanup() {
  app_.reset();
  ptys_.clear();
  ports_.reset();
}

MainWindowWidget* PortMenuTest::LoadOn(int port, bool waitForSync) {
  app_->Startup();
  vevedo::ui::StartupDialogWidget* dialog = app_->Dialog();
  if (dialog == nullptr) return nullptr;
  if (!PickEntry(qobject_cast<QComboBox*>(dialog->Binder().Widget("CommPortCbox")), port - 1)) {
    return nullptr;
  }
  auto* ok = qobject_cast<QPushButton*>(dialog->Binder().Widget("OkCommand"));
  if (ok == nullptr || !ok->isEnabled()) return nullptr;
  QTest::mouseClick(ok, Qt::LeftButton);
  if (Main() == nullptr) return nullptr;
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
  QVERIFY(boxes_.shown.empty());
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(target));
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
  if (!inUse) ports_->Missing(target);
  vevedo::platform::QtSerialPort holder;
  if (inUse) {
    holder.SetCommPort(target);
    QVERIFY(holder.Open());
  }
  QVERIFY(LoadOn(1) != nullptr);

  Main()->Core().link.SendPacket("Unti3");
  Switch(target);
  QCOMPARE(boxes_.shown.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(boxes_.shown[0].text), message);
  QCOMPARE(boxes_.shown[0].caption, std::string("Vevedo"));
  QVERIFY(boxes_.shown[0].buttons == MsgButtons::Ok);
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(1));

  // The queued command and a later one both go out on the port open before.
  Main()->Core().link.SendPacket("Gasi2");
  QVERIFY(Pty(1).WaitForFrame("Gasi2", kWait));
  QCOMPARE(Received(Pty(1)), (Texts{"?Sync", "Unti3", "Gasi2"}));
  if (inUse) QCOMPARE(Received(Pty(target)), Texts{});
  QCOMPARE(boxes_.shown.size(), std::size_t{1});
}

void PortMenuTest::laterFailureFallsBackToTheSamePreviousPort() {
  ports_->Missing(12);
  ports_->Missing(13);
  QVERIFY(LoadOn(1) != nullptr);
  Switch(2);
  QVERIFY(boxes_.shown.empty());

  Switch(12);
  Switch(13);
  QCOMPARE(boxes_.shown.size(), std::size_t{2});
  QCOMPARE(boxes_.shown[0].text, std::string("Port12 not active"));
  QCOMPARE(boxes_.shown[1].text, std::string("Port13 not active"));
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(2));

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
  QVERIFY(boxes_.shown.empty());
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(3));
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
  QTRY_COMPARE_WITH_TIMEOUT(link.record.FullScaleText, vevedo::link::FormatReading(50), kWait);
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("SerialNumberLabel"), std::string("1234"),
                            kWait);

  // Half a reply on the old line, then the switch.
  const std::vector<std::uint8_t> frame = vevedo::link::BuildFrame("IdsnOLD-HALF");
  const std::vector<std::uint8_t> half(frame.begin(), frame.begin() + 6);
  QVERIFY(Pty(1).Write(half));
  QTRY_COMPARE_WITH_TIMEOUT(link.receiveBuffer, half, kWait);
  Switch(2);
  QVERIFY(boxes_.shown.empty());
  QCOMPARE(link.receiveBuffer, half);
  QCOMPARE(link.receiveLast(), 5);
  QCOMPARE(link.record.FullScaleText, vevedo::link::FormatReading(50));

  // The leftover joins the first reply on the new line; the joined frame fails its check and is
  // dropped without a word. The next reply is taken.
  Pty(2).WriteFrame("Idsn5678");
  QTRY_VERIFY_WITH_TIMEOUT(link.receiveBuffer.empty(), kWait);
  QCOMPARE(Main()->Core().form.Text("SerialNumberLabel"), std::string("1234"));
  Pty(2).WriteFrame("Idsn9999");
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("SerialNumberLabel"), std::string("9999"),
                            kWait);
  QCOMPARE(link.record.FullScaleText, vevedo::link::FormatReading(50));
  QVERIFY(boxes_.shown.empty());
}

void PortMenuTest::previousPortGoneTooStillTellsTheOperator() {
  ports_->Missing(12);
  QVERIFY(LoadOn(1) != nullptr);
  // Port 1 stays open on its device while its name stops leading anywhere.
  ports_->Missing(1);
  Switch(12);
  QCOMPARE(boxes_.shown.size(), std::size_t{1});
  QCOMPARE(boxes_.shown[0].text, std::string("Port12 not active"));
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(1));
  // Nowhere to send: queued frames are dropped, nothing reaches the old line.
  Main()->Core().link.SendPacket("Gasi5");
  QTRY_VERIFY_WITH_TIMEOUT(Main()->Core().link.commQueue.empty(), kWait);
  QCOMPARE(Received(Pty(1)), Texts{"?Sync"});

  // The operator can still reach a working port.
  Switch(2);
  QCOMPARE(boxes_.shown.size(), std::size_t{1});
  Main()->Core().link.SendPacket("Gasi6");
  QVERIFY(Pty(2).WaitForFrame("Gasi6", kWait));
}

void PortMenuTest::workingPortIsReachableAfterFailedStart() {
  // The port tried in the dialog is gone by the time OK is pressed.
  app_->Startup();
  vevedo::ui::StartupDialogWidget* dialog = app_->Dialog();
  QVERIFY(dialog != nullptr);
  QVERIFY(PickEntry(qobject_cast<QComboBox*>(dialog->Binder().Widget("CommPortCbox")), 2));
  ptys_.erase(3);
  ports_->Missing(3);
  QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Binder().Widget("OkCommand")),
                    Qt::LeftButton);
  QVERIFY(Main() != nullptr);
  QVERIFY(boxes_.shown.empty());

  Switch(16);
  QVERIFY(boxes_.shown.empty());
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(16));
  Main()->Binder().Action("ReadMeterParameters")->trigger();
  QVERIFY(Pty(16).WaitForFrame("?Sync", kWait));
  Pty(16).WriteFrame("Vers07.01");
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("FirmwareLabel"), std::string("07.01"), kWait);
}

void PortMenuTest::failedSwitchReturnsToThePortInUseAfterAFreshDialog() {
  ports_->Missing(12);
  QVERIFY(LoadOn(3) != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(app_->Dialog() == nullptr, kWait);
  // A fresh dialog tries another port; its OK leaves the open main window on port 3.
  app_->Startup();
  vevedo::ui::StartupDialogWidget* dialog = app_->Dialog();
  QVERIFY(dialog != nullptr);
  QVERIFY(PickEntry(qobject_cast<QComboBox*>(dialog->Binder().Widget("CommPortCbox")), 1));
  QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Binder().Widget("OkCommand")),
                    Qt::LeftButton);
  QCOMPARE(app_->Selection().portSelection, std::optional<int>(2));

  // The failed switch goes back to the port the link was on, not to the one merely tried.
  Switch(12);
  QCOMPARE(boxes_.shown.size(), std::size_t{1});
  QCOMPARE(boxes_.shown[0].text, std::string("Port12 not active"));
  Main()->Core().link.SendPacket("Gasi7");
  QVERIFY(Pty(3).WaitForFrame("Gasi7", kWait));
  QVERIFY(Free(2));
  QCOMPARE(Received(Pty(2)), Texts{});
}

QTEST_MAIN(PortMenuTest)
#include "port_menu_test.moc"
