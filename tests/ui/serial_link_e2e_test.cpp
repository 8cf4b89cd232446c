// The program's link end to end: the main window's link core on the real QSerialPort, against the
// real simulator on a pseudo-terminal. Configuration query, changes, the flow stream, a line full
// of faults, and an instrument that goes away.

#include <sys/resource.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_serial_port.h"
#include "protocol/format_reading.h"
#include "protocol/reply.h"
#include "sim/instrument_model.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"

using vevedo::sim::InstrumentModel;
using vevedo::testing::Items;
using vevedo::testing::kWait;
using vevedo::testing::MainWindowRig;
using vevedo::testing::PickEntry;
using vevedo::testing::SimProcess;
using vevedo::ui::MainWindowWidget;

namespace {

// The simulator's own gas table, in the order of its list positions.
const QStringList kSimGases = vevedo::testing::ToQStringList(InstrumentModel::GasNames());
const QString kSerialPlaceholder = "0000000000000000";
const QString kFirmwarePlaceholder = "00.00";
const QString kFirmware = QString::fromLatin1(InstrumentModel::kFirmwareVersion.data(),
                                              InstrumentModel::kFirmwareVersion.size());

// Samples the window every few milliseconds until `done` holds or the time runs out.
bool Watch(int milliseconds, const std::function<void()>& sample,
           const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    sample();
    if (done()) return true;
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(10);
  }
}

// Processor time (user and system) this process has used so far, in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

class SerialLinkE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void syncQueryFillsTheRecord_data();
  void syncQueryFillsTheRecord();
  void changeCommandChangesTheInstrument_data();
  void changeCommandChangesTheInstrument();
  void closedValveBringsTheFlowDown();
  void operatorUnlocksAndPicksAGas();
  void flowRepliesKeepArriving();
  void damagedFramesAreDroppedAndGoodOnesStillAct();
  void vanishedInstrumentLeavesProgramIdleAndRecoverable_data();
  void vanishedInstrumentLeavesProgramIdleAndRecoverable();

 private:
  // The main window started on `port`, as OK of the start-up dialog starts it.
  MainWindowWidget* Start(int port);
  MainWindowWidget* Main() { return rig_->window.get(); }
  QString Text(const char* control) const {
    return QString::fromStdString(rig_->window->Core().form.Text(control));
  }
  vevedo::link::InstrumentRecord& Record() { return rig_->window->Core().link.record; }
  QString Reading(double value) const {
    return QString::fromStdString(
        vevedo::protocol::FormatReading(value, rig_->window->Core().link.DecimalSeparator()));
  }
  // The record's flow as a number; NaN when there is none.
  double Flow() const;
  bool SyncDone(const std::string& password) { return Record().InstrumentPassword == password; }

  std::unique_ptr<MainWindowRig> rig_;
};

void SerialLinkE2eTest::init() { rig_ = std::make_unique<MainWindowRig>(); }

void SerialLinkE2eTest::cleanup() { rig_.reset(); }

MainWindowWidget* SerialLinkE2eTest::Start(int port) {
  rig_->Load(port);
  return rig_->port.IsOpen() ? rig_->window.get() : nullptr;
}

