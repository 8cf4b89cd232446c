// Parameter changes made the way the operator makes them: the password typed into its box, list
// entries picked from the opened lists with the mouse or the keyboard, numbers typed key by key,
// and the focus moved on with Tab or a click. The main window runs on real widgets over a
// pseudo-terminal that plays the instrument.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"

using namespace vevedo;
using platform::MsgAnswer;
using platform::MsgButtons;
using vevedo::testing::kWait;
using vevedo::testing::PickEntry;
using vevedo::testing::TestPty;

namespace {

// The pseudo-terminal and Load both use this number, so the window talks to the instrument the
// test plays.
constexpr int kPort = 5;
// Base palette colours expected on the lockable controls: white when the lock is open, pale yellow
// when it is closed.
const QColor kUnlocked(255, 255, 255);
const QColor kLocked(255, 255, 192);

// These eight controls are disabled and tinted together by the password lock. The password box is
// left out because it must stay usable in order to open the lock.
const char* const kLockedControls[] = {"SetPBox",           "FullScaleBox",   "ChangePasswordBox",
                                       "CBoxUnitNames",     "CBoxGasNames",   "CBoxValveNames",
                                       "CBoxSetpointNames", "CBoxOutputNames"};

// The main window on a pseudo-terminal. The pump is stopped once the start's query has gone, so
// every command the operator's actions queue can be read off the queue, and "nothing sent" is
// exact.
struct Rig : vevedo::testing::MainWindowRig {
  // pty is a member, so it exists before Load runs in the body. Passing false leaves the pump
  // running for tests that need real frames to reach the pseudo-terminal.
  explicit Rig(bool stopPump = true) : pty(folder, kPort) {
    Load(kPort);
    Activate();
    if (stopPump) {
      // Stopping the timer keeps every command the test causes in commQueue for Queued to read.
      // The clear drops what the start queued, so an empty result means nothing was sent.
      window->Timer2().stop();
      window->Core().link.commQueue.clear();
    }
  }
  // The command texts queued since the last call.
  QStringList Queued() { return vevedo::testing::TakeQueued(*window); }
  void Unlock() {
    // The master password, which lockColoursAndEnabledState shows opens the lock whatever password
    // the instrument reports. Using it keeps the tests independent of that password.
    TypePassword("4817");
    QVERIFY(Unlocked());
  }
  // Replaces a box's text by typing, as the operator does: select all, then the keys.
  void Retype(const char* name, const QString& text) {
    QLineEdit* box = Edit(name);
    box->setFocus();
    box->selectAll();
    // The Backspace after select-all empties the box through its own key handling. The text is
    // then typed key by key, so it passes the same filters as the operator's keys, which setText
    // would skip.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
  }

  TestPty pty;
};

using Texts = QStringList;

// An editable combo paints its field through its line edit, so that widget's palette is the one
// read.
QColor BaseColour(QWidget* widget) {
  if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
  return widget->palette().color(QPalette::Base);
}

// Opens the list from the keyboard (Alt+Down), walks to the entry and takes it with Enter.
void PickWithKeyboard(QComboBox* combo, int row) {
  combo->setFocus();
  // Alt+Down opens the popup from the keyboard. The popup may show after the key event returns,
  // hence the wait.
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* view = combo->view();
  QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), kWait);
  // Home first, so the row is counted from the first entry whatever was selected before.
  QTest::keyClick(view, Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), kWait);
}

// Builds the press and release by hand, so the key code and the character it types can be set
// apart. For example, Key_1 with Shift can carry "!", as some keyboards report it.
void SendKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

}  // namespace

// Each slot builds its own Rig, and through it a fresh window and pseudo-terminal. The groups
// cover the choice lists, the password lock, number entry in the full scale and set point boxes,
// and zeroing.
class ParamsWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void picksQueueTheListPosition_data();
  void picksQueueTheListPosition();
  void pickReachesTheInstrument();
  void lockedListsCannotBeOpened();
  void enterInAComboEditFieldSendsNothing_data();
  void enterInAComboEditFieldSendsNothing();
  void typingInAComboRevertsAtOnce_data();
  void typingInAComboRevertsAtOnce();
  void purgeAsksFirst_data();
  void purgeAsksFirst();

  void lockColoursAndEnabledState();
  void passwordChangeOutcomes_data();
  void passwordChangeOutcomes();

  void keyTable_data();
  void keyTable();
  void keysWithoutCharacterKeepTheText_data();
  void keysWithoutCharacterKeepTheText();
  void editingKeysWork();
  void pasteCannotBringInALetter();
  void sixthCharacterCannotBeTyped();
  void instrumentValuesLongerThanTheLimitStandWhole();

  void entryAndLeaving_data();
  void entryAndLeaving();
  void leavingWithAnErrorKeepsTheFocus_data();
  void leavingWithAnErrorKeepsTheFocus();
  void refusedLeaveToTheOtherBoxLeavesItAlone_data();
  void refusedLeaveToTheOtherBoxLeavesItAlone();
  void fullScaleEnterPullsTheSetPointDown_data();
  void fullScaleEnterPullsTheSetPointDown();
  void enterThenLeavingSendsTwice();

  void zeroing_data();
  void zeroing();
};

// entryAndLeaving and fullScaleEnterPullsTheSetPointDown change the default locale before building
// their Rig, and the window takes its decimal mark from it. Resetting after every function keeps
// later tests on the C locale.
void ParamsWidgetTest::cleanup() { QLocale::setDefault(QLocale::c()); }

// ---- choice lists ----

