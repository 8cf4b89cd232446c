// The digit-by-digit numeric field driving a real QLineEdit through its adapter.
#include <QLineEdit>
#include <QTest>

#include "layout/numeric_text_box.h"
#include "ui/line_edit_text_box.h"

using vevedo::layout::NumericTextBox;
using vevedo::ui::LineEditTextBox;

// Each slot joins a NumericTextBox to a LineEditTextBox wrapping a real QLineEdit. The field's
// edits can then be read back as the widget's text and caret.
class NumericTextBoxWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void upAtTheTensStepsAndClampsOnTheWidget() {
    QLineEdit edit;
    LineEditTextBox box(&edit);
    NumericTextBox field;
    field.LetNumBox(box);
    field.LetNumericMax(50);
    field.LetNumericMin(0);
    field.LetValue(49.5);
    QCOMPARE(edit.text(), QString("49.5"));

    // The caret sits between the 4 and the 9. Up then adds ten: 49.5 becomes 59.5, which is above
    // the maximum of 50, so the text shows 50.0 and the caret stays at 1.
    edit.setCursorPosition(1);
    field.Click();
    // Up comes back as 0, whereas the One key in the next test comes back as 49, the character
    // code of '1'.
    QCOMPARE(field.Key_Down(NumericTextBox::kKeyUp), std::int16_t{0});
    QCOMPARE(edit.text(), QString("50.0"));
    QCOMPARE(edit.cursorPosition(), 1);

    field.LetValue(0);
    // Down at the minimum of 0 cannot go lower, so the text stays at 0.0.
    edit.setCursorPosition(3);
    field.Click();
    field.Key_Down(NumericTextBox::kKeyDown);
    QCOMPARE(edit.text(), QString("0.0"));
  }

  void theOneKeyReplacesTheDigitAtTheCaret() {
    QLineEdit edit;
    LineEditTextBox box(&edit);
    NumericTextBox field;
    field.LetNumBox(box);
    field.LetNumericMax(100);
    field.LetNumericMin(0);
    field.LetValue(25.5);
    // With the caret before the 2 of 25.5, the One key overwrites that digit, giving 15.5, and
    // moves the caret past it.
    edit.setCursorPosition(0);
    field.Click();
    QCOMPARE(field.Key_Down(NumericTextBox::kKeyOne), std::int16_t{49});
    QCOMPARE(edit.text(), QString("15.5"));
    QCOMPARE(edit.cursorPosition(), 1);
  }

  void unlimitedLineEditReportsNoLimit_data() {
    QTest::addColumn<int>("qtMaxLength");
    QTest::addColumn<int>("reported");
    // The QLineEdit default of 32767 is reported as 0, meaning no limit; any other length is
    // passed through unchanged.
    QTest::newRow("Qt default") << 32767 << 0;
    QTest::newRow("five") << 5 << 5;
  }

  void unlimitedLineEditReportsNoLimit() {
    QFETCH(int, qtMaxLength);
    QFETCH(int, reported);
    QLineEdit edit;
    edit.setMaxLength(qtMaxLength);
    QCOMPARE(LineEditTextBox(&edit).MaxLength(), reported);
  }

  void selectionIsReplacedAndKeptInsideTheText() {
    QLineEdit edit("12345");
    LineEditTextBox box(&edit);
    // A start past the end is pulled back to the text length, 5. A length of 10 from position 2
    // covers only the three remaining characters, "345". Replacing them with "9" gives "129" with
    // the caret after the insert.
    box.SetSelStart(99);
    QCOMPARE(box.SelStart(), 5);
    box.SetSelStart(2);
    box.SetSelLength(10);
    QCOMPARE(edit.selectedText(), QString("345"));
    box.SetSelText("9");
    QCOMPARE(box.Text(), std::string("129"));
    QCOMPARE(box.SelStart(), 3);
  }

  void aDeletedLineEditIsHarmless() {
    auto* edit = new QLineEdit("7");
    LineEditTextBox box(edit);
    // Once the widget is deleted, the setters have no effect, and the getters return empty text
    // and a length of 0.
    delete edit;
    box.SetText("1");
    box.SetSelLength(1);
    QCOMPARE(box.Text(), std::string());
    QCOMPARE(box.MaxLength(), 0);
  }
};

QTEST_MAIN(NumericTextBoxWidgetTest)
#include "numeric_text_box_widget_test.moc"
