// The main window's start on real widgets, loaded the way the operator loads it: "Startup", a
// port picked in the dialog, OK. The far end is a bare pseudo-terminal that never answers, so
// what is checked is the window before any reply.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string_view>

#include "form/main_form_design.h"
#include "layout/layout_main_window.h"
#include "params/choice_lists.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_serial_port.h"
#include "protocol/frame_crc.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::form::Kind;
using vevedo::testing::ApplicationRig;
using vevedo::testing::Items;
using vevedo::testing::kWait;
using vevedo::testing::TestPty;
using vevedo::testing::ToQStringList;
using vevedo::ui::MainWindowWidget;

namespace {

// Port number shared by the pseudo-terminal made in init and the pick made in the dialog; the two
// must match for the window to reach the terminal.
constexpr int kPort = 3;

// Turns a reply text into the bytes a frame carries on the line, copying BuildFrame's vector into
// a QByteArray so that data rows can join several frames with plain concatenation.
QByteArray FrameBytes(const std::string& text) {
  const std::vector<std::uint8_t> frame = vevedo::protocol::BuildFrame(text);
  return QByteArray(reinterpret_cast<const char*>(frame.data()),
                    static_cast<qsizetype>(frame.size()));
}

}  // namespace

// Each test function gets a fresh application rig and pseudo-terminal from init and gives them up
// in cleanup, so no window, queue or received bytes carry over between tests.
class MainWindowStartTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void syncQueryReachesTheLineWithinTwoTicks();
  void transmitTimerRunsFromCreationAtThreeSeconds();
  void transmitTimerRunsAtOneTenthOfASecond();
  void comesUpInControllerLayout();
  void everyControlIsAWidgetWithItsName();
  void captionAndMenuCaptions();
  void switchedOffMenuEntriesAreHiddenAndDisabled();
  void readoutsAreEmptyBeforeAnyReply();
  void passwordBoxesShowTheirStartTexts();
  void changeControlsAreLockedAndPaleYellow();
  void choiceListsAreFilled();
  void unopenablePortStillBringsTheWindowUp();
  void inputWaitingBeforeTheStartIsDiscarded_data();
  void inputWaitingBeforeTheStartIsDiscarded();

 private:
  // "Startup", the port picked, OK: the main window as the operator gets it.
  MainWindowWidget* Load();
  // Looks controls up through the binder by model name; only valid after Load, since Main has no
  // window before the dialog's OK.
  QWidget* Widget(std::string_view name) { return Main()->Binder().Widget(name); }
  MainWindowWidget* Main() { return rig_->app.MainWindow(); }

  // Owns the application, its dialog and the window it brings up; the pseudo-terminal below is
  // created inside its folder.
  std::unique_ptr<ApplicationRig> rig_;
  // The silent far end; it records every byte the window writes in received.
  std::unique_ptr<TestPty> pty_;
};

// The rig comes first because the pseudo-terminal is created in the rig's folder.
void MainWindowStartTest::init() {
  rig_ = std::make_unique<ApplicationRig>();
  pty_ = std::make_unique<TestPty>(rig_->folder, kPort);
}

// Reverse of init: the pseudo-terminal goes before the rig whose folder it was made in.
void MainWindowStartTest::cleanup() {
  pty_.reset();
  rig_.reset();
}

// Returns null when the dialog offers no OK for the port, which each caller turns into a failed
// QVERIFY.
MainWindowWidget* MainWindowStartTest::Load() {
  QPushButton* ok = rig_->PickPort(kPort);
  if (ok == nullptr) return nullptr;
  QTest::mouseClick(ok, Qt::LeftButton);
  return Main();
}

void MainWindowStartTest::syncQueryReachesTheLineWithinTwoTicks() {
  QVERIFY(Load() != nullptr);
  // Counted in ticks of the transmit timer rather than in milliseconds, so that a busy machine
  // cannot fail it: after each tick (the window's own slot runs first) the queue is looked at.
  MainWindowWidget* main = Main();
  int ticks = 0;
  int sentAtTick = 0;
  // The lambda captures locals by reference, so it is disconnected before any check below can
  // return early and leave the timer calling into a finished frame.
  const QMetaObject::Connection watch =
      connect(&main->Timer2(), &QTimer::timeout, this, [&ticks, &sentAtTick, main] {
        ++ticks;
        // Records the first tick on which the queue is found empty, meaning the window's own slot
        // on that tick sent the queued frame.
        if (sentAtTick == 0 && main->Core().link.commQueue.empty()) sentAtTick = ticks;
      });
  const bool arrived = pty_->WaitForFrame("?Sync", kWait);
  disconnect(watch);
  QVERIFY(arrived);
  // A result of 0 means the queue never emptied while watched; above 2 means the send waited
  // longer than two ticks.
  QVERIFY2(sentAtTick >= 1 && sentAtTick <= 2, qPrintable(QString("tick %1").arg(sentAtTick)));
  const QByteArray expected("\x3F\x53\x79\x6E\x63\xA4\x85\x0D", 8);
  // Compares every byte received, not just the first frame, so any extra or altered byte on the
  // line fails here.
  QCOMPARE(pty_->received, expected);
  QVERIFY(Main()->Core().link.commQueue.empty());
}