void ParamsWidgetTest::picksQueueTheListPosition_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("row");
  QTest::addColumn<bool>("keyboard");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("command");
  // The command number is the list row plus one: row 0 gives Gasi1, row 9 gives Gasi10, and unit
  // row 29 gives Unti30.
  QTest::newRow("first gas, mouse") << "CBoxGasNames" << 0 << false << "Air"
                                    << "Gasi1";
  QTest::newRow("first gas, keys") << "CBoxGasNames" << 0 << true << "Air"
                                   << "Gasi1";
  QTest::newRow("last gas, mouse") << "CBoxGasNames" << 9 << false << "Oxygen"
                                   << "Gasi10";
  QTest::newRow("last gas, keys") << "CBoxGasNames" << 9 << true << "Oxygen"
                                  << "Gasi10";
  QTest::newRow("first unit, keys") << "CBoxUnitNames" << 0 << true << "scc/s"
                                    << "Unti1";
  QTest::newRow("tenth unit, keys") << "CBoxUnitNames" << 9 << true << "NM3/s"
                                    << "Unti10";
  QTest::newRow("last unit, mouse") << "CBoxUnitNames" << 29 << false << "lb/h"
                                    << "Unti30";
  QTest::newRow("last unit, keys") << "CBoxUnitNames" << 29 << true << "lb/h"
                                   << "Unti30";
  QTest::newRow("last output, mouse") << "CBoxOutputNames" << 2 << false << "1-5VDC/4-20mA"
                                      << "Outi3";
  QTest::newRow("last source, keys") << "CBoxSetpointNames" << 4 << true << "4-20mA"
                                     << "Sini5";
  QTest::newRow("valve closed, mouse") << "CBoxValveNames" << 1 << false << "Closed"
                                       << "Vlvi2";
  QTest::newRow("valve automatic, keys") << "CBoxValveNames" << 0 << true << "Automatic"
                                         << "Vlvi1";
}

void ParamsWidgetTest::picksQueueTheListPosition() {
  QFETCH(QString, box);
  QFETCH(int, row);
  QFETCH(bool, keyboard);
  QFETCH(QString, entry);
  QFETCH(QString, command);
  Rig rig;
  rig.Unlock();
  QComboBox* combo = rig.Combo(qPrintable(box));
  if (keyboard) {
    PickWithKeyboard(combo, row);
  } else {
    QVERIFY(PickEntry(combo, row));
  }
  QCOMPARE(combo->currentText(), entry);
  // One pick queues exactly one command and raises no message box.
  QCOMPARE(rig.Queued(), Texts{command});
  QVERIFY(rig.boxes.shown.empty());
}

void ParamsWidgetTest::pickReachesTheInstrument() {
  // The pump keeps running here, so the pick really reaches the pseudo-terminal as a frame.
  Rig rig(false);
  QVERIFY(rig.pty.WaitForFrame("?Sync", kWait));
  rig.Unlock();
  QVERIFY(PickEntry(rig.Combo("CBoxGasNames"), 2));
  QVERIFY(rig.pty.WaitForFrame("Gasi3", kWait));
  // GasIndex takes the requested index at once (row 2 plus one). The instrument's own index stays
  // 0 until a reply arrives.
  QCOMPARE(rig.window->Core().link.record.GasIndex, 3);
  // Only the instrument's answer changes the gas the readouts name.
  QCOMPARE(rig.window->Core().link.record.InstrumentGasIndex, 0);
  // Plays the instrument confirming the gas, the only event that moves InstrumentGasIndex.
  rig.pty.WriteFrame("Gasi3");
  QTRY_COMPARE_WITH_TIMEOUT(rig.window->Core().link.record.InstrumentGasIndex, 3, kWait);
  // Reported index 3 shows the third entry of the list.
  QCOMPARE(rig.Combo("CBoxGasNames")->currentText(), QString("Carbon Dioxide"));
}

void ParamsWidgetTest::lockedListsCannotBeOpened() {
  Rig rig;
  QComboBox* combo = rig.Combo("CBoxGasNames");
  QVERIFY(!combo->isEnabled());
  // The lock is still closed. Neither a click, Alt+Down nor a plain Down may open the list or
  // change its entry.
  QTest::mouseClick(combo, Qt::LeftButton);
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(combo, Qt::Key_Down);
  QVERIFY(!combo->view()->isVisible());
  // Still empty: nothing was picked and nothing was reported.
  QCOMPARE(combo->currentText(), QString());
  QCOMPARE(rig.Queued(), Texts{});
}

void ParamsWidgetTest::enterInAComboEditFieldSendsNothing_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("reply");
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("how");
  // Four ways of ending an edit times three boxes gives twelve rows. Each reply gives the box a
  // current entry, so there is something that must be kept.
  for (const char* how : {"Return in the edit field", "keypad Enter in the edit field",
                          "Return to the box", "focus moving on"}) {
    QTest::addRow("gas, %s", how) << "CBoxGasNames"
                                  << "Gasi4"
                                  << "Carbon Monoxide" << how;
    QTest::addRow("unit, %s", how) << "CBoxUnitNames"
                                   << "Unti30"
                                   << "lb/h" << how;
    QTest::addRow("valve, %s", how) << "CBoxValveNames"
                                    << "Vlvi3"
                                    << "Purge" << how;
  }
}

