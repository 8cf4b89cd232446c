/*
 * Tests how a key=value assignment becomes a change to the instrument. Each one is parsed and then
 * planned against a state from the test helpers. Planning gives the command text the window sends,
 * the reply name to wait for, and whether a confirmation is needed first. The change is then
 * judged against a reply frame. Refusals may come from either step, and only part of their message
 * is checked. The order of changes and the held and asked values are tested last.
 */
#include "cli/changes.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "protocol/frame_crc.h"
#include "tests/cli/state_builder.h"

namespace vevedo::cli {
namespace {

using testing::ControllerState;

// Parses and plans in one go, failing the test if either step gives an error. The error text in
// the second check is read only when that check fails, which is exactly when the variant holds a
// string. A failing std::get afterwards throws and ends the test.
Change Planned(const std::string& text,
               const protocol::InstrumentState& state = ControllerState()) {
  auto parsed = ParseAssignment(text);
  EXPECT_TRUE(std::holds_alternative<Assignment>(parsed)) << text;
  auto planned = PlanChange(std::get<Assignment>(parsed), state);
  EXPECT_TRUE(std::holds_alternative<Change>(planned))
      << text << ": " << std::get<std::string>(planned);
  return std::get<Change>(planned);
}

// In these cases needsYes is set only for purging the valve and for zeroing.
struct PlanCase {
  std::string assignment;
  std::string commandText;  // what goes on the line, as the window sends it
  std::string replyName;
  bool needsYes;
};

// Lets gtest name a failing case by its assignment instead of printing the struct's bytes.
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.assignment; }

class PlanChangeTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanChangeTest, SendsTheWindowsCommandAndAwaitsTheReplyOfItsName) {
  const Change change = Planned(GetParam().assignment);
  EXPECT_EQ(change.commandText, GetParam().commandText);
  EXPECT_EQ(change.replyName, GetParam().replyName);
  EXPECT_EQ(change.needsYes, GetParam().needsYes);
}

// Numbers keep the text as typed, a comma or a missing leading zero included. Spaces around the
// key, the equals sign and the value are dropped, and the key matches in any case.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlanChangeTest,
    ::testing::Values(
        // The gas by the instrument's own table (not the default one), any case, or position.
        PlanCase{"gas=Helium", "Gasi2", "Gasi", false},
        PlanCase{"gas=carbon dioxide", "Gasi3", "Gasi", false},
        PlanCase{"gas=3", "Gasi3", "Gasi", false}, PlanCase{"unit=sl/m", "Unti17", "Unti", false},
        PlanCase{"unit=SCC/S", "Unti1", "Unti", false},
        PlanCase{"unit=lb/h", "Unti30", "Unti", false},
        PlanCase{"output=1-5VDC/4-20mA", "Outi3", "Outi", false},
        PlanCase{"source=4-20mA", "Sini5", "Sini", false},
        PlanCase{"source=Duvoro Module/RS-232", "Sini1", "Sini", false},
        PlanCase{"valve=automatic", "Vlvi1", "Vlvi", false},
        PlanCase{"valve=Closed", "Vlvi2", "Vlvi", false},
        PlanCase{"valve=PURGE", "Vlvi3", "Vlvi", true},
        PlanCase{"full-scale=150", "Fscl150", "Fscl", false},
        PlanCase{"full-scale=12.5", "Fscl12.5", "Fscl", false},
        PlanCase{"setpoint=7,25", "Sinv7,25", "Sinv", false},
        PlanCase{"setpoint=.5", "Sinv.5", "Sinv", false},
        PlanCase{"new-password=0420", "Xwrd0420", "Xwrd", false},
        PlanCase{"zero", "Zero", "Zero", true},
        PlanCase{" Gas = nitrogen ", "Gasi1", "Gasi", false}));