void MainWindowStartTest::transmitTimerRunsFromCreationAtThreeSeconds() {
  vevedo::platform::QtSerialPort port;
  vevedo::ui::PortSelection selection;
  // Built directly, without the startup dialog and with a default selection, to see the timer as
  // construction leaves it: already running at 3000 ms, against the 100 ms checked after a real
  // start.
  MainWindowWidget window({port, rig_->boxes, rig_->launcher, rig_->screen}, selection);
  QVERIFY(window.Timer2().isActive());
  QCOMPARE(window.Timer2().interval(), 3000);
}

void MainWindowStartTest::transmitTimerRunsAtOneTenthOfASecond() {
  QVERIFY(Load() != nullptr);
  QVERIFY(Main()->Timer2().isActive());
  QCOMPARE(Main()->Timer2().interval(), 100);
  // Three commands leave one a tick, in order.
  Main()->Core().link.SendPacket("Gasi1");
  Main()->Core().link.SendPacket("Gasi2");
  Main()->Core().link.SendPacket("Gasi3");
  // Waiting for the last command is enough: the decoded list then shows "?Sync" first and the
  // three commands in the order queued.
  QVERIFY(pty_->WaitForFrame("Gasi3", kWait));
  QCOMPARE(vevedo::testing::DecodeFrames(pty_->received),
           (std::vector<std::string>{"?Sync", "Gasi1", "Gasi2", "Gasi3"}));
}

void MainWindowStartTest::comesUpInControllerLayout() {
  QVERIFY(Load() != nullptr);
  MainWindowWidget* main = Main();
  QVERIFY(main->isVisible());
  const vevedo::form::Rect window = main->Core().form.Get("MeterDuderaMain").rect;
  QCOMPARE(window.width, 11760);
  QCOMPARE(window.height, 6120);
  // The record is not marked as a meter, so the controller layout is expected, matched below by
  // the "Zero Flow Controller" caption.
  QVERIFY(!main->Core().link.record.IsMeter);

  // The model's window is the client area; the menu bar comes on top of it (15 twips a pixel).
  QCOMPARE(vevedo::platform::TwipsPerPixel(main), 15.0);
  // At 15 twips a pixel the model's 11760 by 6120 twips give 784 by 408 pixels for the client
  // area.
  QCOMPARE(main->centralWidget()->size(), QSize(784, 408));
  QCOMPARE(main->width(), 784);
  // Centred across the work area with a third of the free height above it.
  QCOMPARE(window.left, (15360 - 11760) / 2);
  QCOMPARE(window.top, (11520 - 6120) / 3);
  QCOMPARE(main->pos(), QPoint(120, 120));

  for (std::string_view name : vevedo::layout::kSetpointAndValveControls) {
    QVERIFY2(Widget(name) != nullptr && Widget(name)->isVisible(), std::string(name).c_str());
  }
  QCOMPARE(Main()->Binder().Action("ZeroMeter")->text(), QString("Zero Flow Controller"));
  // The activity counter label is not part of the window's face.
  QVERIFY(!Widget("CommCountLabel")->isVisible());
}