void ParamsWidgetTest::enterInAComboEditFieldSendsNothing() {
  QFETCH(QString, box);
  QFETCH(QString, reply);
  QFETCH(QString, current);
  QFETCH(QString, how);
  Rig rig;
  QVERIFY(rig.active);
  rig.Unlock();
  // The reply sets the combo's entry. Waiting for currentText ensures it has arrived before any
  // key is sent.
  rig.pty.WriteFrame(reply.toStdString());
  QComboBox* combo = rig.Combo(qPrintable(box));
  QTRY_COMPARE_WITH_TIMEOUT(combo->currentText(), current, kWait);
  combo->lineEdit()->setFocus();
  // The focus may sit on the line edit or be held by the combo itself, so either counts.
  QVERIFY(combo->lineEdit()->hasFocus() || combo->hasFocus());
  if (how == "Return in the edit field") {
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  } else if (how == "keypad Enter in the edit field") {
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
  } else if (how == "Return to the box") {
    QTest::keyClick(combo, Qt::Key_Return);
  } else {
    // The focus moves away without any key in the combo.
    rig.Edit("PasswordBox")->setFocus();
    QVERIFY(!combo->hasFocus());
  }
  // None of the four ways sends a command, shows a box, changes the entry or leaves the list open.
  QCOMPARE(rig.Queued(), Texts{});
  QVERIFY(rig.boxes.shown.empty());
  QCOMPARE(combo->currentText(), current);
  QVERIFY(!combo->view()->isVisible());
}

void ParamsWidgetTest::typingInAComboRevertsAtOnce_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("reply");
  QTest::addColumn<QString>("current");
  QTest::newRow("unit") << "CBoxUnitNames"
                        << "Unti17"
                        << "sl/m";
  QTest::newRow("gas") << "CBoxGasNames"
                       << "Gasi4"
                       << "Carbon Monoxide";
  QTest::newRow("output") << "CBoxOutputNames"
                          << "Outi2"
                          << "0-10VDC/4-20mA";
  QTest::newRow("source") << "CBoxSetpointNames"
                          << "Sini1"
                          << "Duvoro Module/RS-232";
  QTest::newRow("valve") << "CBoxValveNames"
                         << "Vlvi3"
                         << "Purge";
  // No unit has been reported yet, so the box is empty, and typing must bring it back to empty.
  QTest::newRow("unit not reported yet") << "CBoxUnitNames"
                                         << "Uerr1"
                                         << "";
}

void ParamsWidgetTest::typingInAComboRevertsAtOnce() {
  QFETCH(QString, box);
  QFETCH(QString, reply);
  QFETCH(QString, current);
  Rig rig;
  rig.Unlock();
  QComboBox* combo = rig.Combo(qPrintable(box));
  rig.pty.WriteFrame(reply.toStdString());
  // The reply is written before this frame. Once FlowText is filled, the reply has been dealt with
  // too, and the combo can be checked.
  rig.pty.WriteFrame("Flow1");  // something visible to wait for after the reply
  QTRY_VERIFY_WITH_TIMEOUT(!rig.window->Core().link.record.FlowText.empty(), kWait);
  QCOMPARE(combo->currentText(), current);

  combo->lineEdit()->setFocus();
  // The caret goes to the end without selecting, so each key would append rather than replace.
  combo->lineEdit()->end(false);
  // Letters, a space and a digit are each undone at once, so the text is checked after every key,
  // not only at the end.
  for (const QChar c : QString("xy 5")) {
    QTest::keyClick(combo->lineEdit(), c.toLatin1());
    QCOMPARE(combo->lineEdit()->text(), current);
  }
  QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
  QCOMPARE(combo->currentText(), current);
  // The form's copy of the text agrees with the widget, so the revert is not only on screen.
  QCOMPARE(QString::fromStdString(rig.window->Core().form.Text(box.toStdString())), current);
  QCOMPARE(rig.Queued(), Texts{});
}

void ParamsWidgetTest::purgeAsksFirst_data() {
  QTest::addColumn<MsgAnswer>("answer");
  QTest::newRow("OK") << MsgAnswer::Ok;
  QTest::newRow("Cancel") << MsgAnswer::Cancel;
}

void ParamsWidgetTest::purgeAsksFirst() {
  QFETCH(MsgAnswer, answer);
  Rig rig;
  rig.Unlock();
  // Automatic is reported first, giving Cancel a known entry to fall back to.
  rig.pty.WriteFrame("Vlvi1");
  QComboBox* valve = rig.Combo("CBoxValveNames");
  QTRY_COMPARE_WITH_TIMEOUT(valve->currentText(), QString("Automatic"), kWait);
  rig.boxes.Answer(answer);
  // Row 2 is Purge, which would be sent as Vlvi3.
  QVERIFY(PickEntry(valve, 2));
  QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
  QCOMPARE(rig.boxes.shown[0].text, std::string("Purge Flow Controller?"));
  QCOMPARE(rig.boxes.shown[0].caption, std::string("Valve Control"));
  QVERIFY(rig.boxes.shown[0].buttons == MsgButtons::OkCancel);
  if (answer == MsgAnswer::Ok) {
    QCOMPARE(rig.Queued(), Texts{"Vlvi3"});
    QCOMPARE(rig.window->Core().link.record.valveIndex, 3);
    QCOMPARE(valve->currentText(), QString("Purge"));
  } else {
    QCOMPARE(rig.Queued(), Texts{});
    // On Cancel the index stays 1, the value the instrument reported, and the list shows Automatic
    // again.
    QCOMPARE(rig.window->Core().link.record.valveIndex, 1);
    QCOMPARE(valve->currentText(), QString("Automatic"));
  }
}

// ---- password lock ----

