#include "line/line_address.h"

#include <gtest/gtest.h>

#include "line/line_settings.h"

namespace vevedo::line {
namespace {

using Kind = LineAddress::Kind;

// expected is nullopt for text that must be refused; otherwise it holds kind, device, host and
// port, in that order.
struct AddressCase {
  std::string text;
  std::optional<LineAddress> expected;
};

// Prints the text quoted, so failure messages show empty and space-padded inputs plainly.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseLineAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseLineAddressTest, ReadsTheFormsAndRefusesTheRest) {
  std::string error;
  const std::optional<LineAddress> address = ParseLineAddress(GetParam().text, &error);
  EXPECT_EQ(address, GetParam().expected);
  // A refusal always says why; an address writes back as it was read.
  if (address) {
    EXPECT_EQ(address->Text(), GetParam().text);
  } else {
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseLineAddressTest,
    ::testing::Values(
        AddressCase{"/dev/ttyUSB0", LineAddress{Kind::kSerial, "/dev/ttyUSB0", {}, 0}},
        AddressCase{"COM3", LineAddress{Kind::kSerial, "COM3", {}, 0}},
        AddressCase{"tcp://127.0.0.1:4001", LineAddress{Kind::kTcp, {}, "127.0.0.1", 4001}},
        AddressCase{"tcp://lab-7.example:1", LineAddress{Kind::kTcp, {}, "lab-7.example", 1}},
        AddressCase{"rfc2217://lab-7:65535", LineAddress{Kind::kRfc2217, {}, "lab-7", 65535}},
        AddressCase{"tcp://[::1]:4001", LineAddress{Kind::kTcp, {}, "::1", 4001}},
        AddressCase{"", std::nullopt}, AddressCase{"tcp://", std::nullopt},
        AddressCase{"tcp://host", std::nullopt}, AddressCase{"tcp://host:", std::nullopt},
        AddressCase{"tcp://:4001", std::nullopt}, AddressCase{"tcp://host:0", std::nullopt},
        AddressCase{"tcp://host:65536", std::nullopt}, AddressCase{"tcp://host:40x1", std::nullopt},
        AddressCase{"tcp://host:-1", std::nullopt}, AddressCase{"tcp://::1:4001", std::nullopt},
        AddressCase{"tcp://a/b:4001", std::nullopt}, AddressCase{"udp://host:4001", std::nullopt},
        AddressCase{"telnet://host:23", std::nullopt},
        AddressCase{"TCP://host:4001", std::nullopt}));

struct SettingsCase {
  std::string text;
  std::optional<LineSettings> expected;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseLineSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ParseLineSettingsTest, ReadsBaudParityDataAndStopBits) {
  EXPECT_EQ(ParseLineSettings(GetParam().text), GetParam().expected);
}

using Parity = LineSettings::Parity;

// Settings need exactly four fields. Parity must be a single N, E or O in either case. Data bits
// of 5, 7 and 8 are taken while 4 and 9 are refused. Stop bits of 3 and a baud of 0 are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseLineSettingsTest,
    ::testing::Values(
        SettingsCase{"9600,N,8,1", LineSettings{9600, Parity::kNone, 8, 1}},
        SettingsCase{" 19200 , e , 7 , 2 ", LineSettings{19200, Parity::kEven, 7, 2}},
        SettingsCase{"1200,O,5,1", LineSettings{1200, Parity::kOdd, 5, 1}},
        SettingsCase{"9600,N,8", std::nullopt}, SettingsCase{"9600,N,8,1,1", std::nullopt},
        SettingsCase{"fast,N,8,1", std::nullopt}, SettingsCase{"0,N,8,1", std::nullopt},
        SettingsCase{"9600,X,8,1", std::nullopt}, SettingsCase{"9600,NO,8,1", std::nullopt},
        SettingsCase{"9600,N,9,1", std::nullopt}, SettingsCase{"9600,N,4,1", std::nullopt},
        SettingsCase{"9600,N,8,3", std::nullopt}, SettingsCase{"", std::nullopt}));

// The fixed instrument settings, the same values as the first parsing row.
TEST(InstrumentLineSettings, Are9600NoParity8Data1Stop) {
  EXPECT_EQ(InstrumentLineSettings(), (LineSettings{9600, Parity::kNone, 8, 1}));
}

}  // namespace
}  // namespace vevedo::line