TEST(PlanChange, ACommaGoesOnTheLineAsAFullStop) {
  // The window's framing turns the locale's comma into the protocol's full stop.
  EXPECT_EQ(protocol::CommandFrame(Planned("setpoint=7,25").commandText),
            protocol::BuildFrame("Sinv7.25"));
  // The parsed number reads the comma as a decimal mark too: 7,25 gives 7.25.
  EXPECT_DOUBLE_EQ(*Planned("setpoint=7,25").number, 7.25);
}

struct RefusalCase {
  std::string assignment;
  std::string message;  // a part of the error
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.assignment; }

class AssignmentRefused : public ::testing::TestWithParam<RefusalCase> {};

// An assignment can fail while parsing, where the variant already holds the error, or only when
// planned against the state, as a gas missing from this instrument's table does. Either way the
// message must contain the expected part.
TEST_P(AssignmentRefused, IsAnErrorNamingTheProblem) {
  auto parsed = ParseAssignment(GetParam().assignment);
  std::string error;
  if (const auto* text = std::get_if<std::string>(&parsed)) {
    error = *text;
  } else {
    auto planned = PlanChange(std::get<Assignment>(parsed), ControllerState());
    ASSERT_TRUE(std::holds_alternative<std::string>(planned)) << GetParam().assignment;
    error = std::get<std::string>(planned);
  }
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// A sign is not part of a number, so -5 fails as text rather than as a range, as an exponent or a
// lone full stop does. gas=4 names the range 1 to 3 because the table has three entries, while 0
// gets the same message as an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Values, AssignmentRefused,
    ::testing::Values(RefusalCase{"colour=red", "unknown key 'colour'"},
                      RefusalCase{"gas", "gas needs a value"}, RefusalCase{"gas=", "needs a value"},
                      RefusalCase{"zero=1", "zero takes no value"},
                      // Argon is in the default table but not in this instrument's.
                      RefusalCase{"gas=Argon", "not in the instrument's gas table"},
                      RefusalCase{"gas=4", "a position from 1 to 3"},
                      RefusalCase{"gas=0", "not in the instrument's gas table"},
                      RefusalCase{"unit=furlongs/fortnight", "expected one of scc/s"},
                      RefusalCase{"output=0-20mA", "expected one of 0-5VDC/4-20mA"},
                      RefusalCase{"source=manual", "expected one of"},
                      RefusalCase{"valve=open", "expected one of Automatic, Closed, Purge"},
                      RefusalCase{"valve=3", "expected one of"},
                      RefusalCase{"full-scale=-5", "expected a number"},
                      RefusalCase{"full-scale=1.2.3", "expected a number"},
                      RefusalCase{"full-scale=1e3", "expected a number"},
                      RefusalCase{"setpoint=.", "expected a number"},
                      RefusalCase{"setpoint=12 l/m", "expected a number"},
                      RefusalCase{"new-password=123", "four digits"},
                      RefusalCase{"new-password=12345", "four digits"},
                      RefusalCase{"new-password=12a4", "four digits"}));

// Builds the reply frame into the caller's storage and parses it, taking success for granted. The
// storage belongs to the test, so it stays alive while Judge reads the reply.
protocol::Reply ReplyOf(const std::string& text, protocol::Frame& storage) {
  storage = protocol::BuildFrame(text);
  return *protocol::ParseReply(storage);
}

struct JudgeCase {
  std::string assignment;
  std::string reply;
  Verdict verdict;
};

void PrintTo(const JudgeCase& c, std::ostream* out) { *out << c.assignment << " / " << c.reply; }

class JudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTest, ReadsTheInstrumentsAnswer) {
  protocol::Frame storage;
  EXPECT_EQ(Judge(Planned(GetParam().assignment), ReplyOf(GetParam().reply, storage)),
            GetParam().verdict)
      << GetParam().assignment << " / " << GetParam().reply;
}