void ParamsWidgetTest::lockColoursAndEnabledState() {
  Rig rig;
  // All eight controls are checked for both the enabled state and the base colour on every call.
  // The when label names the failing step.
  const auto expectLock = [&](bool open, const char* when) {
    for (const char* name : kLockedControls) {
      QWidget* widget = rig.window->Binder().Widget(name);
      const QString what = QString("%1 %2").arg(when, name);
      QVERIFY2(widget->isEnabled() == open, qPrintable(what));
      QVERIFY2(BaseColour(widget) == (open ? kUnlocked : kLocked), qPrintable(what));
    }
    // The password box itself is never locked.
    QVERIFY(rig.Edit("PasswordBox")->isEnabled());
  };
  // Locked at start even though no password has been reported yet.
  expectLock(false, "at start");

  // The instrument reports its password; typing it opens the lock.
  rig.pty.WriteFrame("Xwrd2468");
  QTRY_COMPARE_WITH_TIMEOUT(rig.window->Core().link.record.InstrumentPassword, std::string("2468"),
                            kWait);
  // A reported password alone does not open the lock; it has to be typed.
  expectLock(false, "after the instrument's password was reported");
  rig.TypePassword("2468");
  // The password box is emptied after each Enter, so the password does not stay on screen.
  QCOMPARE(rig.Edit("PasswordBox")->text(), QString());
  expectLock(true, "after typing the instrument's password");

  // The instrument's password changes: the lock closes until the new one is typed.
  rig.pty.WriteFrame("Xwrd1357");
  // A new password from the instrument closes a lock opened with the old one.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.Unlocked(), kWait);
  expectLock(false, "after the instrument's password changed");
  rig.TypePassword("1357");
  expectLock(true, "after typing the new password");

  // A wrong entry closes an open lock.
  rig.TypePassword("1358");
  expectLock(false, "after a wrong entry");
  rig.TypePassword("1357");
  expectLock(true, "after the right one again");
  // Enter on an empty box counts as a wrong entry and closes the lock.
  rig.TypePassword("");
  expectLock(false, "after Enter on an empty box");

  // The master password opens whatever the instrument's password, and survives its changes.
  rig.TypePassword("4817");
  expectLock(true, "after the master password");
  rig.pty.WriteFrame("Xwrd9999");
  QTRY_COMPARE_WITH_TIMEOUT(rig.window->Core().link.record.InstrumentPassword, std::string("9999"),
                            kWait);
  expectLock(true, "master password after the instrument's password changed");
  // None of the lock changes sends anything: the lock lives only in the window.
  QCOMPARE(rig.Queued(), Texts{});
}

void ParamsWidgetTest::passwordChangeOutcomes_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<MsgAnswer>("answer");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QString>("sent");
  const int ok = static_cast<int>(MsgButtons::Ok);
  const int yesNo = static_cast<int>(MsgButtons::YesNo);
  // A text under four digits and one with a letter are refused with OK. Four or five digits ask
  // for confirmation, and only Yes sends Xwrd followed by the digits.
  QTest::newRow("too short") << "123" << MsgAnswer::Ok << "Enter 4 numbers 0-9."
                             << "Password Error" << ok << "";
  QTest::newRow("letter second") << "1a34" << MsgAnswer::Ok << "Numeric digits only."
                                 << "Password Error" << ok << "";
  QTest::newRow("four digits, Yes") << "4321" << MsgAnswer::Yes << "Confirm Password 4321"
                                    << "Password Confirmation" << yesNo << "Xwrd4321";
  QTest::newRow("four digits, No") << "4321" << MsgAnswer::No << "Confirm Password 4321"
                                   << "Password Confirmation" << yesNo << "";
  QTest::newRow("five digits, Yes") << "54321" << MsgAnswer::Yes << "Confirm Password 54321"
                                    << "Password Confirmation" << yesNo << "Xwrd54321";
}

void ParamsWidgetTest::passwordChangeOutcomes() {
  QFETCH(QString, typed);
  QFETCH(MsgAnswer, answer);
  QFETCH(QString, text);
  QFETCH(QString, caption);
  QFETCH(int, buttons);
  QFETCH(QString, sent);
  Rig rig;
  rig.Unlock();
  QLineEdit* box = rig.Edit("ChangePasswordBox");
  // Once unlocked, the box shows **** and returns to it after every outcome, whether the new
  // password was sent or not.
  QCOMPARE(box->text(), QString("****"));
  rig.Retype("ChangePasswordBox", typed);
  QCOMPARE(box->text(), typed);
  // The answer is set before Return, because the Return raises the box.
  rig.boxes.Answer(answer);
  QTest::keyClick(box, Qt::Key_Return);
  QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(rig.boxes.shown[0].text), text);
  QCOMPARE(QString::fromStdString(rig.boxes.shown[0].caption), caption);
  QCOMPARE(static_cast<int>(rig.boxes.shown[0].buttons), buttons);
  QCOMPARE(box->text(), QString("****"));
  QCOMPARE(rig.Queued(), (sent.isEmpty() ? Texts{} : Texts{sent}));
}

// ---- full scale and set point entry ----

