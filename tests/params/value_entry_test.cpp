/*
 * Exercises the handlers behind the two value boxes, FullScaleBox and SetPBox, through the
 * ParamsTest fixture. In that fixture, form holds each box's text, changes receives key presses
 * and leave events, link.commQueue collects the commands those events send, and boxes records
 * every message box shown while answering it from the scripted boxes.answers list. Key filtering
 * comes first, through KeyCheck and the KeyDown handlers, then the text helpers IsEntryText,
 * FilterEntryText, CountMarks and CollapseDoubleStops. Whole entries follow, ended by Enter or by
 * leaving a box, under either decimal mark, including how Enter in FullScaleBox pulls the set
 * point down.
 */
#include "params/value_entry.h"

#include <ostream>
#include <string>
#include <vector>

#include "params_fixture.h"

namespace vevedo::params::testing {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using Strings = std::vector<std::string>;

using ValueEntryTest = ParamsTest;

// One KeyCheck expectation: a key code, and whether KeyCheck lets it through unchanged or must
// turn it into 0.
struct KeyRow {
  int code;
  bool allowed;
};

// Names each parameter by its code in gtest's output, so a failing row reads as, say, key 189
// instead of raw struct bytes.
void PrintTo(const KeyRow& row, std::ostream* out) { *out << "key " << row.code; }

class KeyCheckTable : public ::testing::TestWithParam<KeyRow> {};

// KeyCheck edits both arguments in place. The code is zeroed when refused, and the shift state
// must come back untouched for every shift value tried.
TEST_P(KeyCheckTable, RefusedCodesBecomeZero) {
  const KeyRow row = GetParam();
  for (int shift : {0, 1, 2, 4, 7}) {  // Shift, Ctrl and Alt make no difference
    int code = row.code;
    int shiftState = shift;
    KeyCheck(code, shiftState);
    EXPECT_EQ(code, row.allowed ? row.code : 0) << "shift " << shift;
    EXPECT_EQ(shiftState, shift);
  }
}

// Codes expected to pass KeyCheck, including 13, the code these tests press as Enter.
INSTANTIATE_TEST_SUITE_P(
    Allowed, KeyCheckTable,
    ::testing::Values(KeyRow{48, true}, KeyRow{53, true}, KeyRow{57, true}, KeyRow{96, true},
                      KeyRow{105, true}, KeyRow{109, true}, KeyRow{110, true}, KeyRow{188, true},
                      KeyRow{189, true}, KeyRow{190, true}, KeyRow{8, true}, KeyRow{9, true},
                      KeyRow{12, true}, KeyRow{13, true}, KeyRow{33, true}, KeyRow{34, true},
                      KeyRow{35, true}, KeyRow{36, true}, KeyRow{37, true}, KeyRow{38, true},
                      KeyRow{39, true}, KeyRow{40, true}, KeyRow{45, true}, KeyRow{46, true},
                      KeyRow{112, true}, KeyRow{118, true}, KeyRow{123, true}));

// Codes KeyCheck must zero, including values wider than a byte (304, 65535) and a negative one, so
// out-of-range input must also come back as 0.
INSTANTIATE_TEST_SUITE_P(
    Refused, KeyCheckTable,
    ::testing::Values(KeyRow{0, false}, KeyRow{7, false}, KeyRow{10, false}, KeyRow{11, false},
                      KeyRow{14, false}, KeyRow{16, false}, KeyRow{17, false}, KeyRow{18, false},
                      KeyRow{27, false}, KeyRow{32, false}, KeyRow{41, false}, KeyRow{44, false},
                      KeyRow{47, false}, KeyRow{58, false}, KeyRow{65, false}, KeyRow{69, false},
                      KeyRow{86, false}, KeyRow{95, false}, KeyRow{106, false}, KeyRow{107, false},
                      KeyRow{108, false}, KeyRow{111, false}, KeyRow{124, false},
                      KeyRow{187, false}, KeyRow{191, false}, KeyRow{222, false},
                      KeyRow{304, false}, KeyRow{-1, false}, KeyRow{65535, false}));

// What a box's KeyDown handler should do with one key: report it swallowed or not, and leave this
// code behind.
struct SwallowRow {
  int code;
  bool swallowed;
  int codeAfter;
};

void PrintTo(const SwallowRow& row, std::ostream* out) { *out << "key " << row.code; }

// Uses the whole ParamsTest fixture because the test checks that box texts, the command queue and
// the message boxes all stay untouched.
class EntryKeyDown : public ParamsTest, public ::testing::WithParamInterface<SwallowRow> {};

// Keys other than Enter never touch the text or the queue: the binding drops a swallowed key
// before it types anything, and lets every other key through to the box.
TEST_P(EntryKeyDown, SwallowsRefusedAndMinusKeysInBothBoxes) {
  const SwallowRow row = GetParam();
  form.SetText("FullScaleBox", "12");
  form.SetText("SetPBox", "3");
  int code = row.code;
  // FullScaleBox gets shift state 0 and SetPBox gets 1, and both must match the same row, so the
  // outcome cannot depend on the shift state.
  EXPECT_EQ(changes.FullScaleBox_KeyDown(code, 0), row.swallowed);
  EXPECT_EQ(code, row.codeAfter);
  // The first handler may have rewritten the code, so it is reset before SetPBox gets the same
  // key.
  code = row.code;
  EXPECT_EQ(changes.SetPBox_KeyDown(code, 1), row.swallowed);
  EXPECT_EQ(code, row.codeAfter);
  EXPECT_EQ(form.Text("FullScaleBox"), "12");
  EXPECT_EQ(form.Text("SetPBox"), "3");
  EXPECT_TRUE(link.commQueue.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

// There are three kinds of row. Codes KeyCheck refuses (65, 16, 17, 32, 86, 107) are swallowed and
// come back as 0. 109 and 189 pass KeyCheck yet are still swallowed, keeping their code. The rest
// pass KeyCheck and reach the box unchanged.
INSTANTIATE_TEST_SUITE_P(Keys, EntryKeyDown,
                         ::testing::Values(SwallowRow{109, true, 109}, SwallowRow{189, true, 189},
                                           SwallowRow{65, true, 0}, SwallowRow{16, true, 0},
                                           SwallowRow{17, true, 0}, SwallowRow{32, true, 0},
                                           SwallowRow{86, true, 0}, SwallowRow{107, true, 0},
                                           SwallowRow{48, false, 48}, SwallowRow{57, false, 57},
                                           SwallowRow{96, false, 96}, SwallowRow{110, false, 110},
                                           SwallowRow{188, false, 188}, SwallowRow{190, false, 190},
                                           SwallowRow{8, false, 8}, SwallowRow{9, false, 9},
                                           SwallowRow{12, false, 12}, SwallowRow{35, false, 35},
                                           SwallowRow{37, false, 37}, SwallowRow{45, false, 45},
                                           SwallowRow{46, false, 46}, SwallowRow{112, false, 112},
                                           SwallowRow{123, false, 123}));

// Enter is the key that sends. A false return means it was not swallowed, and each box queues its
// mnemonic followed by its own text. The set point of 10 is below the full scale of 20, so
// FullScaleBox adds no set-point command.
TEST_F(ValueEntryTest, EnterKeyPassesAndSends) {
  form.SetText("FullScaleBox", "20");
  form.SetText("SetPBox", "10");
  int code = 13;
  EXPECT_FALSE(changes.FullScaleBox_KeyDown(code, 0));
  EXPECT_EQ(code, 13);
  // code still holds 13 after the first call, so the same Enter goes to SetPBox.
  EXPECT_FALSE(changes.SetPBox_KeyDown(code, 0));
  EXPECT_EQ(Queued(), (Strings{"Fscl20", "Sinv10"}));
}

// Only digits, full stops and commas pass, in any number and order, and an empty text passes too.
// Signs, exponents, spaces and every other character are refused.
TEST(EntryText, OnlyDigitsAndDecimalMarks) {
  for (const char* good : {"", "0", "0123456789", "1.5", "1,5", "..,,"}) {
    EXPECT_TRUE(IsEntryText(good)) << good;
  }
  for (const char* bad : {"-", "-1", "+1", "1e3", " 1", "1 ", "!", "\"", "a", "\xB2", "1/2"}) {
    EXPECT_FALSE(IsEntryText(bad)) << bad;
  }
}

// FilterEntryText drops each refused character and keeps the rest in their original order, so its
// result passes IsEntryText, as the last check shows.
TEST(EntryText, FilterKeepsDigitsAndMarksInOrder) {
  EXPECT_EQ(FilterEntryText(""), "");
  EXPECT_EQ(FilterEntryText("12.5"), "12.5");
  EXPECT_EQ(FilterEntryText(" -1a2.3,4!\xB9"), "12.3,4");
  EXPECT_EQ(FilterEntryText("!\"#$%&"), "");
  EXPECT_TRUE(IsEntryText(FilterEntryText("x9y.8z")));
}

// Only the given mark is counted: in 1,2.3 the full stop is ignored when commas are counted.
TEST(DecimalMarks, CountedOverTheWholeText) {
  EXPECT_EQ(CountMarks("", '.'), 0);
  EXPECT_EQ(CountMarks("12", '.'), 0);
  EXPECT_EQ(CountMarks(".1.2.", '.'), 3);
  EXPECT_EQ(CountMarks("1,2.3", ','), 1);
}

// Each pair of adjacent full stops becomes one, in a single left-to-right pass that never rescans
// its output. So 1...5 pairs the first two stops and keeps the third, giving 1..5, and ....
// becomes .. instead of a single stop.
TEST(DecimalMarks, DoubleStopsCollapseInOnePass) {
  EXPECT_EQ(CollapseDoubleStops(""), "");
  EXPECT_EQ(CollapseDoubleStops("1.5"), "1.5");
  EXPECT_EQ(CollapseDoubleStops("1..5"), "1.5");
  EXPECT_EQ(CollapseDoubleStops("1...5"), "1..5");
  EXPECT_EQ(CollapseDoubleStops("...."), "..");
  EXPECT_EQ(CollapseDoubleStops(".."), ".");
  EXPECT_EQ(CollapseDoubleStops("1..2..3"), "1.2.3");
}

enum class Box { FullScale, SetPoint };
enum class Event { Enter, Leave };

// One entry scenario: the locale's decimal mark, the box, whether the entry ends with Enter or by
// leaving, the typed text, and the expected refusal, queued commands and box text afterwards.
struct EntryCase {
  char separator;
  Box box;
  Event event;
  std::string text;
  bool refused;
  Strings queued;
  std::string textAfter;
};

void PrintTo(const EntryCase& entry, std::ostream* out) {
  *out << "mark '" << entry.separator << "' "
       << (entry.box == Box::FullScale ? "FullScaleBox " : "SetPBox ")
       << (entry.event == Event::Enter ? "Enter " : "leaving ") << '"' << entry.text << '"';
}

class ValueEntry : public ParamsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ValueEntry, SendsOrRefusesByDecimalMarks) {
  const EntryCase& entry = GetParam();
  changes.SetDecimalSeparator(entry.separator);
  const char* box = entry.box == Box::FullScale ? "FullScaleBox" : "SetPBox";
  form.SetText(box, entry.text);
  // A refusal shows an Ok-only error box, so exactly one Ok is scripted for it. Accepted rows
  // script none and must show no box.
  if (entry.refused) boxes.answers = {MsgAnswer::Ok};
  bool cancel = false;
  // Enter goes through the KeyDown handler with code 13. Leaving goes through the Validate
  // handler, which reports through cancel whether the focus must stay in the box.
  if (entry.event == Event::Enter) {
    int code = 13;
    if (entry.box == Box::FullScale) {
      EXPECT_FALSE(changes.FullScaleBox_KeyDown(code, 0));
    } else {
      EXPECT_FALSE(changes.SetPBox_KeyDown(code, 0));
    }
  } else if (entry.box == Box::FullScale) {
    changes.FullScaleBox_Validate(cancel);
  } else {
    changes.SetPBox_Validate(cancel);
  }
  EXPECT_EQ(Queued(), entry.queued);
  EXPECT_EQ(form.Text(box), entry.textAfter);
  if (entry.refused) {
    EXPECT_EQ(boxes.shown,
              (std::vector<ShownBox>{{"Number Input Error", "Vevedo", MsgButtons::Ok}}));
  } else {
    EXPECT_TRUE(boxes.shown.empty());
  }
  // Only a refusal while leaving holds the focus; Enter has no focus to hold.
  EXPECT_EQ(cancel, entry.refused && entry.event == Event::Leave);
}

// With a full stop as mark, two or more marks are refused on either event and the text stays as
// typed, while an empty box sends the bare mnemonic. Leaving SetPBox collapses double stops first:
// 1..5 is sent as 1.5 and the box is rewritten. 1...5 collapses only to 1..5, still two marks, so
// it is refused with 1..5 left in the box. Enter does no collapsing, so 1..5 is refused there.
INSTANTIATE_TEST_SUITE_P(
    FullStopLocale, ValueEntry,
    ::testing::Values(
        EntryCase{'.', Box::FullScale, Event::Enter, "1.2.3", true, {}, "1.2.3"},
        EntryCase{'.', Box::FullScale, Event::Leave, "1.2.3", true, {}, "1.2.3"},
        EntryCase{'.', Box::SetPoint, Event::Enter, "1.2.3", true, {}, "1.2.3"},
        EntryCase{'.', Box::SetPoint, Event::Leave, "1.2.3", true, {}, "1.2.3"},
        EntryCase{'.', Box::FullScale, Event::Enter, "12.5", false, {"Fscl12.5"}, "12.5"},
        EntryCase{'.', Box::FullScale, Event::Leave, "100", false, {"Fscl100"}, "100"},
        EntryCase{'.', Box::SetPoint, Event::Enter, "7.25", false, {"Sinv7.25"}, "7.25"},
        EntryCase{'.', Box::SetPoint, Event::Leave, "1..5", false, {"Sinv1.5"}, "1.5"},
        EntryCase{'.', Box::SetPoint, Event::Leave, "1...5", true, {}, "1..5"},
        EntryCase{'.', Box::SetPoint, Event::Enter, "1..5", true, {}, "1..5"},
        EntryCase{'.', Box::FullScale, Event::Enter, "", false, {"Fscl"}, ""},
        EntryCase{'.', Box::FullScale, Event::Leave, "", false, {"Fscl"}, ""},
        EntryCase{'.', Box::SetPoint, Event::Enter, "", false, {"Sinv"}, ""},
        EntryCase{'.', Box::SetPoint, Event::Leave, "", false, {"Sinv"}, ""}));

// With a comma as the locale's mark, Enter counts commas while leaving SetPBox counts full
// stops; every comma goes out as a full stop.
INSTANTIATE_TEST_SUITE_P(
    CommaLocale, ValueEntry,
    ::testing::Values(
        EntryCase{',', Box::FullScale, Event::Enter, "1,5", false, {"Fscl1.5"}, "1,5"},
        EntryCase{',', Box::FullScale, Event::Leave, "1,5", false, {"Fscl1.5"}, "1,5"},
        EntryCase{',', Box::FullScale, Event::Enter, "1,2,3", true, {}, "1,2,3"},
        EntryCase{',', Box::FullScale, Event::Leave, "1,2,3", true, {}, "1,2,3"},
        EntryCase{',', Box::SetPoint, Event::Leave, "1.2.3", true, {}, "1.2.3"},
        EntryCase{',', Box::SetPoint, Event::Leave, "1,2,3", false, {"Sinv1.2.3"}, "1,2,3"},
        EntryCase{',', Box::SetPoint, Event::Enter, "1,2,3", true, {}, "1,2,3"},
        EntryCase{',', Box::SetPoint, Event::Enter, "1.2.3", false, {"Sinv1.2.3"}, "1.2.3"},
        EntryCase{',', Box::SetPoint, Event::Leave, "1..5", false, {"Sinv1.5"}, "1.5"}));

// Setup for one Enter in FullScaleBox: the mark, both boxes' texts, the commands expected, and the
// set-point text expected afterwards.
struct PullDown {
  char separator;
  std::string fullScale;
  std::string setpoint;
  Strings queued;
  std::string setpointAfter;
};

void PrintTo(const PullDown& row, std::ostream* out) {
  *out << "full scale \"" << row.fullScale << "\" set point \"" << row.setpoint << '"';
}

class FullScaleEnter : public ParamsTest, public ::testing::WithParamInterface<PullDown> {};

// Enter in FullScaleBox compares the boxes as numbers. When the set point is higher, it copies the
// full-scale text into SetPBox and queues a set-point command after the full-scale one. 9 against
// 10 pulls down, though the text 10 sorts before 9; 50.0 against 50 counts as equal and stays; an
// empty set point stays empty. With a comma mark the box gets 50,5 while the queue gets 50.5.
TEST_P(FullScaleEnter, PullsSetPointDownToLowerFullScale) {
  const PullDown& row = GetParam();
  changes.SetDecimalSeparator(row.separator);
  form.SetText("FullScaleBox", row.fullScale);
  form.SetText("SetPBox", row.setpoint);
  int code = 13;
  EXPECT_FALSE(changes.FullScaleBox_KeyDown(code, 0));
  EXPECT_EQ(Queued(), row.queued);
  EXPECT_EQ(form.Text("SetPBox"), row.setpointAfter);
  // The pull-down never rewrites the full-scale box itself.
  EXPECT_EQ(form.Text("FullScaleBox"), row.fullScale);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FullScaleEnter,
    ::testing::Values(PullDown{'.', "50", "80", {"Fscl50", "Sinv50"}, "50"},
                      PullDown{'.', "50", "30", {"Fscl50"}, "30"},
                      PullDown{'.', "50", "50", {"Fscl50"}, "50"},
                      PullDown{'.', "50", "50.0", {"Fscl50"}, "50.0"},
                      PullDown{'.', "9", "10", {"Fscl9", "Sinv9"}, "9"},  // numbers, not texts
                      PullDown{'.', "5.5", "5.75", {"Fscl5.5", "Sinv5.5"}, "5.5"},
                      PullDown{'.', "100", "99.9", {"Fscl100"}, "99.9"},
                      PullDown{'.', "50", "", {"Fscl50"}, ""},
                      PullDown{',', "50,5", "80", {"Fscl50.5", "Sinv50.5"}, "50,5"}));

// Only Enter pulls the set point down. Leaving FullScaleBox sends its value alone, even with the
// set point above it.
TEST_F(ValueEntryTest, LeavingFullScaleNeverAdjustsSetPoint) {
  form.SetText("FullScaleBox", "50");
  form.SetText("SetPBox", "80");
  bool cancel = false;
  changes.FullScaleBox_Validate(cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(Queued(), Strings{"Fscl50"});
  EXPECT_EQ(form.Text("SetPBox"), "80");
}

// A refused full scale sends nothing and leaves a higher set point as it was.
TEST_F(ValueEntryTest, RefusedFullScaleDoesNotTouchSetPoint) {
  form.SetText("FullScaleBox", "1.2.3");
  form.SetText("SetPBox", "80");
  boxes.answers = {MsgAnswer::Ok};
  int code = 13;
  changes.FullScaleBox_KeyDown(code, 0);
  EXPECT_TRUE(link.commQueue.empty());
  EXPECT_EQ(form.Text("SetPBox"), "80");
}

// Enter and leaving each send, with no check for a repeat. Each reads the box at that moment, so a
// text changed between them goes out as the second command.
TEST_F(ValueEntryTest, EnterThenLeavingSendsTwiceWithTextOfTheMoment) {
  form.SetText("SetPBox", "40");
  int code = 13;
  changes.SetPBox_KeyDown(code, 0);
  form.SetText("SetPBox", "39.5");  // as a reply in between would
  bool cancel = false;
  changes.SetPBox_Validate(cancel);
  EXPECT_EQ(Queued(), (Strings{"Sinv40", "Sinv39.5"}));
}

}  // namespace
}  // namespace vevedo::params::testing