// A reply of the change's own name confirms it when the value matches and differs otherwise. Any
// other name leaves it pending, and Uerr refuses it. Zero is confirmed by a Zero reply carrying 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, JudgeTest,
    ::testing::Values(JudgeCase{"gas=Helium", "Gasi2", Verdict::kConfirmed},
                      JudgeCase{"gas=Helium", "Gasi1", Verdict::kDiffers},
                      JudgeCase{"gas=Helium", "Flow25.00", Verdict::kPending},
                      JudgeCase{"gas=Helium", "Unti2", Verdict::kPending},
                      JudgeCase{"gas=Helium", "Uerr1", Verdict::kRefused},
                      JudgeCase{"full-scale=150", "Fscl150.00", Verdict::kConfirmed},
                      // The instrument caps the range at its maximum.
                      JudgeCase{"full-scale=300", "Fscl200.00", Verdict::kDiffers},
                      // It keeps hundredths: 12.345 is held as 12.35 (or 12.34), which is what
                      // was asked at the precision it reports.
                      JudgeCase{"full-scale=12.345", "Fscl12.35", Verdict::kConfirmed},
                      JudgeCase{"full-scale=12.345", "Fscl12.34", Verdict::kConfirmed},
                      JudgeCase{"full-scale=12.345", "Fscl12.36", Verdict::kDiffers},
                      JudgeCase{"setpoint=25", "Sinv25.00", Verdict::kConfirmed},
                      JudgeCase{"setpoint=25", "Sinv24.99", Verdict::kDiffers},
                      JudgeCase{"setpoint=25", "Fscl25.00", Verdict::kPending},
                      JudgeCase{"new-password=0420", "Xwrd0420", Verdict::kConfirmed},
                      JudgeCase{"new-password=0420", "Xwrd1234", Verdict::kDiffers},
                      JudgeCase{"zero", "Zero1", Verdict::kConfirmed},
                      JudgeCase{"zero", "Uerr1", Verdict::kRefused},
                      JudgeCase{"valve=purge", "Vlvi3", Verdict::kConfirmed}));

// The input order is ignored, and gas ends up first though listed last. The set point of 150 lies
// above the held range of 100, so it follows the change of range to 180; the password change ends
// the list.
TEST(OrderChanges, RangeBeforeSetPointAndPasswordLast) {
  std::vector<Change> changes{
      Planned("new-password=1111"), Planned("setpoint=150"),   Planned("zero"),
      Planned("valve=closed"),      Planned("full-scale=180"), Planned("gas=Nitrogen")};
  OrderChanges(changes);
  std::vector<std::string> keys;
  for (const Change& change : changes) keys.push_back(change.keyName);
  EXPECT_EQ(keys, (std::vector<std::string>{"gas", "full-scale", "setpoint", "valve", "zero",
                                            "new-password"}));
}

// The helpers' controller holds Helium, sl/m, 0-10VDC/4-20mA, a range of 100, a set point of 25.5,
// an automatic valve and the password 1234. Neither the held nor the asked password may appear in
// the text.
TEST(HeldValue, NamesWhatTheInstrumentReportedAndNeverThePassword) {
  const protocol::InstrumentState state = ControllerState();
  EXPECT_EQ(HeldValue(Planned("gas=Nitrogen"), state), "Helium");
  EXPECT_EQ(HeldValue(Planned("unit=scc/s"), state), "sl/m");
  EXPECT_EQ(HeldValue(Planned("output=0-5VDC/4-20mA"), state), "0-10VDC/4-20mA");
  EXPECT_EQ(HeldValue(Planned("full-scale=300"), state), "100");
  EXPECT_EQ(HeldValue(Planned("setpoint=1"), state), "25.5");
  EXPECT_EQ(HeldValue(Planned("valve=closed"), state), "Automatic");
  EXPECT_EQ(HeldValue(Planned("new-password=0420"), state).find("1234"), std::string::npos);
  EXPECT_EQ(AskedValue(Planned("new-password=0420"), state).find("0420"), std::string::npos);
  // The asked value is shown by name, not by position, and a range as typed: 300 stays 300 though
  // the instrument caps it at 200.
  EXPECT_EQ(AskedValue(Planned("gas=3"), state), "Carbon Dioxide");
  EXPECT_EQ(AskedValue(Planned("full-scale=300"), state), "300");
}

}  // namespace
}  // namespace vevedo::cli
