/*
 * Checks the text shown to the operator for each way a port fails to open, and the one-word name
 * of each failure, against fixed strings.
 */
#include "cli/port_opening.h"

#include <gtest/gtest.h>

namespace vevedo::cli {
namespace {

struct FailureCase {
  OpenFailure failure;
  std::string detail;
  std::string expected;
};

// Lets gtest show a failing case by its failure word instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << OpenFailureWord(c.failure); }

class OpenFailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailureTextTest, NamesThePortTheDeviceAndTheReason) {
  // Number 0 with a device path, so the messages name the path alone, as the last Describe check
  // below also shows.
  const PortAddress address{0, "/dev/ttyUSB7"};
  // Only kOther carries a detail, and its text becomes the reason word for word. The other reasons
  // get an empty detail.
  EXPECT_EQ(OpenFailureText(address, {GetParam().failure, GetParam().detail}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenFailureTextTest,
    ::testing::Values(
        FailureCase{OpenFailure::kMissing, "", "cannot open /dev/ttyUSB7: no such device"},
        FailureCase{OpenFailure::kBusy, "",
                    "cannot open /dev/ttyUSB7: the port is busy: another program (the Vevedo "
                    "window or another vevedo-cli, say) holds it"},
        FailureCase{OpenFailure::kPermission, "",
                    "cannot open /dev/ttyUSB7: permission denied: add your user to the dialout "
                    "group (sudo usermod -aG dialout $USER) and log in again"},
        FailureCase{OpenFailure::kOther, "Input/output error",
                    "cannot open /dev/ttyUSB7: Input/output error"}));

TEST(PortAddress, DescribesACommPortWithItsDevice) {
  const PortAddress port{3, {}};
  // With no device given, port 3 still has a non-empty device, shown in parentheses after the
  // port's name.
  EXPECT_EQ(port.Describe(), "Comm Port 3 (" + port.Device() + ")");
  EXPECT_FALSE(port.Device().empty());
  EXPECT_EQ((PortAddress{0, "/dev/ttyACM0"}).Describe(), "/dev/ttyACM0");
}

TEST(OpenFailureWord, OneWordPerReason) {
  EXPECT_EQ(OpenFailureWord(OpenFailure::kNone), "available");
  EXPECT_EQ(OpenFailureWord(OpenFailure::kMissing), "missing");
  EXPECT_EQ(OpenFailureWord(OpenFailure::kBusy), "busy");
  EXPECT_EQ(OpenFailureWord(OpenFailure::kPermission), "permission");
  EXPECT_EQ(OpenFailureWord(OpenFailure::kOther), "error");
}

}  // namespace
}  // namespace vevedo::cli
