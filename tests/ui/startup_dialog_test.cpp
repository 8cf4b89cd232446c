// The start-up dialog on real widgets, opened through the application frame's "Startup" command:
// its first state, the port trial on real pseudo-terminals, its place in the work area and its OK.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_serial_port.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/core/main_window.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using vevedo::form::Rect;
using vevedo::testing::ApplicationRig;
using vevedo::testing::kWait;
using vevedo::testing::MessageLabel;
using vevedo::testing::OkButton;
using vevedo::testing::PickEntry;
using vevedo::testing::PortBox;
using vevedo::testing::TestPty;
using vevedo::ui::StartupDialogWidget;

// Drives the start-up dialog through an ApplicationRig that each test builds in init and drops in
// cleanup, so every test starts without a dialog, a main window or a remembered port. TestPty
// serves a pseudo-terminal under a port number in the rig's folder, and folder.Missing marks a
// port whose trial must fail. Picks go through PickEntry with the list index, which is the port
// number less one, and their effect is read from both the widgets and app.Selection(). Rect is
// declared as a metatype so placementInWorkArea_data can carry whole work areas in a column.
Q_DECLARE_METATYPE(Rect)

class StartupDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void opensShowingNoneWithOkDisabled();
  void onlyTheVevedoFamilyIsChosenAndTheOthersCannotBe();
  void startupWhileOpenKeepsTheSameDialog();
  void pickOfServedPortEnablesOkAndRemembersIt_data();
  void pickOfServedPortEnablesOkAndRemembersIt();
  void pickOfMissingPortReportsItAndKeepsEarlierPort_data();
  void pickOfMissingPortReportsItAndKeepsEarlierPort();
  void portHeldByMainWindowIsNotActiveInFreshDialog();
  void placementInWorkArea_data();
  void placementInWorkArea();
  void okClosesDialogAndOpensMainWindowOnSelection();
  void closedDialogOpensAfreshOnStartup();
  void okOfFreshDialogKeepsTheOpenMainWindowOnItsPort();
  void closedMainWindowLetsGoOfItsPortAndOpensAfresh();

 private:
  std::unique_ptr<ApplicationRig> rig_;
};

void StartupDialogTest::init() { rig_ = std::make_unique<ApplicationRig>(); }

void StartupDialogTest::cleanup() { rig_.reset(); }

void StartupDialogTest::opensShowingNoneWithOkDisabled() {
  QCOMPARE(rig_->app.Dialog(), nullptr);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), QString("Startup"));
  QCOMPARE(dialog->objectName(), QString("ZiriravStartup"));

  QComboBox* box = PortBox(dialog);
  QVERIFY(box != nullptr);
  QCOMPARE(box->currentText(), QString("None"));
  // The box holds exactly sixteen ports, yet its current text is "None", so no port is chosen when
  // the dialog opens.
  QCOMPARE(box->count(), 16);
  for (int i = 0; i < 16; ++i) QCOMPARE(box->itemText(i), QString("Comm Port %1").arg(i + 1));

  QVERIFY(MessageLabel(dialog) != nullptr);
  QCOMPARE(MessageLabel(dialog)->text(), QString());
  QVERIFY(OkButton(dialog) != nullptr);
  QCOMPARE(OkButton(dialog)->text(), QString("OK"));
  QVERIFY(!OkButton(dialog)->isEnabled());
  // The form model behind the widget must agree that OK is disabled, not only the push button.
  QVERIFY(!dialog->Form().Get("OkCommand").enabled);
  // With nothing picked yet, the application has no remembered port at all.
  QVERIFY(!rig_->app.Selection().portSelection.has_value());
}

void StartupDialogTest::onlyTheVevedoFamilyIsChosenAndTheOthersCannotBe() {
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  struct Option {
    const char* name;
    const char* caption;
    bool checked;
    bool enabled;
  };
  // Of the three families only the Vevedo one is checked and enabled; the other two are shown but
  // can never be chosen.
  const Option options[] = {{"MeterVedaruSelect", "Vedaru Meter", false, false},
                            {"MeterZuvizedSelect", "Zuvized Series", false, false},
                            {"SeriesDuderaSelect", "Vevedo Meter", true, true}};
  for (const Option& option : options) {
    auto* button = qobject_cast<QRadioButton*>(dialog->Binder().Widget(option.name));
    QVERIFY2(button != nullptr, option.name);
    QCOMPARE(button->text(), QString(option.caption));
    QCOMPARE(button->isChecked(), option.checked);
    QCOMPARE(button->isEnabled(), option.enabled);
  }
  // A click on a disabled family changes nothing.
  auto* vedaru = qobject_cast<QRadioButton*>(dialog->Binder().Widget("MeterVedaruSelect"));
  QTest::mouseClick(vedaru, Qt::LeftButton);
  QVERIFY(!vedaru->isChecked());
  QVERIFY(qobject_cast<QRadioButton*>(dialog->Binder().Widget("SeriesDuderaSelect"))->isChecked());
}

