/*
 * Checks the password lock on the eight parameter controls. SetStartPasswords sets the entered
 * password to "####" and the instrument password to "7142", and clears the password box.
 * ApplyPasswordLock compares the two passwords by exact text, lets 4817 open whatever the
 * instrument reports, paints all eight and then sets their enabled state. Enter in the password
 * box stores its text and reapplies the lock, and an Xwrd reply does the same with the instrument
 * password. Enter in the change box checks the new password and, once Yes is answered, queues it
 * as an Xwrd command.
 */
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "params_fixture.h"

namespace vevedo::params::testing {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using Strings = std::vector<std::string>;

// The controls the lock acts on, in the order LockSequence expects them to be visited.
const Strings kEightControls{"SetPBox",           "FullScaleBox",   "ChangePasswordBox",
                             "CBoxUnitNames",     "CBoxGasNames",   "CBoxValveNames",
                             "CBoxSetpointNames", "CBoxOutputNames"};

class PasswordLockTest : public ParamsTest {
 protected:
  // Types the text and presses Enter (code 13); the handler must leave the key code unchanged.
  void EnterPassword(const std::string& text) {
    form.SetText("PasswordBox", text);
    int key = 13;
    changes.PasswordBox_KeyDown(key, 0);
    EXPECT_EQ(key, 13);
  }