void MainWindowStartTest::everyControlIsAWidgetWithItsName() {
  QVERIFY(Load() != nullptr);
  MainWindowWidget* main = Main();
  QCOMPARE(main->objectName(), QString("MeterDuderaMain"));
  int widgets = 0;
  int menus = 0;
  // Walks the form model and checks each entry has a live Qt object of the same name that the
  // binder also hands out, so the two lookups cannot drift apart.
  for (const auto& control : main->Core().form.Controls()) {
    const QString name = QString::fromStdString(control->name);
    // The window entry is the main window itself, already checked by objectName; findChild
    // searches only children and would not find it.
    if (control->kind == Kind::Window) continue;
    if (control->kind == Kind::Menu) {
      QAction* action = main->findChild<QAction*>(name);
      QVERIFY2(action != nullptr, qPrintable(name));
      QCOMPARE(action, main->Binder().Action(control->name));
      ++menus;
      continue;
    }
    QWidget* widget = main->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget, main->Binder().Widget(control->name));
    // Rules out a widget that exists under the right name but sits outside this window.
    QVERIFY2(main->isAncestorOf(widget), qPrintable(name));
    ++widgets;
  }
  // Six entries on the bar, sixteen ports, two web links and three documents.
  QCOMPARE(menus, 6 + 16 + 2 + 3);
  // Only a lower bound on plain widgets, since the model's count of non-menu controls is not fixed
  // here.
  QVERIFY(widgets >= 40);

  // Kinds as the names say.
  QVERIFY(qobject_cast<QGroupBox*>(Widget("UserFrame")) != nullptr);
  QVERIFY(qobject_cast<QGroupBox*>(Widget("ChangeFrame")) != nullptr);
  QVERIFY(qobject_cast<QGroupBox*>(Widget("IdFrame")) != nullptr);
  QVERIFY(qobject_cast<QLineEdit*>(Widget("PasswordBox")) != nullptr);
  QVERIFY(qobject_cast<QComboBox*>(Widget("CBoxGasNames")) != nullptr);
  QVERIFY(qobject_cast<QLabel*>(Widget("SerialNumberLabel")) != nullptr);
  QVERIFY(qobject_cast<vevedo::ui::ReadoutWidget*>(Widget("MassFlowScr")) != nullptr);
  // Containment follows the frames.
  QVERIFY(Widget("IdFrame")->isAncestorOf(Widget("PasswordBox")));
  QVERIFY(Widget("UserFrame")->isAncestorOf(Widget("IdFrame")));
  QVERIFY(Widget("ChangeFrame")->isAncestorOf(Widget("SetPBox")));
}

void MainWindowStartTest::captionAndMenuCaptions() {
  QVERIFY(Load() != nullptr);
  MainWindowWidget* main = Main();
  QCOMPARE(main->windowTitle(), QString("Vevedo   Ver 1.06"));

  // The bar, left to right.
  QStringList bar;
  // Object names rather than captions, so the order check does not depend on caption text.
  for (QAction* action : main->menuBar()->actions()) bar << action->objectName();
  QCOMPARE(bar, (QStringList{"CommPortSelect", "ReadMeterParameters", "ZeroMeter", "Certs",
                             "WebLinks", "PDFInfo"}));

  struct Caption {
    const char* name;
    const char* text;
  };
  // Captions are compared exactly, trailing space included.
  for (const Caption& caption :
       {Caption{"CommPortSelect", "Comm Port "}, Caption{"ReadMeterParameters", "Read Parameters"},
        Caption{"WebLinks", "Web Links"}, Caption{"ZiriravHomePage", "Zirirav Home Page"},
        Caption{"VevedoPage", "Vevedo Page"}}) {
    QAction* action = main->Binder().Action(caption.name);
    QVERIFY2(action != nullptr, caption.name);
    QCOMPARE(action->text(), QString(caption.text));
  }

  QMenu* ports = main->Binder().Action("CommPortSelect")->menu();
  QVERIFY(ports != nullptr);
  const QList<QAction*> entries = ports->actions();
  QCOMPARE(entries.size(), 16);
  // Entries are 1-based in name and caption but read from the 0-based action list.
  for (int n = 1; n <= 16; ++n) {
    QAction* entry = entries[n - 1];
    QCOMPARE(entry->objectName(), QString("SerialPort%1").arg(n));
    QCOMPARE(entry->text(), QString("Comm Port %1").arg(n));
    QVERIFY(entry->isEnabled());
    QVERIFY(entry->isVisible());
    // Nothing marks the port in use.
    QVERIFY(!entry->isCheckable());
  }
}

void MainWindowStartTest::switchedOffMenuEntriesAreHiddenAndDisabled() {
  QVERIFY(Load() != nullptr);
  for (const char* name : {"ZeroMeter", "Certs", "PDFInfo"}) {
    QAction* action = Main()->Binder().Action(name);
    QVERIFY2(action != nullptr, name);
    QVERIFY2(!action->isVisible(), name);
    QVERIFY2(!action->isEnabled(), name);
    // Both the Qt action and the form model must agree that the entry is off.
    QVERIFY2(!Main()->Core().form.Get(name).visible, name);
    QVERIFY2(!Main()->Core().form.Get(name).enabled, name);
  }
  for (const char* name : {"CommPortSelect", "ReadMeterParameters", "WebLinks"}) {
    QVERIFY2(Main()->Binder().Action(name)->isVisible(), name);
    QVERIFY2(Main()->Binder().Action(name)->isEnabled(), name);
  }
}

