// Parameter changes end to end: the main window on real widgets, its real serial port, and the
// real instrument simulator at the other end of a pseudo-terminal. The operator's side is typed
// and picked on the widgets; what the simulator does is seen only through its replies.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"

using namespace vevedo;
using platform::MsgAnswer;
using vevedo::testing::kWait;
using vevedo::testing::PickEntry;
using vevedo::testing::SimProcess;

namespace {

constexpr int kPort = 7;

// The simulator on port 7 and the main window talking to it.
struct Rig : vevedo::testing::MainWindowRig {
  explicit Rig(const QStringList& simArguments = {})
      : sim(folder, kPort, QStringList{"--seed", "7"} + simArguments) {
    Load(kPort);
    Activate();
  }
  // The configuration has arrived once the instrument's password has (it comes last).
  bool Configured() const { return window->Core().link.record.InstrumentPassword != "7142"; }

  SimProcess sim;
};

// The value on the first line of a value readout.
double ShownValue(const QString& description) { return description.section(' ', 0, 0).toDouble(); }

}  // namespace

class ParamsE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void gasPickedFromTheListReachesTheReadout();
  void passwordChangeClosesTheLockUntilTheNewOneIsTyped();
  void meterKindTurnsTheWindowIntoTheMeterLayout();
  void massFlowReadoutFollowsTheInstrument();
};

void ParamsE2eTest::gasPickedFromTheListReachesTheReadout() {
  Rig rig;
  QVERIFY(rig.sim.Started());
  QTRY_VERIFY_WITH_TIMEOUT(rig.Configured(), kWait);
  // The instrument's own gas table has replaced the default list.
  QComboBox* gases = rig.Combo("CBoxGasNames");
  QCOMPARE(gases->count(), 8);
  QCOMPARE(gases->itemText(0), QString("Nitrogen"));
  QCOMPARE(gases->currentText(), QString("Nitrogen"));
  QTRY_VERIFY_WITH_TIMEOUT(rig.Description("MassFlowScr").endsWith("\nNitrogen"), kWait);
  QCOMPARE(qobject_cast<QLabel*>(rig.Widget("FirmwareLabel"))->text(), QString("02.31"));
  QCOMPARE(qobject_cast<QLabel*>(rig.Widget("SerialNumberLabel"))->text(),
           QString("SIM0000012345678"));

  QVERIFY(!gases->isEnabled());
  rig.TypePassword("1234");
  QVERIFY(rig.Unlocked());
  QVERIFY(gases->isEnabled());

  QVERIFY(PickEntry(gases, 3));
  QCOMPARE(gases->currentText(), QString("Oxygen"));
  // The simulator switches and says so; the readouts name the gas it reports.
  QTRY_COMPARE_WITH_TIMEOUT(rig.window->Core().link.record.InstrumentGasIndex, 4, kWait);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Description("MassFlowScr").endsWith("\nOxygen"), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Description("FullScaleScr").endsWith("\nOxygen"), kWait);
  QCOMPARE(gases->currentText(), QString("Oxygen"));
  QVERIFY(rig.boxes.shown.empty());
}

void ParamsE2eTest::passwordChangeClosesTheLockUntilTheNewOneIsTyped() {
  Rig rig({"--password", "2468"});
  QVERIFY(rig.sim.Started());
  QTRY_VERIFY_WITH_TIMEOUT(rig.Configured(), kWait);
  rig.TypePassword("1234");
  QVERIFY(!rig.Unlocked());
  rig.TypePassword("2468");
  QVERIFY(rig.Unlocked());

  QLineEdit* change = rig.Edit("ChangePasswordBox");
  change->setFocus();
  change->selectAll();
  QTest::keyClicks(change, "1357");
  rig.boxes.Answer(MsgAnswer::Yes);
  QTest::keyClick(change, Qt::Key_Return);
  QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
  QCOMPARE(rig.boxes.shown[0].text, std::string("Confirm Password 1357"));
  QCOMPARE(change->text(), QString("****"));

  // The simulator takes the new password and reports it: the lock closes.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.Unlocked(), kWait);
  QCOMPARE(rig.window->Core().link.record.InstrumentPassword, std::string("1357"));
  QVERIFY(!rig.Combo("CBoxGasNames")->isEnabled());
  rig.TypePassword("2468");
  QVERIFY(!rig.Unlocked());
  rig.TypePassword("1357");
  QVERIFY(rig.Unlocked());
  QVERIFY(rig.Combo("CBoxGasNames")->isEnabled());
}