void ParamsWidgetTest::keyTable_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("passes");
  const int none = Qt::NoModifier;
  const int keypad = Qt::KeypadModifier;
  const int shift = Qt::ShiftModifier;
  // Every key row is added once per box; the row name carries the box name first.
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    const auto row = [&](const char* name) -> QTestData& {
      return QTest::addRow("%s: %s", box, name);
    };
    row("digit 0") << box << int(Qt::Key_0) << none << "0" << true;
    row("digit 7") << box << int(Qt::Key_7) << none << "7" << true;
    row("digit 9") << box << int(Qt::Key_9) << none << "9" << true;
    row("keypad 3") << box << int(Qt::Key_3) << keypad << "3" << true;
    row("keypad 0") << box << int(Qt::Key_0) << keypad << "0" << true;
    row("full stop") << box << int(Qt::Key_Period) << none << "." << true;
    row("comma") << box << int(Qt::Key_Comma) << none << "," << true;
    row("keypad point") << box << int(Qt::Key_Period) << keypad << "." << true;
    row("letter a") << box << int(Qt::Key_A) << none << "a" << false;
    row("letter E") << box << int(Qt::Key_E) << shift << "E" << false;
    row("minus") << box << int(Qt::Key_Minus) << none << "-" << false;
    row("keypad minus") << box << int(Qt::Key_Minus) << keypad << "-" << false;
    row("plus") << box << int(Qt::Key_Plus) << keypad << "+" << false;
    row("slash") << box << int(Qt::Key_Slash) << none << "/" << false;
    row("space") << box << int(Qt::Key_Space) << none << " " << false;
    // Shift with a digit types a symbol; keyboards report the key either way.
    row("shift 1 as !") << box << int(Qt::Key_Exclam) << shift << "!" << false;
    // Key_1 with Shift and the text "!" is refused, just like Key_Exclam.
    row("shift 1 as digit key") << box << int(Qt::Key_1) << shift << "!" << false;
    row("shift 8 as *") << box << int(Qt::Key_Asterisk) << shift << "*" << false;
    row("shift 5 as digit key") << box << int(Qt::Key_5) << shift << "%" << false;
  }
}

void ParamsWidgetTest::keyTable() {
  QFETCH(QString, box);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(bool, passes);
  Rig rig;
  rig.Unlock();
  QLineEdit* edit = rig.Edit(qPrintable(box));
  // With "12" and the caret at 1, an accepted character lands in the middle: digit 7 gives "172",
  // and a refused one leaves "12".
  rig.Retype(qPrintable(box), "12");
  QCOMPARE(edit->text(), QString("12"));
  edit->setCursorPosition(1);
  // SendKey rather than keyClick, so the text can differ from what the key code alone would give.
  SendKey(edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers), text);
  QCOMPARE(edit->text(), passes ? "1" + text + "2" : QString("12"));
  // The form's stored text follows the widget whether the key was taken or refused.
  QCOMPARE(QString::fromStdString(rig.window->Core().form.Text(box.toStdString())), edit->text());
  QCOMPARE(rig.Queued(), Texts{});
}

void ParamsWidgetTest::keysWithoutCharacterKeepTheText_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
  QTest::newRow("Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier);
  QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier);
  QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
  QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << int(Qt::NoModifier);
  QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
}

void ParamsWidgetTest::keysWithoutCharacterKeepTheText() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  Rig rig;
  rig.Unlock();
  // A digit on the clipboard would show up if any of these keys pasted.
  QGuiApplication::clipboard()->setText("7");
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    QLineEdit* edit = rig.Edit(box);
    rig.Retype(box, "123");
    rig.Queued();  // leaving the other box sent its value
    // The caret is tried at the end and in the middle. It must not move, and the text must not
    // change.
    for (int caret : {3, 2}) {
      edit->setCursorPosition(caret);
      QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
      QVERIFY2(edit->text() == "123", qPrintable(QString(box) + ": " + edit->text()));
      QCOMPARE(edit->cursorPosition(), caret);
    }
    QCOMPARE(rig.Queued(), Texts{});
  }
}

void ParamsWidgetTest::editingKeysWork() {
  Rig rig;
  rig.Unlock();
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    QLineEdit* edit = rig.Edit(box);
    rig.Retype(box, "123");
    // Trace: "123" with Backspace gives "12"; Left then 5 gives "152"; Home then Delete gives
    // "52"; Right then full stop gives "5.2"; End then keypad 4 gives "5.24".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("12"));
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(edit->text(), QString("152"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QString("52"));
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Period);
    QCOMPARE(edit->text(), QString("5.2"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_4, Qt::KeypadModifier);
    QCOMPARE(edit->text(), QString("5.24"));
    QCOMPARE(QString::fromStdString(rig.window->Core().form.Text(box)), QString("5.24"));
  }
}

void ParamsWidgetTest::pasteCannotBringInALetter() {
  Rig rig;
  rig.Unlock();
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    QLineEdit* edit = rig.Edit(box);
    rig.Retype(box, "1");
    QGuiApplication::clipboard()->setText("12a.5");
    // Ctrl+V with a letter on the clipboard is refused as a whole, so the text stays "1".
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("1"));
    // Shift+Insert and paste() are only required to keep the letter out; whether the digits get in
    // is not checked.
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY2(!edit->text().contains('a'), qPrintable(edit->text()));
    edit->paste();
    QVERIFY2(!edit->text().contains('a'), qPrintable(edit->text()));
    QCOMPARE(QString::fromStdString(rig.window->Core().form.Text(box)), edit->text());
    // A clean number pastes as usual.
    edit->clear();
    QGuiApplication::clipboard()->setText("2.5");
    edit->paste();
    QCOMPARE(edit->text(), QString("2.5"));
  }
}

void ParamsWidgetTest::sixthCharacterCannotBeTyped() {
  Rig rig;
  rig.Unlock();
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    QLineEdit* edit = rig.Edit(box);
    // "12.45" is already five characters, so a sixth is refused at the end and at the front alike.
    rig.Retype(box, "12.45");
    QTest::keyClick(edit, Qt::Key_6);
    QCOMPARE(edit->text(), QString("12.45"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_9);
    QCOMPARE(edit->text(), QString("12.45"));
  }
}