void MainWindowStartTest::readoutsAreEmptyBeforeAnyReply() {
  QVERIFY(Load() != nullptr);
  // Waiting for "?Sync" puts the window past its start, so the readouts are checked in the state
  // the operator first sees.
  QVERIFY(pty_->WaitForFrame("?Sync", kWait));
  for (const char* name : {"MassFlowScr", "SetpointScr", "ValveScr", "FullScaleScr"}) {
    vevedo::ui::ReadoutWidget* readout = Main()->Binder().Readout(name);
    QVERIFY2(readout != nullptr, name);
    QVERIFY2(readout->isVisible(), name);
    QVERIFY2(readout->Items().empty(), name);
    // The core's picture for each readout must be empty as well, not only the widget's items.
    QVERIFY2(Main()->Core().Picture(name).empty(), name);
  }
  for (const char* name : {"RunningLabel", "CommCountLabel"}) {
    QCOMPARE(qobject_cast<QLabel*>(Widget(name))->text(), QString());
  }
  // The identity shows its placeholders until the instrument reports.
  QCOMPARE(qobject_cast<QLabel*>(Widget("SerialNumberLabel"))->text(), QString("0000000000000000"));
  QCOMPARE(qobject_cast<QLabel*>(Widget("FirmwareLabel"))->text(), QString("00.00"));
  QCOMPARE(qobject_cast<QLabel*>(Widget("LastCaliLbl"))->text(), QString("00/00/00"));
}

void MainWindowStartTest::passwordBoxesShowTheirStartTexts() {
  QVERIFY(Load() != nullptr);
  auto* password = qobject_cast<QLineEdit*>(Widget("PasswordBox"));
  QVERIFY(password != nullptr);
  QCOMPARE(password->text(), QString());
  QCOMPARE(Main()->Core().form.Text("PasswordBox"), std::string());
  QCOMPARE(password->font().pointSizeF(), 13.5);
  auto* change = qobject_cast<QLineEdit*>(Widget("ChangePasswordBox"));
  QVERIFY(change != nullptr);
  // Three separate values: the change box shows "****", the entered password held in params is
  // "####", and the record's instrument password starts as "7142".
  QCOMPARE(change->text(), QString("****"));
  QCOMPARE(Main()->Core().params.EnteredPassword, std::string("####"));
  QCOMPARE(Main()->Core().link.record.InstrumentPassword, std::string("7142"));
}

void MainWindowStartTest::changeControlsAreLockedAndPaleYellow() {
  QVERIFY(Load() != nullptr);
  const QColor paleYellow(255, 255, 192);
  for (const char* name :
       {"SetPBox", "FullScaleBox", "ChangePasswordBox", "CBoxUnitNames", "CBoxGasNames",
        "CBoxValveNames", "CBoxSetpointNames", "CBoxOutputNames"}) {
    QWidget* widget = Widget(name);
    QVERIFY2(widget != nullptr, name);
    QVERIFY2(!widget->isEnabled(), name);
    // Both the disabled and active roles carry the colour, so it holds while locked and after the
    // controls are later enabled.
    QCOMPARE(widget->palette().color(QPalette::Disabled, QPalette::Base), paleYellow);
    QCOMPARE(widget->palette().color(QPalette::Active, QPalette::Base), paleYellow);
    QVERIFY2(Main()->Core().form.Get(name).backColour == vevedo::form::kPaleYellow, name);
  }
  // The password box itself stays open for the operator.
  QVERIFY(Widget("PasswordBox")->isEnabled());
}

void MainWindowStartTest::choiceListsAreFilled() {
  QVERIFY(Load() != nullptr);
  namespace params = vevedo::params;
  struct List {
    const char* box;
    QStringList entries;
  };
  for (const List& list : {List{"CBoxGasNames", ToQStringList(params::kGasEntries)},
                           List{"CBoxUnitNames", ToQStringList(params::kUnitEntries)},
                           List{"CBoxOutputNames", ToQStringList(params::kOutputEntries)},
                           List{"CBoxSetpointNames", ToQStringList(params::kSetpointSourceEntries)},
                           List{"CBoxValveNames", ToQStringList(params::kValveEntries)}}) {
    auto* combo = qobject_cast<QComboBox*>(Widget(list.box));
    QVERIFY2(combo != nullptr, list.box);
    QCOMPARE(Items(combo), list.entries);
    // Nothing is chosen until the instrument reports.
    QCOMPARE(combo->currentText(), QString());
  }
}