double SerialLinkE2eTest::Flow() const {
  QString text = QString::fromStdString(rig_->window->Core().link.record.FlowText);
  if (text.isEmpty()) return std::nan("");
  text.replace(QChar(rig_->window->Core().link.DecimalSeparator()), QChar('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : std::nan("");
}

void SerialLinkE2eTest::syncQueryFillsTheRecord_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("serial");
  QTest::addColumn<int>("windowWidth");
  QTest::newRow("controller") << "controller"
                              << "2468"
                              << "VEV-CTRL-0042" << 11760;
  QTest::newRow("meter") << "meter"
                         << "13579"
                         << "M1" << 10200;
}

void SerialLinkE2eTest::syncQueryFillsTheRecord() {
  QFETCH(QString, kind);
  QFETCH(QString, password);
  QFETCH(QString, serial);
  QFETCH(int, windowWidth);
  SimProcess sim(rig_->folder, 1, {"--kind", kind, "--password", password, "--serial", serial});
  QVERIFY(sim.Started());
  QVERIFY(Start(1) != nullptr);
  // The pump's first tick after "Type" lays the window out once more, which puts the template's
  // caption back into MaxFSLbl; on a busy machine that tick can come after "Fsmx". So what the
  // reply itself shows is taken as the reply is handled.
  auto maxFullScaleCaption = std::make_shared<QString>();
  vevedo::link::DeviceLink& link = Main()->Core().link;
  link.onReply = [this, maxFullScaleCaption,
                  previous = link.onReply](const vevedo::protocol::Reply& reply) {
    if (reply.name == "Fsmx") *maxFullScaleCaption = Text("MaxFSLbl");
    if (previous) previous(reply);
  };

  // "Xwrd" ends the configuration.
  QTRY_VERIFY_WITH_TIMEOUT(SyncDone(password.toStdString()), kWait);
  const bool meter = kind == "meter";
  QCOMPARE(Text("SerialNumberLabel"), serial);
  QCOMPARE(Text("FirmwareLabel"), kFirmware);
  QCOMPARE(Items(qobject_cast<QComboBox*>(Main()->Binder().Widget("CBoxGasNames"))), kSimGases);
  QCOMPARE(Record().GasIndex, 1);
  QCOMPARE(Record().InstrumentGasIndex, 1);
  QCOMPARE(Text("CBoxGasNames"), QString("Nitrogen"));
  QCOMPARE(Record().UnitIndex, 1);
  QCOMPARE(Text("CBoxUnitNames"), QString("scc/s"));
  QCOMPARE(Record().OutputIndex, 1);
  QCOMPARE(Text("CBoxOutputNames"), QString("0-5VDC/4-20mA"));
  QCOMPARE(QString::fromStdString(Record().FullScaleText),
           Reading(InstrumentModel::kDefaultFullScale));
  QCOMPARE(Text("FullScaleBox"), Reading(InstrumentModel::kDefaultFullScale));
  const QString maxFullScale =
      "Max Full Scale " + Reading(InstrumentModel::kMaxFullScale) + " scc/s";
  QCOMPARE(*maxFullScaleCaption, maxFullScale);
  QCOMPARE(Record().SetpointSourceIndex, 1);
  QCOMPARE(QString::fromStdString(Record().SetpointText),
           Reading(InstrumentModel::kDefaultSetpoint));
  QCOMPARE(Record().valveIndex, 1);
  QCOMPARE(Record().IsMeter, meter);
  // The kind switches the layout; the pump lays it out once more on its next tick.
  QCOMPARE(Main()->Core().form.Get("MeterDuderaMain").rect.width, windowWidth);
  QTRY_VERIFY_WITH_TIMEOUT(!Record().RelayoutPending, kWait);
  QVERIFY2(Text("MaxFSLbl") == maxFullScale || Text("MaxFSLbl") == "Max Full Scale",
           qPrintable(Text("MaxFSLbl")));
  QCOMPARE(Main()->Binder().Widget("SetpointScr")->isVisible(), !meter);
  QCOMPARE(Main()->Binder().Action("ZeroMeter")->text(),
           meter ? QString("Zero Flow Meter") : QString("Zero Flow Controller"));
  // The readouts name what the instrument reported.
  vevedo::ui::ReadoutWidget* fullScale = Main()->Binder().Readout("FullScaleScr");
  QVERIFY(!fullScale->Items().empty());
  QCOMPARE(fullScale->Items().front().text, Reading(InstrumentModel::kDefaultFullScale));
  QCOMPARE(fullScale->Items().back().text, QString("Nitrogen"));
  // The instrument's password is not the one entered: the change controls stay locked.
  QVERIFY(!Main()->Binder().Widget("CBoxGasNames")->isEnabled());
  QVERIFY(rig_->boxes.shown.empty());
}

void SerialLinkE2eTest::changeCommandChangesTheInstrument_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("control");
  QTest::addColumn<double>("number");  // the control shows this reading when not NaN
  QTest::addColumn<QString>("text");   // otherwise this text
  const double none = std::nan("");
  QTest::newRow("full scale") << "Fscl20"
                              << "FullScaleBox" << 20.0 << "";
  // The instrument cuts its set point (25) down to the new range and says so.
  QTest::newRow("full scale below set point") << "Fscl20"
                                              << "SetPBox" << 20.0 << "";
  QTest::newRow("set point") << "Sinv12.5"
                             << "SetPBox" << 12.5 << "";
  QTest::newRow("gas") << "Gasi2"
                       << "CBoxGasNames" << none << "Helium";
  QTest::newRow("unit") << "Unti17"
                        << "CBoxUnitNames" << none << "sl/m";
  QTest::newRow("output") << "Outi3"
                          << "CBoxOutputNames" << none << "1-5VDC/4-20mA";
  QTest::newRow("valve") << "Vlvi2"
                         << "CBoxValveNames" << none << "Closed";
  QTest::newRow("set point source") << "Sini4"
                                    << "CBoxSetpointNames" << none << "1-5VDC";
}