void StartupDialogTest::startupWhileOpenKeepsTheSameDialog() {
  TestPty pty(rig_->folder, 2);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  // Index 1 is Comm Port 2, the port this test's pseudo-terminal serves, so OK becomes enabled.
  QVERIFY(PickEntry(PortBox(dialog), 1));
  QVERIFY(OkButton(dialog)->isEnabled());

  // Opening the dialog again, whether through the rig or through app.Startup itself, must hand
  // back the dialog already open.
  QCOMPARE(rig_->OpenStartup(), dialog);
  rig_->app.Startup();
  QCOMPARE(rig_->app.Dialog(), dialog);
  // The open dialog keeps its state: no second Form_Load disabled OK again.
  QVERIFY(OkButton(dialog)->isEnabled());
  // Counts the top-level start-up dialogs, so a second one created and hidden would still fail the
  // test.
  const QWidgetList windows = QApplication::topLevelWidgets();
  QCOMPARE(
      std::count_if(windows.begin(), windows.end(),
                    [](QWidget* w) { return qobject_cast<StartupDialogWidget*>(w) != nullptr; }),
      1);
}

void StartupDialogTest::pickOfServedPortEnablesOkAndRemembersIt_data() {
  QTest::addColumn<int>("port");
  QTest::newRow("Comm Port 1") << 1;
  QTest::newRow("Comm Port 2") << 2;
  QTest::newRow("Comm Port 12") << 12;
  QTest::newRow("Comm Port 16") << 16;
}

void StartupDialogTest::pickOfServedPortEnablesOkAndRemembersIt() {
  QFETCH(int, port);
  TestPty pty(rig_->folder, port);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  // Item i reads "Comm Port i+1", so port 16 is picked at index 15.
  QVERIFY(PickEntry(PortBox(dialog), port - 1));
  QCOMPARE(PortBox(dialog)->currentText(), QString("Comm Port %1").arg(port));
  QVERIFY(OkButton(dialog)->isEnabled());
  QCOMPARE(MessageLabel(dialog)->text(), QString());
  // A successful trial is remembered by the application, not just shown in the box.
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(port));

  // The trial port was closed again: another program can open it now.
  vevedo::platform::QtSerialPort other;
  other.SetCommPort(port);
  QVERIFY(other.Open());
  other.Close();
}

void StartupDialogTest::pickOfMissingPortReportsItAndKeepsEarlierPort_data() {
  QTest::addColumn<int>("missing");
  QTest::addColumn<QString>("message");
  QTest::newRow("port 5") << 5 << "Port 5 not active";
  QTest::newRow("port 12") << 12 << "Port 12 not active";
  QTest::newRow("port 16") << 16 << "Port 16 not active";
}

void StartupDialogTest::pickOfMissingPortReportsItAndKeepsEarlierPort() {
  QFETCH(int, missing);
  QFETCH(QString, message);
  TestPty pty(rig_->folder, 2);
  // The served port 2 gives the test a good pick to fall back to before the missing one is tried.
  rig_->folder.Missing(missing);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);

  QVERIFY(PickEntry(PortBox(dialog), 1));
  QVERIFY(OkButton(dialog)->isEnabled());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(2));

  // A failed trial must not overwrite the remembered port, which is why the selection is still 2
  // below.
  QVERIFY(PickEntry(PortBox(dialog), missing - 1));
  QLabel* label = MessageLabel(dialog);
  QCOMPARE(label->text(), message);
  // The failure message is drawn in dark red and centred.
  QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 0, 0));
  QVERIFY(label->alignment() & Qt::AlignHCenter);
  QVERIFY(!OkButton(dialog)->isEnabled());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(2));

  // A good pick afterwards clears the message and enables OK again.
  QVERIFY(PickEntry(PortBox(dialog), 1));
  QCOMPARE(label->text(), QString());
  QVERIFY(OkButton(dialog)->isEnabled());
}

