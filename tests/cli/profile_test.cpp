/*
 * Drives ParseProfile over good and faulty profile texts, then CheckSetpoints over parsed rows
 * against a full scale. Each outcome is compared with the exact rows, or with the exact error line
 * and message. A case expects either rows or an error, and a faulty profile must yield no rows at
 * all. Line numbers count every line of the text, blank and comment lines included, and 0 marks a
 * fault of the whole file.
 */
#include "cli/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vevedo::cli {

// Placed in vevedo::cli rather than the anonymous namespace, so gtest finds it beside ProfileError
// and prints failed comparisons as their text.
void PrintTo(const ProfileError& error, std::ostream* out) { *out << error.Text(); }

namespace {

struct ParseCase {
  std::string name;
  std::string text;
  std::vector<ProfileRow> rows;  // when the profile is good
  int errorLine = -1;            // -1: no error expected
  std::string errorMessage;      // the whole message
};

// Prints only the case name, which is what gtest shows for a failing parameter.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

ParseCase Good(std::string name, std::string text, std::vector<ProfileRow> rows) {
  return {std::move(name), std::move(text), std::move(rows), -1, {}};
}

ParseCase Bad(std::string name, std::string text, int line, std::string message) {
  return {std::move(name), std::move(text), {}, line, std::move(message)};
}

class ParseProfileTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseProfileTest, RowsOrFirstFaultWithItsLine) {
  const ParseCase& c = GetParam();
  const ProfileParse parsed = ParseProfile(c.text);
  // A negative errorLine means success is expected. The message after ASSERT_FALSE dereferences
  // error only when the assertion fails, that is, only when an error is present.
  if (c.errorLine < 0) {
    ASSERT_FALSE(parsed.error) << parsed.error->Text();
    EXPECT_EQ(parsed.rows, c.rows);
  } else {
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(*parsed.error, (ProfileError{c.errorLine, c.errorMessage}));
    EXPECT_TRUE(parsed.rows.empty()) << "a faulty profile must not offer rows to send";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ParseProfileTest,
    testing::Values(
        Good("OneStep", "0,10\n", {{0, 10, false, 1}}),
        Good("NoFinalNewline", "0,10", {{0, 10, false, 1}}),
        Good("StepsAndRamp", "0,10\n2.5,50,ramp\n4,50\n6,0\n",
             {{0, 10, false, 1}, {2.5, 50, true, 2}, {4, 50, false, 3}, {6, 0, false, 4}}),
        Good("CommentsBlanksAndSpaces",
             "# leak test\n\n  0 , 5  # start low\n\t\n# hold\n 10,\t7.25 , ramp \n",
             {{0, 5, false, 3}, {10, 7.25, true, 6}}),
        Good("WindowsLineEnds", "0,1\r\n1,2\r\n", {{0, 1, false, 1}, {1, 2, false, 2}}),
        Good("ScientificAndFractions", "0,0\n1.5e1,1e-1\n",
             {{0, 0, false, 1}, {15, 0.1, false, 2}}),
        Bad("Empty", "", 0, "the profile has no rows"),
        Bad("CommentsOnly", "# nothing\n\n   # still nothing\n", 0, "the profile has no rows"),
        Bad("OneField", "0,10\n5\n", 2, "expected seconds,setpoint or seconds,setpoint,ramp"),
        Bad("FourFields", "0,10\n5,1,ramp,x\n", 2,
            "expected seconds,setpoint or seconds,setpoint,ramp"),
        Bad("BadTime", "# header\n0,10\nfive,10\n", 3, "\"five\" is not a time"),
        Bad("BadSetpoint", "0,1O\n", 1, "\"1O\" is not a set point"),
        Bad("EmptySetpoint", "0,\n", 1, "\"\" is not a set point"),
        Bad("TrailingGarbageInNumber", "0,10\n1,10kg\n", 2, "\"10kg\" is not a set point"),
        Bad("NotANumber", "0,nan\n", 1, "\"nan\" is not a set point"),
        Bad("Infinite", "0,1\ninf,1\n", 2, "\"inf\" is not a time"),
        Bad("BadMark", "0,1\n1,2,Ramp\n", 2, "\"Ramp\" is not \"ramp\""),
        Bad("DecimalComma", "0,1\n1,2,5\n", 2, "\"5\" is not \"ramp\""),
        Bad("FirstNotAtZero", "\n1,10\n", 2, "the first row must be at 0 seconds"),
        Bad("FirstIsRamp", "0,10,ramp\n", 1, "a ramp needs a row before it"),
        Bad("TimeRepeats", "0,1\n2,2\n2,3\n", 3, "time 2 does not come after 2"),
        Bad("TimeGoesBack", "0,1\n2.5,2\n# x\n1,3\n", 4, "time 1 does not come after 2.5"),
        Bad("TimeBeyondLimit", "0,1\n2e9,2\n", 2, "time 2000000000 is beyond 1000000000 seconds"),
        Bad("StopsAtFirstFault", "0,1\nx,2\n0,3\n", 2, "\"x\" is not a time")),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

struct RangeCase {
  std::string name;
  std::string text;
  double fullScale;
  int errorLine;  // -1: in range
  std::string errorMessage;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c) { return out << c.name; }

class CheckSetpointsTest : public testing::TestWithParam<RangeCase> {};

TEST_P(CheckSetpointsTest, EverySetpointWithinTheRange) {
  const RangeCase& c = GetParam();
  // The profile must parse first; only then are its set points measured against the full scale.
  const ProfileParse parsed = ParseProfile(c.text);
  ASSERT_FALSE(parsed.error) << parsed.error->Text();
  const std::optional<ProfileError> error = CheckSetpoints(parsed.rows, c.fullScale);
  if (c.errorLine < 0) {
    EXPECT_FALSE(error) << error->Text();
  } else {
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (ProfileError{c.errorLine, c.errorMessage}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CheckSetpointsTest,
    testing::Values(RangeCase{"ZeroAndFullScaleAreIn", "0,0\n1,100\n2,50,ramp\n", 100, -1, ""},
                    RangeCase{"Below0", "0,0\n1,-0.5\n", 100, 2, "set point -0.5 is below 0"},
                    RangeCase{"AboveFullScale", "0,10\n# x\n3,100.01,ramp\n", 100, 3,
                              "set point 100.01 is above the instrument's full scale 100"},
                    RangeCase{"SmallRange", "0,2.5\n1,2.6\n", 2.5, 2,
                              "set point 2.6 is above the instrument's full scale 2.5"}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(ProfileError, TextNamesTheLineUnlessItIsTheWholeFile) {
  EXPECT_EQ((ProfileError{7, "bad"}).Text(), "line 7: bad");
  EXPECT_EQ((ProfileError{0, "the profile has no rows"}).Text(), "the profile has no rows");
}

}  // namespace
}  // namespace vevedo::cli
