// The main window as assistive technology and the keyboard meet it, in both layouts: every
// control named by its own caption (read through Qt's accessibility interface), the readouts
// described by the lines they show, and Tab walking the window row by row. The window runs on real
// widgets over a pseudo-terminal that plays the instrument.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <string>

#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::testing::kWait;
using vevedo::testing::TestPty;

namespace {

constexpr int kPort = 6;

// The main window on a pseudo-terminal, told the readings and settings its readouts show and the
// kind of instrument it talks to.
struct Rig : vevedo::testing::MainWindowRig {
  explicit Rig(const QString& kind) : pty(folder, kPort) {
    Load(kPort);
    for (const char* reply :
         {"Unti1", "Gasi1", "Sini1", "Vlvi1", "Sinv25", "Fscl100", "Flow42.5"}) {
      pty.WriteFrame(reply);
    }
    const bool meter = kind == "meter";
    pty.WriteFrame(meter ? "Type1" : "Type0");
    kindShown = QTest::qWaitFor(
        [this, meter] {
          return window->Core().link.record.IsMeter == meter &&
                 Widget("SetPBox")->isHidden() == meter && !Description("MassFlowScr").isEmpty();
        },
        kWait);
  }

  TestPty pty;
  bool kindShown = false;
};

// The control that has the keyboard focus: a drop-down box rather than its edit field.
QString FocusedControl() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return {};
  if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget())) return combo->objectName();
  return focus->objectName();
}

void AddKindColumn() { QTest::addColumn<QString>("kind"); }

// Whether assistive technology hears the label as the control's label.
bool LabelledBy(QWidget* control, QLabel* label) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  if (accessible == nullptr) return false;
  const auto relations = accessible->relations(QAccessible::Label);
  return std::any_of(relations.begin(), relations.end(),
                     [label](const auto& relation) { return relation.first->object() == label; });
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAreNamedByTheirCaptions_data();
  void controlsAreNamedByTheirCaptions();
  void tabFollowsTheLayoutRowByRow_data();
  void tabFollowsTheLayoutRowByRow();
  void startupPortListIsNamedByItsCaption();
};

void AccessibilityTest::controlsAreNamedByTheirCaptions_data() {
  AddKindColumn();
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("caption");      // the label as it stands on screen
  QTest::addColumn<QString>("description");  // a readout's lines; empty for the other controls
  struct Row {
    const char* control;
    const char* name;
    const char* label;
    const char* caption;
    const char* description;
    bool controllerOnly;
  };
  const Row rows[] = {
      {"CBoxGasNames", "Change Gas", "GasChangeLbl", "Change Gas (Vodadir", "", false},
      {"CBoxUnitNames", "Change Units", "UnitsChangeLbl", "Change Units", "", false},
      {"CBoxOutputNames", "Change Output Signal", "OutPutChangeLbl", "Change Output Signal", "",
       false},
      {"FullScaleBox", "Change Full Scale", "FullScaleChangeLbl", "Change Full Scale", "", false},
      {"ChangePasswordBox", "Change Password", "PasswordChangeLbl", "Change Password ", "", false},
      {"CBoxValveNames", "Change Valve Operation", "ValveOperationLbl", "Change Valve Operation",
       "", true},
      {"CBoxSetpointNames", "Change Set Point Source", "SetPointChangeSourceLbl",
       "Change Set Point Source", "", true},
      {"SetPBox", "Change Set Point Value", "SetPointValueChangeLbl", "Change Set Point Value", "",
       true},
      {"PasswordBox", "Password", "PassWordLbl", "Password", "", false},
      {"MassFlowScr", "Mass Flow", "MassFlowLbl", "Mass Flow", "42.50 scc/s \nAir", false},
      {"SetpointScr", "Set Point", "SetPointLbl", "Set Point", "25.00 scc/s \nDuvoro Module/RS-232",
       true},
      {"ValveScr", "Valve State", "ValveStateLbl", "Valve State", "Automatic", true},
      {"FullScaleScr", "Full Scale", "FullScaleLbl", "Full Scale", "100.0 scc/s \nAir", false},
  };
  for (const char* kind : {"controller", "meter"}) {
    for (const Row& row : rows) {
      if (row.controllerOnly && QString(kind) == "meter") continue;
      QTest::addRow("%s %s", kind, row.control)
          << kind << row.control << row.name << row.label << row.caption << row.description;
    }
  }
}