void ParamsWidgetTest::instrumentValuesLongerThanTheLimitStandWhole() {
  // The five-character limit is the operator's; what the instrument reports is shown whole.
  Rig rig;
  rig.pty.WriteFrame("Sini1");
  rig.pty.WriteFrame("Fscl-2.5");
  rig.pty.WriteFrame("Sinv-1.25");
  // Reported values are shown with three decimals: "-2.500" has six characters, one over the
  // operator's limit.
  QTRY_COMPARE_WITH_TIMEOUT(rig.Edit("FullScaleBox")->text(), QString("-2.500"), kWait);
  QTRY_COMPARE_WITH_TIMEOUT(rig.Edit("SetPBox")->text(), QString("-1.250"), kWait);
  // Shortening it is allowed; growing it again beyond the limit is not.
  rig.Unlock();
  QLineEdit* edit = rig.Edit("FullScaleBox");
  edit->setFocus();
  // Caret at the end, 6. Backspace gives "-2.50", five characters, so a typed 7 would make six and
  // is refused. Selecting the 0 at 4 and typing 7 replaces it and stays at five. Pasting "88"
  // would grow the text and is refused.
  edit->setCursorPosition(6);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QString("-2.50"));
  QTest::keyClick(edit, Qt::Key_7);
  QCOMPARE(edit->text(), QString("-2.50"));
  edit->setSelection(4, 1);
  QTest::keyClick(edit, Qt::Key_7);
  QCOMPARE(edit->text(), QString("-2.57"));
  QApplication::clipboard()->setText("88");
  edit->setCursorPosition(5);
  edit->paste();
  QCOMPARE(edit->text(), QString("-2.57"));
}

void ParamsWidgetTest::entryAndLeaving_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("how");    // "enter", "tab", "focus", "click"
  QTest::addColumn<QString>("sent");   // empty: refused with "Number Input Error"
  QTest::addColumn<QString>("after");  // the box's text afterwards
  const auto row = [](const char* locale, const char* box, const char* typed,
                      const char* how) -> QTestData& {
    // "dot" selects en_US and anything else de_DE. The returned row still takes the sent and after
    // columns.
    return QTest::addRow("%s %s %s %s", locale, box, typed, how)
           << QString(locale == QString("dot") ? "en_US" : "de_DE") << box << typed << how;
  };
  // A full stop as the locale's mark.
  row("dot", "FullScaleBox", "12.5", "enter") << "Fscl12.5"
                                              << "12.5";
  row("dot", "FullScaleBox", "12.5", "tab") << "Fscl12.5"
                                            << "12.5";
  row("dot", "FullScaleBox", "1.2.3", "enter") << ""
                                               << "1.2.3";
  row("dot", "FullScaleBox", "1.2.3", "tab") << ""
                                             << "1.2.3";
  row("dot", "FullScaleBox", "1.2.3", "focus") << ""
                                               << "1.2.3";
  // Under en_US a single comma is accepted. The command carries a full stop (Fscl1.5) while the
  // box keeps "1,5".
  row("dot", "FullScaleBox", "1,5", "enter") << "Fscl1.5"
                                             << "1,5";
  row("dot", "FullScaleBox", "1..5", "enter") << ""
                                              << "1..5";
  // An empty box is not refused: Fscl is sent with no number.
  row("dot", "FullScaleBox", "", "enter") << "Fscl"
                                          << "";
  row("dot", "SetPBox", "25", "enter") << "Sinv25"
                                       << "25";
  row("dot", "SetPBox", "25", "click") << "Sinv25"
                                       << "25";
  row("dot", "SetPBox", "1.2.3", "enter") << ""
                                          << "1.2.3";
  row("dot", "SetPBox", "1.2.3", "tab") << ""
                                        << "1.2.3";
  // Leaving the set point box removes one of a doubled mark: "1..5" becomes "1.5" and is sent, and
  // "1...5" becomes "1..5" and is still refused. Enter does no such clean-up and refuses "1..5".
  row("dot", "SetPBox", "1..5", "tab") << "Sinv1.5"
                                       << "1.5";
  row("dot", "SetPBox", "1..5", "focus") << "Sinv1.5"
                                         << "1.5";
  row("dot", "SetPBox", "1..5", "enter") << ""
                                         << "1..5";
  row("dot", "SetPBox", "1...5", "tab") << ""
                                        << "1..5";
  // A comma as the locale's mark.
  row("comma", "FullScaleBox", "1,5", "enter") << "Fscl1.5"
                                               << "1,5";
  row("comma", "FullScaleBox", "1,5", "tab") << "Fscl1.5"
                                             << "1,5";
  row("comma", "FullScaleBox", "1,2,3", "enter") << ""
                                                 << "1,2,3";
  row("comma", "FullScaleBox", "1,2,3", "focus") << ""
                                                 << "1,2,3";
  // With a comma as the mark, Enter in the full scale box refuses repeated commas but sends
  // "1.2.3" as typed.
  row("comma", "FullScaleBox", "1.2.3", "enter") << "Fscl1.2.3"
                                                 << "1.2.3";
  // Leaving the set point box under the comma mark works the other way round to Enter: "1.2.3" is
  // refused, and "1,2,3" is sent as Sinv1.2.3 while the box keeps the commas.
  row("comma", "SetPBox", "1.2.3", "tab") << ""
                                          << "1.2.3";
  row("comma", "SetPBox", "1,2,3", "tab") << "Sinv1.2.3"
                                          << "1,2,3";
  row("comma", "SetPBox", "1,2,3", "enter") << ""
                                            << "1,2,3";
  row("comma", "SetPBox", "1.2.3", "enter") << "Sinv1.2.3"
                                            << "1.2.3";
  row("comma", "SetPBox", "1..5", "click") << "Sinv1.5"
                                           << "1.5";
}