void ParamsE2eTest::meterKindTurnsTheWindowIntoTheMeterLayout() {
  Rig rig({"--kind", "meter"});
  QVERIFY(rig.sim.Started());
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  const double tpp = rig.window->Binder().TwipsPerPixel();
  QTRY_VERIFY_WITH_TIMEOUT(rig.window->Core().link.record.IsMeter, kWait);
  // The reply lays the window out at once, in the same event that stored the kind.
  QVERIFY(rig.Widget("SetPBox")->isHidden());
  QVERIFY(rig.Widget("ValveScr")->isHidden());
  QCOMPARE(rig.window->centralWidget()->size(), QSize(qRound(10200 / tpp), qRound(4560 / tpp)));
  QCOMPARE(rig.window->Binder().Action("ZeroMeter")->text(), QString("Zero Flow Meter"));
  // The pump's next tick runs it once more and clears the flag; the layout stands.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.window->Core().link.record.RelayoutPending, kWait);
  QVERIFY(rig.Widget("SetPBox")->isHidden());
  QCOMPARE(rig.window->centralWidget()->size(), QSize(qRound(10200 / tpp), qRound(4560 / tpp)));
  // The meter's readings arrive as usual.
  QTRY_VERIFY_WITH_TIMEOUT(ShownValue(rig.Description("MassFlowScr")) > 30, kWait);
}

void ParamsE2eTest::massFlowReadoutFollowsTheInstrument() {
  Rig rig;
  QVERIFY(rig.sim.Started());
  QVERIFY(rig.active);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Configured(), kWait);
  // The simulator starts at its set point of 25 with a zero offset of 0.5.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.window->Core().link.record.FlowText.empty(), kWait);
  QCOMPARE(rig.Description("MassFlowScr").section(' ', 0, 0),
           QString::fromStdString(rig.window->Core().link.record.FlowText));
  QTRY_VERIFY_WITH_TIMEOUT(qAbs(ShownValue(rig.Description("MassFlowScr")) - 25.5) < 1, kWait);
  // The readout takes the unit at its first reading after the unit reply, and the reading shown
  // may still be one from before it.
  QTRY_VERIFY_WITH_TIMEOUT(rig.Description("MassFlowScr").contains(" scc/s \n"), kWait);

  rig.TypePassword("1234");
  QVERIFY(rig.Unlocked());
  QLineEdit* setpoint = rig.Edit("SetPBox");
  setpoint->setFocus();
  setpoint->selectAll();
  QTest::keyClicks(setpoint, "60");
  QTest::keyClick(setpoint, Qt::Key_Return);
  // The simulator confirms the set point, and its flow climbs after it.
  QTRY_COMPARE_WITH_TIMEOUT(rig.window->Core().link.record.SetpointText, std::string("60.00"),
                            kWait);
  QTRY_VERIFY_WITH_TIMEOUT(qAbs(ShownValue(rig.Description("MassFlowScr")) - 60.5) < 1, kWait);
  QTRY_VERIFY_WITH_TIMEOUT(rig.Description("SetpointScr").startsWith("60.00 scc/s"), kWait);

  // Closing the valve brings the flow down to the zero offset.
  QVERIFY(PickEntry(rig.Combo("CBoxValveNames"), 1));
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("ValveScr"), QString("Closed"), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(ShownValue(rig.Description("MassFlowScr")) < 1, kWait);
}

QTEST_MAIN(ParamsE2eTest)
#include "params_e2e_test.moc"