  // Every one of the eight is in the one state; a mixed state fails.
  void ExpectLock(bool open) {
    for (const std::string& name : kEightControls) {
      const form::Control& control = form.Get(name);
      EXPECT_EQ(control.enabled, open) << name;
      // Open controls are white; locked ones are pale yellow.
      EXPECT_EQ(control.backColour, open ? form::kWhite : form::kPaleYellow) << name;
    }
  }
};

TEST_F(PasswordLockTest, StartsLockedWithStartValues) {
  EXPECT_EQ(changes.EnteredPassword, "####");
  EXPECT_EQ(link.record.InstrumentPassword, "7142");
  EXPECT_EQ(form.Text("PasswordBox"), "");  // the design text "0000" is gone
  ExpectLock(false);
  EXPECT_TRUE(link.commQueue.empty());
}

TEST_F(PasswordLockTest, StartValuesOverwriteEarlierOnes) {
  changes.EnteredPassword = "4817";
  link.record.InstrumentPassword = "1111";
  form.SetText("PasswordBox", "12");
  changes.SetStartPasswords();
  EXPECT_EQ(changes.EnteredPassword, "####");
  EXPECT_EQ(link.record.InstrumentPassword, "7142");
  EXPECT_EQ(form.Text("PasswordBox"), "");
}

// 7142 matches the start value of the instrument password, so it opens until a reply replaces that
// value.
TEST_F(PasswordLockTest, PlaceholderPasswordOpensUntilInstrumentReports) {
  EnterPassword("7142");
  ExpectLock(true);
  EXPECT_EQ(changes.EnteredPassword, "7142");
  EXPECT_EQ(form.Text("PasswordBox"), "");
}

TEST_F(PasswordLockTest, InstrumentPasswordOpensAndAnotherReportedPasswordCloses) {
  Reply("Xwrd2589");
  ExpectLock(false);
  EnterPassword("2589");
  ExpectLock(true);
  // The reply changes only the instrument password; the stored entry stays 2589 and no longer
  // matches.
  Reply("Xwrd9852");
  ExpectLock(false);
  EXPECT_EQ(changes.EnteredPassword, "2589");
}

TEST_F(PasswordLockTest, MasterPasswordOpensWhateverTheInstrumentReports) {
  Reply("Xwrd2589");
  EnterPassword("4817");
  ExpectLock(true);
  // Even a one-digit neighbour, a longer text or letters leave the lock open under 4817.
  for (const char* reported : {"0000", "4818", "abcd", "48170"}) {
    Reply(std::string("Xwrd") + reported);
    EXPECT_EQ(link.record.InstrumentPassword, reported);
    ExpectLock(true);
  }
}

// Writing the record field and then reapplying compares against the new value.
TEST_F(PasswordLockTest, ChangedInstrumentPasswordAppliedDirectly) {
  EnterPassword("7142");
  link.record.InstrumentPassword = "3333";
  changes.ApplyPasswordLock();
  ExpectLock(false);
  EnterPassword("3333");
  ExpectLock(true);
}

TEST_F(PasswordLockTest, WrongEntryClosesAnOpenLock) {
  EnterPassword("7142");
  ExpectLock(true);
  EnterPassword("7143");
  ExpectLock(false);
  EXPECT_EQ(changes.EnteredPassword, "7143");
}

TEST_F(PasswordLockTest, EmptyEntryLocks) {
  EnterPassword("7142");
  EnterPassword("");
  EXPECT_EQ(changes.EnteredPassword, "");
  ExpectLock(false);
}

TEST_F(PasswordLockTest, ComparisonIsExactText) {
  Reply("Xwrdab12");
  // Case, a missing character and added spaces all fail to match "ab12".
  for (const char* entry : {"AB12", "ab1", " ab1", "ab1 "}) {
    EnterPassword(entry);
    ExpectLock(false);
  }
  EnterPassword("ab12");
  ExpectLock(true);
}

TEST_F(PasswordLockTest, KeysOtherThanEnterChangeNothing) {
  EnterPassword("7142");
  form.SetText("PasswordBox", "99");
  // None of these codes is 13, so the box text, the stored entry and the lock stay as they were.
  for (int key : {8, 48, 57, 65, 9, 27, 46}) {
    int code = key;
    changes.PasswordBox_KeyDown(code, 0);
    EXPECT_EQ(code, key);
  }
  EXPECT_EQ(form.Text("PasswordBox"), "99");
  EXPECT_EQ(changes.EnteredPassword, "7142");
  ExpectLock(true);
}

// The binding pushes each change to its widget; the lock paints all eight, then enables or
// disables all eight, always in the same order.
class ChangeLog : public form::FormObserver {
 public:
  void ControlChanged(const form::Control& control, form::Property property) override {
    changes.emplace_back(control.name, property);
  }
  std::vector<std::pair<std::string, form::Property>> changes;
};

// Expected order: eight BackColour changes, then eight Enabled changes, sixteen in all.
std::vector<std::pair<std::string, form::Property>> LockSequence() {
  std::vector<std::pair<std::string, form::Property>> sequence;
  for (const std::string& name : kEightControls)
    sequence.emplace_back(name, form::Property::BackColour);
  for (const std::string& name : kEightControls)
    sequence.emplace_back(name, form::Property::Enabled);
  return sequence;
}

// Open (4817) and locked ("0000" against 7142) give the same sequence, so every control is touched
// on both paths.
TEST_F(PasswordLockTest, ColoursFirstThenEnabledStateInFixedOrder) {
  ChangeLog log;
  form.SetObserver(&log);
  changes.EnteredPassword = "4817";
  changes.ApplyPasswordLock();
  EXPECT_EQ(log.changes, LockSequence());
  log.changes.clear();
  changes.EnteredPassword = "0000";
  changes.ApplyPasswordLock();
  EXPECT_EQ(log.changes, LockSequence());
  // Detaches the observer before the local log goes out of scope.
  form.SetObserver(nullptr);
}

// One change attempt: the typed text, the scripted answers, the boxes expected and the commands
// expected on the queue.
struct NewPassword {
  std::string text;
  std::vector<MsgAnswer> answers;
  std::vector<ShownBox> shown;
  Strings queued;
};

void PrintTo(const NewPassword& attempt, std::ostream* out) { *out << '"' << attempt.text << '"'; }

class PasswordChange : public ParamsTest, public ::testing::WithParamInterface<NewPassword> {};

TEST_P(PasswordChange, OneOutcomePerAttemptAndBoxBackToStars) {
  const NewPassword& attempt = GetParam();
  // Opens the lock with 4817 first so the change box is enabled.
  changes.EnteredPassword = "4817";
  changes.ApplyPasswordLock();
  form.SetText("ChangePasswordBox", attempt.text);
  boxes.answers.assign(attempt.answers.begin(), attempt.answers.end());
  int key = 13;
  changes.ChangePasswordBox_KeyDown(key, 0);
  EXPECT_EQ(boxes.shown, attempt.shown);
  EXPECT_EQ(Queued(), attempt.queued);
  EXPECT_EQ(form.Text("ChangePasswordBox"), "****");
  EXPECT_EQ(link.record.InstrumentPassword, "7142");  // only the instrument's reply changes it
}

const ShownBox kTooShort{"Enter 4 numbers 0-9.", "Password Error", MsgButtons::Ok};
const ShownBox kNotDigits{"Numeric digits only.", "Password Error", MsgButtons::Ok};
ShownBox Confirm(const std::string& text) {
  return {"Confirm Password " + text, "Password Confirmation", MsgButtons::YesNo};
}

// Fewer than four characters gets the too-short message. A non-digit among the first four gets one
// digits message, and "/" and ":" sit just either side of '0'..'9'. Only the first four characters
// are checked, so "12345" and "9876xy" reach the confirmation and go out whole. No answers the
// confirmation without sending anything.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PasswordChange,
    ::testing::Values(
        NewPassword{"", {MsgAnswer::Ok}, {kTooShort}, {}},
        NewPassword{"123", {MsgAnswer::Ok}, {kTooShort}, {}},
        NewPassword{"1a34", {MsgAnswer::Ok}, {kNotDigits}, {}},
        NewPassword{"ab34", {MsgAnswer::Ok}, {kNotDigits}, {}},  // one message, not two
        NewPassword{"/123", {MsgAnswer::Ok}, {kNotDigits}, {}},
        NewPassword{":123", {MsgAnswer::Ok}, {kNotDigits}, {}},
        NewPassword{"123 ", {MsgAnswer::Ok}, {kNotDigits}, {}},
        NewPassword{"12\xE9"
                    "4",
                    {MsgAnswer::Ok},
                    {kNotDigits},
                    {}},
        NewPassword{"1234", {MsgAnswer::Yes}, {Confirm("1234")}, {"Xwrd1234"}},
        NewPassword{"0000", {MsgAnswer::No}, {Confirm("0000")}, {}},
        NewPassword{"12345", {MsgAnswer::Yes}, {Confirm("12345")}, {"Xwrd12345"}},
        NewPassword{"9876xy", {MsgAnswer::Yes}, {Confirm("9876xy")}, {"Xwrd9876xy"}}));

// Only Enter (13) acts; other keys leave the text, show no box and queue nothing.
TEST_F(PasswordLockTest, PasswordChangeActsOnEnterOnly) {
  changes.EnteredPassword = "4817";
  changes.ApplyPasswordLock();
  form.SetText("ChangePasswordBox", "12");
  for (int key : {48, 65, 8, 9}) {
    int code = key;
    changes.ChangePasswordBox_KeyDown(code, 0);
  }
  EXPECT_EQ(form.Text("ChangePasswordBox"), "12");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(link.commQueue.empty());
}

// The instrument's reply sets its password to 5555, which no longer matches the stored 7142, so
// the lock closes until 5555 is entered.
TEST_F(PasswordLockTest, ReplyToChangeRelocksUntilNewPasswordEntered) {
  EnterPassword("7142");
  form.SetText("ChangePasswordBox", "5555");
  boxes.answers = {MsgAnswer::Yes};
  int key = 13;
  changes.ChangePasswordBox_KeyDown(key, 0);
  ASSERT_EQ(Queued(), Strings{"Xwrd5555"});
  Reply("Xwrd5555");
  ExpectLock(false);
  EnterPassword("5555");
  ExpectLock(true);
}

}  // namespace
}  // namespace vevedo::params::testing