void ParamsWidgetTest::entryAndLeaving() {
  QFETCH(QString, locale);
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(QString, how);
  QFETCH(QString, sent);
  QFETCH(QString, after);
  // Set before the Rig is built, because the window takes its decimal mark then; the next line
  // confirms which mark it took.
  QLocale::setDefault(QLocale(locale));
  Rig rig;
  QVERIFY(rig.active);
  QCOMPARE(rig.window->Core().params.DecimalSeparator(), locale == "en_US" ? '.' : ',');
  rig.Unlock();
  QLineEdit* edit = rig.Edit(qPrintable(box));
  rig.Retype(qPrintable(box), typed);
  QCOMPARE(edit->text(), typed);
  QVERIFY(edit->hasFocus());
  QLineEdit* other = rig.Edit("PasswordBox");
  if (how == "enter") {
    QTest::keyClick(edit, Qt::Key_Return);
  } else if (how == "tab") {
    QTest::keyClick(edit, Qt::Key_Tab);
  } else if (how == "focus") {
    other->setFocus();
  } else {
    QTest::mouseClick(other, Qt::LeftButton);
  }
  // An empty sent column marks a refused row: one "Number Input Error" box and no command.
  const bool refused = sent.isEmpty();
  if (refused) {
    QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
    QCOMPARE(rig.boxes.shown[0].text, std::string("Number Input Error"));
    QCOMPARE(rig.boxes.shown[0].caption, std::string("Vevedo"));
    QVERIFY(rig.boxes.shown[0].buttons == MsgButtons::Ok);
    QCOMPARE(rig.Queued(), Texts{});
  } else {
    QVERIFY(rig.boxes.shown.empty());
    QCOMPARE(rig.Queued(), Texts{sent});
  }
  QCOMPARE(edit->text(), after);
  // Enter does not move the focus either way, so focus is checked only when the operator leaves
  // the box.
  if (how != "enter") {
    // Leaving with a refused text keeps the operator in the box; otherwise the focus moves on.
    if (refused) {
      // The focus may be put back after the event that took it away, hence the retry.
      QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kWait);
    } else {
      QVERIFY(!edit->hasFocus());
    }
  }
}

void ParamsWidgetTest::leavingWithAnErrorKeepsTheFocus_data() {
  QTest::addColumn<QString>("box");
  QTest::newRow("full scale") << "FullScaleBox";
  QTest::newRow("set point") << "SetPBox";
}

void ParamsWidgetTest::leavingWithAnErrorKeepsTheFocus() {
  QFETCH(QString, box);
  Rig rig;
  QVERIFY(rig.active);
  rig.Unlock();
  QLineEdit* edit = rig.Edit(qPrintable(box));
  rig.Retype(qPrintable(box), "1.2.3");
  // The first Tab is refused and holds the focus. The second is refused again, raising a second
  // box.
  QTest::keyClick(edit, Qt::Key_Tab);
  QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kWait);
  QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
  // Still held on a second try; corrected, the focus moves on and the value goes out once.
  QTest::keyClick(edit, Qt::Key_Tab);
  QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kWait);
  QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
  QCOMPARE(rig.Queued(), Texts{});
  // Two Backspaces remove ".3", leaving "1.2". The next Tab is accepted without a new box and
  // sends the value once.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QString("1.2"));
  QTest::keyClick(edit, Qt::Key_Tab);
  QTRY_VERIFY_WITH_TIMEOUT(!edit->hasFocus(), kWait);
  QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
  QCOMPARE(rig.Queued(), Texts{(box == "SetPBox" ? "Sinv1.2" : "Fscl1.2")});
}

void ParamsWidgetTest::refusedLeaveToTheOtherBoxLeavesItAlone_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("fromText");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("toText");
  QTest::addColumn<bool>("click");
  QTest::newRow("full scale to a good set point") << "FullScaleBox"
                                                  << "1.2.3"
                                                  << "SetPBox"
                                                  << "7" << true;
  QTest::newRow("set point to a good full scale") << "SetPBox"
                                                  << "1.2.3"
                                                  << "FullScaleBox"
                                                  << "90" << false;
  QTest::newRow("both refused, click") << "FullScaleBox"
                                       << "1.2.3"
                                       << "SetPBox"
                                       << "4.5.6" << true;
  QTest::newRow("both refused, focus") << "SetPBox"
                                       << "4.5.6"
                                       << "FullScaleBox"
                                       << "1.2.3" << false;
}

void ParamsWidgetTest::refusedLeaveToTheOtherBoxLeavesItAlone() {
  QFETCH(QString, from);
  QFETCH(QString, fromText);
  QFETCH(QString, to);
  QFETCH(QString, toText);
  QFETCH(bool, click);
  Rig rig;
  QVERIFY(rig.active);
  rig.Unlock();
  // Set the other box's text without going through it, so it is not the one being left.
  rig.window->Core().form.SetText(to.toStdString(), toText.toStdString());
  QLineEdit* source = rig.Edit(qPrintable(from));
  QLineEdit* target = rig.Edit(qPrintable(to));
  rig.Retype(qPrintable(from), fromText);
  if (click) {
    QTest::mouseClick(target, Qt::LeftButton);
  } else {
    target->setFocus();
  }
  // The refusal pulls the focus back to the box being left.
  QTRY_VERIFY_WITH_TIMEOUT(source->hasFocus(), kWait);
  // Let any focus traffic settle: the box the operator tried to reach must not have been
  // checked, sent or allowed to pull the focus to itself.
  QTest::qWait(200);
  QVERIFY(source->hasFocus());
  QCOMPARE(rig.boxes.shown.size(), std::size_t{1});
  QCOMPARE(rig.Queued(), Texts{});
  // The target box's text stays exactly as set, so it was neither rewritten nor cleaned.
  QCOMPARE(target->text(), toText);
}