void StartupDialogTest::portHeldByMainWindowIsNotActiveInFreshDialog() {
  TestPty pty(rig_->folder, 3);
  StartupDialogWidget* first = rig_->OpenStartup();
  QVERIFY(first != nullptr);
  // Index 2 is port 3; OK hands this port to the main window.
  QVERIFY(PickEntry(PortBox(first), 2));
  QTest::mouseClick(OkButton(first), Qt::LeftButton);
  QVERIFY(rig_->app.MainWindow() != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(rig_->app.Dialog() == nullptr, kWait);
  // The main window's port is open: its "?Sync" reaches the line.
  QVERIFY(pty.WaitForFrame("?Sync", kWait));

  StartupDialogWidget* second = rig_->OpenStartup();
  QVERIFY(second != nullptr);
  QVERIFY(PickEntry(PortBox(second), 2));
  // The port is open in the main window, so the fresh dialog's trial cannot open it and reports it
  // like a missing port, while the remembered port stays 3.
  QCOMPARE(MessageLabel(second)->text(), QString("Port 3 not active"));
  QVERIFY(!OkButton(second)->isEnabled());
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(3));
}

void StartupDialogTest::placementInWorkArea_data() {
  QTest::addColumn<Rect>("workArea");
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("top");
  // The dialog is 5400 x 3405 twips: a third of the free height above it, centred across.
  QTest::newRow("fits") << Rect{0, 0, 15360, 11520} << 4980 << 2705;
  // The origin's offset is added to both: 1200 + 4980 = 6180 and 600 + 2705 = 3305.
  QTest::newRow("fits, origin moved") << Rect{1200, 600, 15360, 11520} << 6180 << 3305;
  // The free height 9001 - 3405 = 5596 gives 1865.33 as a third, cut down to 1865; left is (12000
  // - 5400) / 2 = 3300.
  QTest::newRow("third not whole") << Rect{0, 0, 12000, 9001} << 3300 << 1865;
  // When the dialog does not fit across, left is 0, while top is still computed.
  QTest::newRow("too narrow") << Rect{0, 0, 4000, 11520} << 0 << 2705;
  QTest::newRow("exactly as wide") << Rect{0, 0, 5400, 11520} << 0 << 2705;
  QTest::newRow("too short") << Rect{0, 0, 15360, 3000} << 4980 << 0;
  QTest::newRow("exactly as high") << Rect{0, 0, 15360, 3405} << 4980 << 0;
  // The fallback is 0 on the screen, not the work area's left edge 3000; top is 1500 + (9000 -
  // 3405) / 3 = 3365.
  QTest::newRow("too narrow, origin moved") << Rect{3000, 1500, 4000, 9000} << 0 << 3365;
  // Left is 3000 + (9000 - 5400) / 2 = 4800, and the height that does not fit gives a top of 0.
  QTest::newRow("too short, origin moved") << Rect{3000, 1500, 9000, 2000} << 4800 << 0;
  QTest::newRow("too small both ways") << Rect{600, 600, 3000, 2000} << 0 << 0;
}

void StartupDialogTest::placementInWorkArea() {
  QFETCH(Rect, workArea);
  QFETCH(int, left);
  QFETCH(int, top);
  rig_->screen.area = workArea;
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);

  const Rect model = dialog->Form().Get("ZiriravStartup").rect;
  // The form model keeps the dialog's own size and only moves it.
  QCOMPARE(model, (Rect{left, top, 5400, 3405}));

  // The offscreen screen has 96 logical dots an inch: 15 twips a pixel.
  QCOMPARE(vevedo::platform::TwipsPerPixel(dialog), 15.0);
  // Twips become pixels with rounding: 2705 / 15 = 180.33 gives 180, and 4980 / 15 gives 332
  // exactly.
  QCOMPARE(dialog->pos(), QPoint(qRound(left / 15.0), qRound(top / 15.0)));
  // 5400 / 15 = 360 and 3405 / 15 = 227.
  QCOMPARE(dialog->size(), QSize(360, 227));
}

void StartupDialogTest::okClosesDialogAndOpensMainWindowOnSelection() {
  TestPty one(rig_->folder, 1);
  TestPty four(rig_->folder, 4);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  QVERIFY(PickEntry(PortBox(dialog), 0));
  // Both trials succeed; the second one replaces the remembered port with 4.
  QVERIFY(PickEntry(PortBox(dialog), 3));
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(4));

  QPointer<StartupDialogWidget> watched(dialog);
  QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
  // Right after the click the dialog is either gone already or at least hidden, and the next line
  // waits until the object itself is deleted.
  QVERIFY(watched.isNull() || !watched->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), kWait);
  QCOMPARE(rig_->app.Dialog(), nullptr);

  vevedo::ui::MainWindowWidget* main = rig_->app.MainWindow();
  QVERIFY(main != nullptr);
  QVERIFY(main->isVisible());
  // The main window talks on the last port tried, not on the first one.
  QVERIFY(four.WaitForFrame("?Sync", kWait));
  // Port 1 was tried and closed again, so nothing may ever be written to it.
  QCOMPARE(one.ReadAvailable(), QByteArray());
  QVERIFY(rig_->boxes.shown.empty());
}

