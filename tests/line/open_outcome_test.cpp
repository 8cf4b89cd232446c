/*
 * Checks the message and the short word given for each way an open can fail. OpenFailureText puts
 * "cannot open ", the line's name and a colon before the reason. The reason is the outcome's
 * detail when it has one, otherwise a fixed text for the failure kind, with "unknown error" for
 * kOther. OpenFailureWord maps each kind to one word, kOther to "error".
 */
#include "line/open_outcome.h"

#include <gtest/gtest.h>

namespace vevedo::line {
namespace {

// detail is the outcome's own text, empty in the rows that check the fixed fallback; word and
// expected are the results wanted from OpenFailureWord and OpenFailureText.
struct FailureCase {
  OpenFailure failure;
  std::string detail;
  std::string word;
  std::string expected;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.word; }

class OpenFailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailureTextTest, NamesTheLineAndTheReason) {
  EXPECT_EQ(OpenFailureText("/dev/ttyUSB7", {GetParam().failure, GetParam().detail}),
            GetParam().expected);
  EXPECT_EQ(OpenFailureWord(GetParam().failure), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenFailureTextTest,
    ::testing::Values(
        FailureCase{OpenFailure::kMissing, "", "missing",
                    "cannot open /dev/ttyUSB7: no such device"},
        FailureCase{OpenFailure::kMissing, "host lab-7 not found", "missing",
                    "cannot open /dev/ttyUSB7: host lab-7 not found"},
        FailureCase{OpenFailure::kBusy, "", "busy",
                    "cannot open /dev/ttyUSB7: the port is busy: another program (the Vevedo "
                    "window or another vevedo-cli, say) holds it"},
        FailureCase{OpenFailure::kPermission, "", "permission",
                    "cannot open /dev/ttyUSB7: permission denied: add your user to the dialout "
                    "group (sudo usermod -aG dialout $USER) and log in again"},
        FailureCase{OpenFailure::kRefused, "", "refused",
                    "cannot open /dev/ttyUSB7: connection refused"},
        FailureCase{OpenFailure::kRefused, "the far port answers 19200 baud, not 9600", "refused",
                    "cannot open /dev/ttyUSB7: the far port answers 19200 baud, not 9600"},
        FailureCase{OpenFailure::kLost, "", "lost", "cannot open /dev/ttyUSB7: the line went away"},
        FailureCase{OpenFailure::kOther, "Input/output error", "error",
                    "cannot open /dev/ttyUSB7: Input/output error"},
        FailureCase{OpenFailure::kOther, "", "error", "cannot open /dev/ttyUSB7: unknown error"}));

// A default outcome, with failure kNone, gives empty text, and its word is "available".
TEST(OpenFailureText, IsEmptyWhenNothingFailed) {
  EXPECT_EQ(OpenFailureText("/dev/ttyUSB7", {}), "");
  EXPECT_EQ(OpenFailureWord(OpenFailure::kNone), "available");
}

}  // namespace
}  // namespace vevedo::line