void ParamsWidgetTest::fullScaleEnterPullsTheSetPointDown_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("setpoint");
  QTest::addColumn<QString>("fullScale");
  QTest::addColumn<QStringList>("sent");
  QTest::addColumn<QString>("setpointAfter");
  // A set point above the new full scale is pulled down to it, and Sinv follows Fscl. Below or
  // equal is left alone, and "50.0" counts as equal to "50".
  QTest::newRow("above") << "en_US"
                         << "80"
                         << "50" << QStringList{"Fscl50", "Sinv50"} << "50";
  QTest::newRow("below") << "en_US"
                         << "30"
                         << "50" << QStringList{"Fscl50"} << "30";
  QTest::newRow("equal") << "en_US"
                         << "50.0"
                         << "50" << QStringList{"Fscl50"} << "50.0";
  QTest::newRow("above, decimals") << "en_US"
                                   << "12.5"
                                   << "12.25" << QStringList{"Fscl12.25", "Sinv12.25"} << "12.25";
  QTest::newRow("comma mark, above") << "de_DE"
                                     << "80"
                                     << "50" << QStringList{"Fscl50", "Sinv50"} << "50";
  // The comparison reads numbers with a full stop only, so 1,5 counts as 1.
  QTest::newRow("comma mark, comma full scale") << "de_DE"
                                                << "1,2"
                                                << "1,5" << QStringList{"Fscl1.5"} << "1,2";
  // The full scale "1,5" counts as 1, so the set point of 2 is above it. The set point box takes
  // "1,5" and Sinv1.5 is sent. In the row above, "1,2" and "1,5" both count as 1, so nothing is
  // pulled.
  QTest::newRow("comma mark, comma full scale below")
      << "de_DE"
      << "2"
      << "1,5" << QStringList{"Fscl1.5", "Sinv1.5"} << "1,5";
}

void ParamsWidgetTest::fullScaleEnterPullsTheSetPointDown() {
  QFETCH(QString, locale);
  QFETCH(QString, setpoint);
  QFETCH(QString, fullScale);
  QFETCH(QStringList, sent);
  QFETCH(QString, setpointAfter);
  QLocale::setDefault(QLocale(locale));
  Rig rig;
  rig.Unlock();
  rig.Retype("SetPBox", setpoint);
  rig.Retype("FullScaleBox", fullScale);
  rig.Queued();  // leaving the set point box sent it; only the Enter counts here
  QTest::keyClick(rig.Edit("FullScaleBox"), Qt::Key_Return);
  QCOMPARE(rig.Queued(), sent);
  QCOMPARE(rig.Edit("SetPBox")->text(), setpointAfter);
}

void ParamsWidgetTest::enterThenLeavingSendsTwice() {
  // The pump keeps running here, so both sends are seen as real frames on the pseudo-terminal.
  Rig rig(false);
  QVERIFY(rig.active);
  QVERIFY(rig.pty.WaitForFrame("?Sync", kWait));
  rig.Unlock();
  QLineEdit* edit = rig.Edit("FullScaleBox");
  rig.Retype("FullScaleBox", "75");
  QTest::keyClick(edit, Qt::Key_Return);
  QVERIFY(rig.pty.WaitForFrame("Fscl75", kWait));
  // The instrument's answer rewrites the box before the operator leaves it.
  rig.pty.WriteFrame("Fscl75");
  QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QString("75.00"), kWait);
  QTest::keyClick(edit, Qt::Key_Tab);
  // On Tab the rewritten "75.00" is sent again, so Enter and leaving each send once, with
  // different texts.
  QVERIFY(rig.pty.WaitForFrame("Fscl75.00", kWait));
  // Each frame is counted among those read, to show neither send was doubled.
  const std::vector<std::string> frames = vevedo::testing::DecodeFrames(rig.pty.ReadAvailable());
  QCOMPARE(std::count(frames.begin(), frames.end(), "Fscl75"), 1);
  QCOMPARE(std::count(frames.begin(), frames.end(), "Fscl75.00"), 1);
}

// ---- zeroing ----

void ParamsWidgetTest::zeroing_data() {
  QTest::addColumn<MsgAnswer>("answer");
  QTest::newRow("OK") << MsgAnswer::Ok;
  QTest::newRow("Cancel") << MsgAnswer::Cancel;
}

void ParamsWidgetTest::zeroing() {
  QFETCH(MsgAnswer, answer);
  Rig rig;
  // Complete, but not offered on screen.
  QAction* entry = rig.window->Binder().Action("ZeroMeter");
  QVERIFY(!entry->isVisible());
  QVERIFY(!entry->isEnabled());
  // One answer is primed for each of the two clicks, because each click asks again.
  rig.boxes.Answer(answer);
  rig.boxes.Answer(answer);
  // MenuClick goes to the core directly, past the disabled entry. Each click raises its own
  // warning and, on OK, queues one Zero, so two clicks give two boxes and two commands.
  rig.window->Core().MenuClick("ZeroMeter");
  rig.window->Core().MenuClick("ZeroMeter");
  QCOMPARE(rig.boxes.shown.size(), std::size_t{2});
  QCOMPARE(rig.boxes.shown[0].text,
           std::string("Warning!  Check that there is zero flow through the meter"));
  QCOMPARE(rig.boxes.shown[0].caption, std::string("Vevedo"));
  QVERIFY(rig.boxes.shown[0].buttons == MsgButtons::OkCancel);
  QCOMPARE(rig.Queued(), (answer == MsgAnswer::Ok ? Texts{"Zero", "Zero"} : Texts{}));
}

QTEST_MAIN(ParamsWidgetTest)
#include "params_widget_test.moc"