void StartupDialogTest::closedDialogOpensAfreshOnStartup() {
  TestPty pty(rig_->folder, 6);
  rig_->folder.Missing(7);
  StartupDialogWidget* dialog = rig_->OpenStartup();
  QVERIFY(dialog != nullptr);
  QVERIFY(PickEntry(PortBox(dialog), 5));
  // Index 6 is the missing port 7, so the remembered port stays 6 while the message shows the
  // failure.
  QVERIFY(PickEntry(PortBox(dialog), 6));
  QCOMPARE(MessageLabel(dialog)->text(), QString("Port 7 not active"));
  dialog->close();
  QTRY_VERIFY_WITH_TIMEOUT(rig_->app.Dialog() == nullptr, kWait);
  // Closing the dialog without OK opens no main window.
  QCOMPARE(rig_->app.MainWindow(), nullptr);

  StartupDialogWidget* fresh = rig_->OpenStartup();
  QVERIFY(fresh != nullptr);
  QCOMPARE(PortBox(fresh)->currentText(), QString("None"));
  QCOMPARE(MessageLabel(fresh)->text(), QString());
  QVERIFY(!OkButton(fresh)->isEnabled());
  // The remembered port outlives the dialog.
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(6));
}

void StartupDialogTest::okOfFreshDialogKeepsTheOpenMainWindowOnItsPort() {
  TestPty three(rig_->folder, 3);
  TestPty five(rig_->folder, 5);
  StartupDialogWidget* first = rig_->OpenStartup();
  QVERIFY(first != nullptr);
  QVERIFY(PickEntry(PortBox(first), 2));
  QTest::mouseClick(OkButton(first), Qt::LeftButton);
  vevedo::ui::MainWindowWidget* main = rig_->app.MainWindow();
  QVERIFY(main != nullptr);
  QVERIFY(three.WaitForFrame("?Sync", kWait));
  QTRY_VERIFY_WITH_TIMEOUT(rig_->app.Dialog() == nullptr, kWait);

  StartupDialogWidget* second = rig_->OpenStartup();
  QVERIFY(second != nullptr);
  // Index 4 is port 5; the trial changes the remembered port even though a main window is already
  // running.
  QVERIFY(PickEntry(PortBox(second), 4));
  QCOMPARE(rig_->app.Selection().portSelection, std::optional<int>(5));
  QTest::mouseClick(OkButton(second), Qt::LeftButton);
  // OK of the second dialog keeps the existing main window rather than making a new one.
  QCOMPARE(rig_->app.MainWindow(), main);

  main->Core().link.SendPacket("Gasi2");
  QVERIFY(three.WaitForFrame("Gasi2", kWait));
  // The command goes out on the main window's port 3 only, and port 5 stays silent.
  QCOMPARE(five.ReadAvailable(), QByteArray());
}

void StartupDialogTest::closedMainWindowLetsGoOfItsPortAndOpensAfresh() {
  TestPty pty(rig_->folder, 9);
  StartupDialogWidget* first = rig_->OpenStartup();
  QVERIFY(first != nullptr);
  QVERIFY(PickEntry(PortBox(first), 8));
  QTest::mouseClick(OkButton(first), Qt::LeftButton);
  QVERIFY(rig_->app.MainWindow() != nullptr);
  QVERIFY(pty.WaitForFrame("?Sync", kWait));
  QTRY_VERIFY_WITH_TIMEOUT(rig_->app.Dialog() == nullptr, kWait);

  rig_->app.MainWindow()->close();
  // After close the application still returns the same window object, now hidden.
  QVERIFY(!rig_->app.MainWindow()->isVisible());
  // The port went with the window: a fresh dialog can try it again.
  StartupDialogWidget* second = rig_->OpenStartup();
  QVERIFY(second != nullptr);
  QVERIFY(PickEntry(PortBox(second), 8));
  QCOMPARE(MessageLabel(second)->text(), QString());
  QVERIFY(OkButton(second)->isEnabled());
  // Clearing the frames received so far means the "?Sync" awaited below must come from the
  // reopened window.
  pty.received.clear();
  QTest::mouseClick(OkButton(second), Qt::LeftButton);

  vevedo::ui::MainWindowWidget* main = rig_->app.MainWindow();
  QVERIFY(main != nullptr);
  QVERIFY(main->isVisible());
  QVERIFY(pty.WaitForFrame("?Sync", kWait));
  // Replies reach the new window.
  pty.WriteFrame("Vers05.55");
  QTRY_COMPARE_WITH_TIMEOUT(main->Core().form.Text("FirmwareLabel"), std::string("05.55"), kWait);
  QVERIFY(rig_->boxes.shown.empty());
}

QTEST_MAIN(StartupDialogTest)
#include "startup_dialog_test.moc"
