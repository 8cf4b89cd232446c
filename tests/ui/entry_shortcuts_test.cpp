// The standard editing shortcuts in the full scale and set point boxes, under a locale whose
// decimal mark is a full stop and one whose mark is a comma: select all, copy, cut, paste (still
// held to digits and decimal marks), undo and redo, with the window's model following every change
// and nothing sent to the instrument while the operator edits.
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <string>

#include "tests/ui/support/main_window_rig.h"
#include "ui/main_window_widget.h"

using vevedo::testing::TestPty;

namespace {

constexpr int kPort = 7;

// The main window on a pseudo-terminal, unlocked, with its pump stopped once the start's query
// has gone, so whatever the editing queued is still in the queue.
struct Rig : vevedo::testing::MainWindowRig {
  Rig() : pty(folder, kPort) {
    Load(kPort);
    Activate();
    window->Timer2().stop();
    window->Core().link.commQueue.clear();
    TypePassword("4817");
  }
  QString Model(const QString& box) const {
    return QString::fromStdString(window->Core().form.Text(box.toStdString()));
  }

  TestPty pty;
};

void Press(QWidget* widget, QKeySequence::StandardKey shortcut) {
  const QKeyCombination keys = QKeySequence::keyBindings(shortcut).value(0)[0];
  QTest::keyClick(widget, keys.key(), keys.keyboardModifiers());
}

}  // namespace

class EntryShortcutsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QLocale::setDefault(QLocale::c()); }
  void shortcutsEditAsInAnyTextBox_data();
  void shortcutsEditAsInAnyTextBox();
};

void EntryShortcutsTest::shortcutsEditAsInAnyTextBox_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("mark");
  for (const char* box : {"FullScaleBox", "SetPBox"}) {
    QTest::addRow("full stop %s", box) << "en_US" << box << ".";
    QTest::addRow("comma %s", box) << "de_DE" << box << ",";
  }
}

void EntryShortcutsTest::shortcutsEditAsInAnyTextBox() {
  QFETCH(QString, locale);
  QFETCH(QString, box);
  QFETCH(QString, mark);
  QLocale::setDefault(QLocale(locale));
  Rig rig;
  QVERIFY(rig.active);
  QVERIFY(rig.Unlocked());
  QCOMPARE(QString(rig.window->Core().params.DecimalSeparator()), mark);
  QLineEdit* edit = rig.Edit(box.toStdString());
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  edit->setFocus();
  const QString typed = "12" + mark + "5";
  QTest::keyClicks(edit, typed);
  QCOMPARE(edit->text(), typed);

  // Select all, then a digit replaces the whole text.
  Press(edit, QKeySequence::SelectAll);
  QCOMPARE(edit->selectedText(), typed);
  QTest::keyClick(edit, Qt::Key_7);
  QCOMPARE(edit->text(), QString("7"));
  QCOMPARE(rig.Model(box), QString("7"));

  // Undo brings the typed text back, redo the digit again.
  Press(edit, QKeySequence::Undo);
  QCOMPARE(edit->text(), typed);
  QCOMPARE(rig.Model(box), typed);
  Press(edit, QKeySequence::Redo);
  QCOMPARE(edit->text(), QString("7"));
  QCOMPARE(rig.Model(box), QString("7"));
  Press(edit, QKeySequence::Undo);
  QCOMPARE(edit->text(), typed);

  // Copy leaves the text; cut takes it away.
  Press(edit, QKeySequence::SelectAll);
  Press(edit, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), typed);
  QCOMPARE(edit->text(), typed);
  clipboard->clear();
  Press(edit, QKeySequence::SelectAll);
  Press(edit, QKeySequence::Cut);
  QCOMPARE(clipboard->text(), typed);
  QCOMPARE(edit->text(), QString());
  QCOMPARE(rig.Model(box), QString());

  // Paste puts it back, and the caret after it.
  Press(edit, QKeySequence::Paste);
  QCOMPARE(edit->text(), typed);
  QCOMPARE(edit->cursorPosition(), typed.size());
  QCOMPARE(rig.Model(box), typed);

  // A paste is still held to digits and decimal marks, and to the box's five characters.
  for (const QString& refused : {QString("3a"), QString("-3"), QString("99" + mark + "999")}) {
    clipboard->setText(refused);
    Press(edit, QKeySequence::SelectAll);
    Press(edit, QKeySequence::Paste);
    QVERIFY2(edit->text() == typed, qPrintable(refused + " gave " + edit->text()));
  }
  clipboard->setText("3" + mark + "25");
  Press(edit, QKeySequence::SelectAll);
  Press(edit, QKeySequence::Paste);
  QCOMPARE(edit->text(), "3" + mark + "25");
  QCOMPARE(rig.Model(box), "3" + mark + "25");

  // Editing sends nothing; only Enter or leaving the box does.
  QCOMPARE(vevedo::testing::TakeQueued(*rig.window), QStringList{});
  QVERIFY(rig.boxes.shown.empty());
}

QTEST_MAIN(EntryShortcutsTest)
#include "entry_shortcuts_test.moc"
