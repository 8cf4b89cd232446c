// The whole program against the real simulator, driven as the operator drives it: the frame's
// "Startup", "Comm Port 1" picked in the dialog, OK, and the instrument on the screen.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>

#include "sim/instrument_model.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::testing::kWait;
using vevedo::testing::LabelText;
using vevedo::testing::OkButton;
using vevedo::testing::PickEntry;
using vevedo::testing::PortBox;
using vevedo::testing::SimProcess;
using vevedo::ui::MainWindowWidget;

namespace {

// The value a readout shows first, as a number; NaN when it shows nothing readable.
double ShownValue(const vevedo::ui::ReadoutWidget* readout, QChar decimalMark) {
  if (readout == nullptr || readout->Items().empty()) return std::nan("");
  QString text = readout->Items().front().text;
  text.replace(decimalMark, QChar('.'));
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : std::nan("");
}

}  // namespace

class ProgramE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void instrumentAppearsAfterStartupAndOk_data();
  void instrumentAppearsAfterStartupAndOk();
};

void ProgramE2eTest::instrumentAppearsAfterStartupAndOk_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("serial");
  QTest::addColumn<double>("lowest");  // the flow the instrument holds, give or take
  QTest::addColumn<double>("highest");
  // A controller holds its set point of 25; a meter's flow wanders around 40.
  QTest::newRow("controller") << "controller"
                              << "E2E-CONTROLLER-1" << 24.0 << 27.0;
  QTest::newRow("meter") << "meter"
                         << "E2E-METER-2" << 36.0 << 45.0;
}

void ProgramE2eTest::instrumentAppearsAfterStartupAndOk() {
  QFETCH(QString, kind);
  QFETCH(QString, serial);
  QFETCH(double, lowest);
  QFETCH(double, highest);
  vevedo::testing::ApplicationRig rig;
  SimProcess sim(rig.folder, 1, {"--kind", kind, "--serial", serial});
  QVERIFY(sim.Started());

  vevedo::ui::Application& app = rig.app;
  app.show();
  QCOMPARE(app.windowTitle(), QString("Zirirav Instruments, Inc. \"Precision in every molecule\""));
  QAction* startup = app.findChild<QAction*>("StartupMenu");
  QVERIFY(startup != nullptr);
  QCOMPARE(startup->text(), QString("Startup"));
  QVERIFY(app.menuBar()->actions().contains(startup));
  startup->trigger();

  vevedo::ui::StartupDialogWidget* dialog = app.Dialog();
  QVERIFY(dialog != nullptr);
  QComboBox* portBox = PortBox(dialog);
  QVERIFY(portBox != nullptr);
  QCOMPARE(portBox->itemText(0), QString("Comm Port 1"));
  QVERIFY(PickEntry(portBox, 0));
  QPushButton* ok = OkButton(dialog);
  QVERIFY(ok != nullptr);
  QVERIFY(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);

  MainWindowWidget* main = app.MainWindow();
  QVERIFY(main != nullptr);
  QVERIFY(main->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(LabelText(main, "SerialNumberLabel"), serial, kWait);
  QTRY_COMPARE_WITH_TIMEOUT(
      LabelText(main, "FirmwareLabel"),
      QString::fromLatin1(vevedo::sim::InstrumentModel::kFirmwareVersion.data(),
                          vevedo::sim::InstrumentModel::kFirmwareVersion.size()),
      kWait);

  const QChar mark(main->Core().link.DecimalSeparator());
  vevedo::ui::ReadoutWidget* massFlow = main->Binder().Readout("MassFlowScr");
  QTRY_VERIFY_WITH_TIMEOUT(!std::isnan(ShownValue(massFlow, mark)), kWait);
  const double shown = ShownValue(massFlow, mark);
  QVERIFY2(shown >= lowest && shown <= highest, qPrintable(QString::number(shown)));
  // Under the value: the units the instrument uses and the gas it reported.
  QTRY_COMPARE_WITH_TIMEOUT(massFlow->Items().back().text, QString("Nitrogen"), kWait);
  QCOMPARE(massFlow->accessibleDescription().isEmpty(), false);

  // Both kinds share the frame's caption; the set point and valve readouts are a controller's.
  QCOMPARE(qobject_cast<QGroupBox*>(main->Binder().Widget("UserFrame"))->title(),
           QString("Mass Flow Meter"));
  QCOMPARE(main->Binder().Widget("SetpointScr")->isVisible(), kind == "controller");
  QVERIFY(rig.boxes.shown.empty());
  QVERIFY(rig.launcher.started.empty());
}

QTEST_MAIN(ProgramE2eTest)
#include "program_e2e_test.moc"