void SerialLinkE2eTest::changeCommandChangesTheInstrument() {
  QFETCH(QString, command);
  QFETCH(QString, control);
  QFETCH(double, number);
  QFETCH(QString, text);
  SimProcess sim(rig_->folder, 2);
  QVERIFY(sim.Started());
  QVERIFY(Start(2) != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(SyncDone("1234"), kWait);
  const QString expected = std::isnan(number) ? text : Reading(number);
  QVERIFY(Text(control.toLatin1().constData()) != expected);

  Main()->Core().link.SendPacket(command.toStdString());
  QTRY_COMPARE_WITH_TIMEOUT(Text(control.toLatin1().constData()), expected, kWait);

  // A fresh configuration query reports the instrument's new state.
  Main()->Core().link.SendPacket("?Sync");
  Record().InstrumentPassword.clear();
  QTRY_VERIFY_WITH_TIMEOUT(SyncDone("1234"), kWait);
  QCOMPARE(Text(control.toLatin1().constData()), expected);
  QVERIFY(rig_->boxes.shown.empty());
}

void SerialLinkE2eTest::closedValveBringsTheFlowDown() {
  SimProcess sim(rig_->folder, 3);
  QVERIFY(sim.Started());
  QVERIFY(Start(3) != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(Flow() > 20, kWait);
  Main()->Core().link.SendPacket("Vlvi2");
  QTRY_COMPARE_WITH_TIMEOUT(Record().valveIndex, 2, kWait);
  // Only the zero offset is left once the valve has closed.
  QTRY_VERIFY_WITH_TIMEOUT(Flow() < 1, kWait);
  vevedo::ui::ReadoutWidget* valve = Main()->Binder().Readout("ValveScr");
  QVERIFY(!valve->Items().empty());
  QCOMPARE(valve->Items().front().text, QString("Closed"));
}

void SerialLinkE2eTest::operatorUnlocksAndPicksAGas() {
  SimProcess sim(rig_->folder, 4, {"--password", "8642"});
  QVERIFY(sim.Started());
  QVERIFY(Start(4) != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(SyncDone("8642"), kWait);

  auto* password = qobject_cast<QLineEdit*>(Main()->Binder().Widget("PasswordBox"));
  QTest::keyClicks(password, "8642");
  QTest::keyClick(password, Qt::Key_Return);
  QCOMPARE(password->text(), QString());
  auto* gases = qobject_cast<QComboBox*>(Main()->Binder().Widget("CBoxGasNames"));
  QVERIFY(gases->isEnabled());
  QCOMPARE(gases->palette().color(QPalette::Base), QColor(255, 255, 255));

  QVERIFY(PickEntry(gases, 2));
  QTRY_COMPARE_WITH_TIMEOUT(Record().InstrumentGasIndex, 3, kWait);
  QCOMPARE(Record().GasIndex, 3);
  QCOMPARE(gases->currentText(), QString("Hydrogen"));
  QCOMPARE(Main()->Binder().Readout("FullScaleScr")->Items().back().text, QString("Hydrogen"));
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Binder().Readout("MassFlowScr")->Items().back().text,
                            QString("Hydrogen"), kWait);
  QVERIFY(rig_->boxes.shown.empty());
}

void SerialLinkE2eTest::flowRepliesKeepArriving() {
  SimProcess sim(rig_->folder, 5, {"--flow-rate", "20"});
  QVERIFY(sim.Started());
  QVERIFY(Start(5) != nullptr);
  QSet<QString> flows;
  QSet<QString> running;
  QStringList outOfBand;
  const bool enough = Watch(
      kWait,
      [&] {
        if (Record().FlowText.empty()) return;
        flows.insert(QString::fromStdString(Record().FlowText));
        running.insert(Text("RunningLabel"));
        // The controller holds its set point of 25 with a small offset and noise.
        if (!(Flow() > 24 && Flow() < 27)) outOfBand << QString::fromStdString(Record().FlowText);
      },
      [&] {
        return flows.size() >= 5 && running.contains("/") && running.contains("-") &&
               running.contains("\\");
      });
  QVERIFY2(enough, qPrintable(QString("%1 flows, labels %2")
                                  .arg(flows.size())
                                  .arg(QStringList(running.values()).join(' '))));
  QVERIFY2(outOfBand.isEmpty(), qPrintable(outOfBand.join(' ')));
  vevedo::ui::ReadoutWidget* massFlow = Main()->Binder().Readout("MassFlowScr");
  QVERIFY(!massFlow->Items().empty());
  QVERIFY(flows.contains(massFlow->Items().front().text));
}

void SerialLinkE2eTest::damagedFramesAreDroppedAndGoodOnesStillAct() {
  const QString serial = "FAULTY-LINE-77";
  SimProcess sim(rig_->folder, 6,
                 {"--corrupt", "0.3", "--garbage", "0.2", "--chunk", "--seed", "7", "--serial",
                  serial, "--password", "5555", "--flow-rate", "20"});
  QVERIFY(sim.Started());
  QVERIFY(Start(6) != nullptr);

  const QStringList defaultGases =
      Items(qobject_cast<QComboBox*>(Main()->Binder().Widget("CBoxGasNames")));
  QCOMPARE(defaultGases.size(), 10);
  QSet<QString> flows;
  QStringList wrong;
  QElapsedTimer sinceQuery;
  sinceQuery.start();
  const bool done = Watch(
      3 * kWait,
      [&] {
        // Every value shown is either the placeholder or what the instrument really sent.
        const QString shownSerial = Text("SerialNumberLabel");
        if (shownSerial != kSerialPlaceholder && shownSerial != serial) wrong << shownSerial;
        const QString firmware = Text("FirmwareLabel");
        if (firmware != kFirmwarePlaceholder && firmware != kFirmware) wrong << firmware;
        const std::string& password = Record().InstrumentPassword;
        if (password != "7142" && password != "5555") wrong << QString::fromStdString(password);
        const QStringList gases =
            Items(qobject_cast<QComboBox*>(Main()->Binder().Widget("CBoxGasNames")));
        if (gases != defaultGases && gases != kSimGases.mid(0, gases.size())) {
          wrong << gases.join(',');
        }
        if (!Record().FlowText.empty()) {
          flows.insert(QString::fromStdString(Record().FlowText));
          if (!(Flow() > 24 && Flow() < 27)) wrong << QString::fromStdString(Record().FlowText);
        }
        // Some of each configuration is lost on this line: ask again now and then.
        if (sinceQuery.elapsed() > 700) {
          Main()->Core().link.ReadMeterParameters();
          sinceQuery.restart();
        }
      },
      [&] {
        const QStringList gases =
            Items(qobject_cast<QComboBox*>(Main()->Binder().Widget("CBoxGasNames")));
        return Text("SerialNumberLabel") == serial && Text("FirmwareLabel") == kFirmware &&
               SyncDone("5555") && gases != defaultGases && !gases.isEmpty() && flows.size() >= 10;
      });
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(" | ")));
  QVERIFY2(done, qPrintable(QString("serial %1, firmware %2, %3 flows")
                                .arg(Text("SerialNumberLabel"), Text("FirmwareLabel"))
                                .arg(flows.size())));
  QVERIFY(rig_->boxes.shown.empty());
}