void MainWindowStartTest::unopenablePortStillBringsTheWindowUp() {
  // The port tried in the dialog goes away before OK.
  QPushButton* ok = rig_->PickPort(kPort);
  QVERIFY(ok != nullptr);
  // Removing the pseudo-terminal and marking the port missing after the pick means the open at OK
  // fails while the dialog still believed the port was there.
  pty_.reset();
  rig_->folder.Missing(kPort);
  QTest::mouseClick(ok, Qt::LeftButton);

  MainWindowWidget* main = Main();
  QVERIFY(main != nullptr);
  // Exactly one queued frame: "?Sync" is queued even though the port did not open.
  QCOMPARE(main->Core().link.commQueue.size(), std::size_t{1});
  QCOMPARE(main->Core().link.commQueue.front(), vevedo::protocol::BuildFrame("?Sync"));
  QVERIFY(main->isVisible());
  // Checked both before and after the tick that drops the frame: a failed open brings up no
  // message box.
  QVERIFY(rig_->boxes.shown.empty());
  QCOMPARE(main->Timer2().interval(), 100);
  QCOMPARE(qobject_cast<QComboBox*>(Widget("CBoxGasNames"))->count(),
           static_cast<int>(vevedo::params::kGasEntries.size()));
  QCOMPARE(qobject_cast<QComboBox*>(Widget("CBoxValveNames"))->count(),
           static_cast<int>(vevedo::params::kValveEntries.size()));
  QVERIFY(!Widget("CBoxGasNames")->isEnabled());
  QCOMPARE(main->Core().form.Get("MeterDuderaMain").rect.width, 11760);
  // "?Sync" was queued; with nowhere to go it is dropped on the next tick, not kept.
  QTRY_VERIFY_WITH_TIMEOUT(main->Core().link.commQueue.empty(), kWait);
  // The failed port stays recorded as the selection.
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(kPort));
  QVERIFY(rig_->boxes.shown.empty());
}

void MainWindowStartTest::inputWaitingBeforeTheStartIsDiscarded_data() {
  // Columns: bytes waiting before the start, an optional reply sent after "?Sync", and the
  // firmware text expected in the end.
  QTest::addColumn<QByteArray>("stale");
  QTest::addColumn<QString>("later");  // a reply sent after the start, if any
  QTest::addColumn<QString>("firmware");
  QTest::newRow("one stale reply") << FrameBytes("Idsn4321") << "Vers01.23"
                                   << "01.23";
  // The start reads once, one read length (24 bytes); what lies beyond is taken as it comes,
  // without waiting for more to arrive.
  const QByteArray oneRead = FrameBytes("Idsn4321") + FrameBytes("Idsn56789") + "\r";
  // No later reply in this row: the firmware comes only from the frame beyond the first read.
  QTest::newRow("more than one read waiting") << oneRead + FrameBytes("Vers09.87") << ""
                                              << "09.87";
}

void MainWindowStartTest::inputWaitingBeforeTheStartIsDiscarded() {
  QFETCH(QByteArray, stale);
  QFETCH(QString, later);
  QFETCH(QString, firmware);
  QPushButton* ok = rig_->PickPort(kPort);
  QVERIFY(ok != nullptr);
  // Left on the line before the window opens the port: stale, not a reply to this window.
  QVERIFY(pty_->Write(std::vector<std::uint8_t>(stale.begin(), stale.end())));
  QTest::mouseClick(ok, Qt::LeftButton);
  QVERIFY(Main() != nullptr);
  QVERIFY(pty_->WaitForFrame("?Sync", kWait));
  // Sent only after "?Sync" is seen, so it counts as a reply to this window.
  if (!later.isEmpty()) pty_->WriteFrame(later.toStdString());
  // Polled, because replies are parsed as they arrive on later events rather than at once.
  QTRY_COMPARE_WITH_TIMEOUT(Main()->Core().form.Text("FirmwareLabel"), firmware.toStdString(),
                            kWait);
  // In both rows the serial number keeps its placeholder, showing the stale "Idsn" replies were
  // thrown away rather than read.
  QCOMPARE(Main()->Core().form.Text("SerialNumberLabel"), std::string("0000000000000000"));
}

QTEST_MAIN(MainWindowStartTest)
#include "main_window_start_test.moc"
