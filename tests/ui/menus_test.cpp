// The main window's menu entries reach their commands through the real menu bar.
#include <QAction>
#include <QTest>

#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"

using vevedo::platform::MsgAnswer;
using vevedo::platform::WindowStyle;
using vevedo::testing::MainWindowRig;
using vevedo::testing::TestPty;

namespace {

// Both the pseudo-terminal and Load use this number, so the window opens on the port where the
// test plays the instrument.
constexpr int kPort = 4;
// The test plants only the lower-case spelling as an existing file, yet expects the reader to be
// started under this capitalised path. The row passes only if the window's check for the reader
// accepts the file whatever its letter case, while the launch still uses this spelling.
constexpr char kReader[] = "c:\\Program Files\\Adobe\\Acrobat 5.0\\Reader\\AcroRd32.exe";
constexpr char kReaderTest[] = "c:\\program files\\adobe\\acrobat 5.0\\reader\\acrord32.exe";

}  // namespace

// Each slot builds its own rig and pseudo-terminal, so no state carries over between rows. Entries
// are found by name through the window's binder and fired with trigger().
class MenusTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a binder entry name with the one address the launcher must be asked to open for
  // it.
  void webLinksOpenTheirAddresses_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("address");
    QTest::newRow("maker") << "ZiriravHomePage"
                           << "https://www.zirirav.example/";
    QTest::newRow("product") << "VevedoPage"
                             << "https://www.zirirav.example/vevedo/";
  }

  void webLinksOpenTheirAddresses() {
    QFETCH(QString, entry);
    QFETCH(QString, address);
    MainWindowRig rig;
    TestPty pty(rig.folder, kPort);
    // A null result means no window came up, and every later step goes through rig.window.
    QVERIFY(rig.Load(kPort) != nullptr);
    QAction* action = rig.window->Binder().Action(entry.toStdString());
    // Being shown and enabled is what proves the operator is offered the entry, not only that it
    // is wired to a command.
    QVERIFY(action != nullptr && action->isVisible() && action->isEnabled());
    action->trigger();
    // Exactly one address and no started program: a web entry goes through the launcher's address
    // path only.
    QCOMPARE(rig.launcher.urls.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(rig.launcher.urls.front()), address);
    QVERIFY(rig.launcher.started.empty());
  }

  // Each row pairs a library entry with the document path the reader must be handed on its second
  // start.
  void libraryEntriesStartTheReaderTwice_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("document");
    QTest::newRow("manual") << "VevedoInstructionManual"
                            << "c:\\program files\\vevedo\\VevedoManual.pdf";
    QTest::newRow("data sheet") << "VevedoDataSheet"
                                << "c:\\program files\\vevedo\\VevedoDataSheet.pdf";
    QTest::newRow("brochure") << "VevedoBrochure"
                              << "c:\\program files\\vevedo\\VevedoBrochure.pdf";
  }

  // The library is switched off on screen; its commands are complete behind it.
  void libraryEntriesStartTheReaderTwice() {
    QFETCH(QString, entry);
    QFETCH(QString, document);
    MainWindowRig rig;
    TestPty pty(rig.folder, kPort);
    // Planted before Load, so the file is already in place whenever the window looks for the
    // reader.
    rig.launcher.existing.push_back(kReaderTest);
    QVERIFY(rig.Load(kPort) != nullptr);
    QAction* library = rig.window->Binder().Action("PDFInfo");
    // The library menu is hidden and disabled, yet its entries are still fired here directly by
    // name.
    QVERIFY(!library->isVisible() && !library->isEnabled());
    rig.window->Binder().Action(entry.toStdString())->trigger();
    // Two starts are expected per entry: first the reader with no arguments, then the reader with
    // the document as its only argument, minimised with focus.
    QCOMPARE(rig.launcher.started.size(), std::size_t{2});
    QCOMPARE(rig.launcher.started[0].program, std::string(kReader));
    QVERIFY(rig.launcher.started[0].arguments.empty());
    QCOMPARE(rig.launcher.started[1].program, std::string(kReader));
    QCOMPARE(rig.launcher.started[1].arguments, std::vector<std::string>{document.toStdString()});
    QVERIFY(rig.launcher.started[1].style == WindowStyle::MinimizedFocus);
    // The window also records that it found the reader.
    QVERIFY(rig.window->Core().documents.PdfReaderFound);
  }

  void readParametersQueuesTheQuery() {
    MainWindowRig rig;
    TestPty pty(rig.folder, kPort);
    QVERIFY(rig.Load(kPort) != nullptr);
    // This first ?Sync is the one sent at start. Clearing what was received before the trigger
    // means the second wait can only be satisfied by the frame the menu entry caused.
    QVERIFY(pty.WaitForFrame("?Sync", vevedo::testing::kWait));
    pty.received.clear();
    rig.window->Binder().Action("ReadMeterParameters")->trigger();
    QVERIFY(pty.WaitForFrame("?Sync", vevedo::testing::kWait));
  }

  // Zeroing is complete behind its entry, but the entry is switched off: nothing reaches it.
  void switchedOffZeroEntryDoesNothing() {
    MainWindowRig rig;
    TestPty pty(rig.folder, kPort);
    QVERIFY(rig.Load(kPort) != nullptr);
    // With the pump stopped and the queue emptied, any command that zeroing queued would still be
    // sitting in commQueue when it is checked below.
    rig.window->Timer2().stop();
    rig.window->Core().link.commQueue.clear();
    // An OK answer is primed, so a confirmation that did appear would be accepted and would queue
    // a command. The empty box list and the empty queue together show that the trigger reached
    // nothing.
    rig.boxes.Answer(MsgAnswer::Ok);
    QAction* zero = rig.window->Binder().Action("ZeroMeter");
    QVERIFY(!zero->isVisible() && !zero->isEnabled());
    zero->trigger();
    QVERIFY(rig.boxes.shown.empty());
    QVERIFY(rig.window->Core().link.commQueue.empty());
  }
};

QTEST_MAIN(MenusTest)
#include "menus_test.moc"