void SerialLinkE2eTest::vanishedInstrumentLeavesProgramIdleAndRecoverable_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("kill");
  QTest::newRow("simulator killed") << QStringList{} << true;
  QTest::newRow("line hung up") << QStringList{"--hangup", "3"} << false;
}

void SerialLinkE2eTest::vanishedInstrumentLeavesProgramIdleAndRecoverable() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, kill);
  auto first = std::make_unique<SimProcess>(rig_->folder, 7, arguments);
  QVERIFY(first->Started());
  QVERIFY(Start(7) != nullptr);
  // The killed instrument goes when the test says. The other hangs up on its own clock, which on
  // a busy machine can run out before the whole configuration has arrived: a reading is enough
  // to show that the line worked.
  if (kill) QTRY_VERIFY_WITH_TIMEOUT(SyncDone("1234"), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(Flow()), kWait);
  if (kill) first->Kill();

  QTRY_VERIFY_WITH_TIMEOUT(!rig_->port.IsOpen(), kWait);
  QVERIFY(Main()->isVisible());
  QVERIFY(rig_->boxes.shown.empty());

  // A second of an idle program: no error storm from the dead line.
  const double before = CpuSeconds();
  QTest::qWait(1000);
  const double used = CpuSeconds() - before;
  QVERIFY2(used < 0.3, qPrintable(QString("%1 s of processor time").arg(used)));
  QVERIFY(!rig_->port.IsOpen());

  // Commands on the dead line are lost, not kept.
  Main()->Core().link.SendPacket("Gasi2");
  QTRY_VERIFY_WITH_TIMEOUT(Main()->Core().link.commQueue.empty(), kWait);

  // The operator moves to another instrument through the port menu.
  first.reset();
  SimProcess second(rig_->folder, 8, {"--serial", "SECOND-ONE", "--password", "9090"});
  QVERIFY(second.Started());
  Main()->Binder().Action("SerialPort8")->trigger();
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(rig_->selection.portSelection, std::optional<int>(8));
  QVERIFY(rig_->port.IsOpen());
  Main()->Binder().Action("ReadMeterParameters")->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(SyncDone("9090"), kWait);
  QCOMPARE(Text("SerialNumberLabel"), QString("SECOND-ONE"));
  const std::string last = Record().FlowText;
  QTRY_VERIFY_WITH_TIMEOUT(Record().FlowText != last, kWait);
}

QTEST_MAIN(SerialLinkE2eTest)
#include "serial_link_e2e_test.moc"