void AccessibilityTest::controlsAreNamedByTheirCaptions() {
  QFETCH(QString, kind);
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QString, label);
  QFETCH(QString, caption);
  QFETCH(QString, description);
  Rig rig(kind);
  QVERIFY(rig.kindShown);
  QWidget* widget = rig.Widget(control.toStdString());
  QVERIFY(widget != nullptr);
  QVERIFY(widget->isVisible());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible != nullptr);
  QCOMPARE(widget->accessibleName(), name);
  // Qt on Linux reports a drop-down box's current entry as its name and leaves the caption to the
  // relation with its label (below); every other control reports the name itself.
  if (qobject_cast<QComboBox*>(widget) == nullptr) {
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }
  if (!description.isEmpty()) {
    QTRY_COMPARE_WITH_TIMEOUT(accessible->text(QAccessible::Description), description, kWait);
  }

  // The caption on screen is the design's, and the label is the control's label.
  auto* labelWidget = qobject_cast<QLabel*>(rig.Widget(label.toStdString()));
  QVERIFY(labelWidget != nullptr);
  QCOMPARE(labelWidget->text(), caption);
  QVERIFY(labelWidget->isVisible());
  QCOMPARE(labelWidget->buddy(), widget);
  QVERIFY(LabelledBy(widget, labelWidget));
}

void AccessibilityTest::tabFollowsTheLayoutRowByRow_data() {
  AddKindColumn();
  QTest::addColumn<QStringList>("order");
  // The password box stands above the first row of the change frame in both layouts.
  QTest::newRow("controller") << "controller"
                              << QStringList{
                                     "PasswordBox",  "SetPBox",         "CBoxValveNames",
                                     "CBoxGasNames", "CBoxUnitNames",   "CBoxSetpointNames",
                                     "FullScaleBox", "CBoxOutputNames", "ChangePasswordBox"};
  QTest::newRow("meter") << "meter"
                         << QStringList{"PasswordBox",     "CBoxUnitNames", "CBoxGasNames",
                                        "CBoxOutputNames", "FullScaleBox",  "ChangePasswordBox"};
}

void AccessibilityTest::tabFollowsTheLayoutRowByRow() {
  QFETCH(QString, kind);
  QFETCH(QStringList, order);
  Rig rig(kind);
  QVERIFY(rig.kindShown);
  QVERIFY(rig.Activate());
  rig.TypePassword("4817");
  QVERIFY(rig.Unlocked());
  rig.Edit("PasswordBox")->setFocus();
  QTRY_COMPARE_WITH_TIMEOUT(FocusedControl(), order.first(), kWait);
  // Once round the window and back to the start with Tab, then back again with Shift+Tab.
  for (qsizetype step = 1; step <= order.size(); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(FocusedControl(), order.at(step % order.size()), kWait);
  }
  for (qsizetype step = order.size() - 1; step >= 0; --step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(FocusedControl(), order.at(step), kWait);
  }
}

void AccessibilityTest::startupPortListIsNamedByItsCaption() {
  vevedo::testing::ApplicationRig rig;
  vevedo::ui::StartupDialogWidget* dialog = rig.OpenStartup();
  QVERIFY(dialog != nullptr);
  QComboBox* ports = vevedo::testing::PortBox(dialog);
  auto* caption = qobject_cast<QLabel*>(dialog->Binder().Widget("SelectPortLbl"));
  QVERIFY(ports != nullptr && caption != nullptr);
  QCOMPARE(ports->accessibleName(), QString("Select Serial Port Channel"));
  QCOMPARE(caption->text(), QString("Select Serial Port Channel"));
  QVERIFY(LabelledBy(ports, caption));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
