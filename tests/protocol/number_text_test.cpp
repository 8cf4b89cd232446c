/*
 * Tables for three number helpers. LeadingNumber skips leading whitespace, reads a decimal number
 * and stops at the first character that cannot continue it. It gives 0 when no number is found,
 * infinity on overflow and 0 on underflow, even for mantissas or exponents far longer than a
 * double holds. FormatReading picks its decimals from the unrounded value and uses the given mark,
 * and ShortestNumber gives text that std::stod reads back exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "protocol/format_reading.h"
#include "protocol/leading_number.h"

namespace vevedo::protocol {
namespace {

struct NumberCase {
  std::string text;
  double value;
};

void PrintTo(const NumberCase& row, std::ostream* out) {
  // Long generated texts are cut to their two ends so a failing row stays readable.
  if (row.text.size() <= 40) {
    *out << '"' << row.text << '"';
  } else {
    *out << '"' << row.text.substr(0, 12) << "..." << row.text.substr(row.text.size() - 12)
         << "\" (" << row.text.size() << " characters)";
  }
}

class LeadingNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTable, ReadsTheNumberAtTheStart) {
  const double value = LeadingNumber(GetParam().text);
  // Infinite expectations are compared exactly. Finite ones use EXPECT_DOUBLE_EQ, which allows a
  // few units of rounding in the last place.
  if (std::isinf(GetParam().value)) {
    EXPECT_EQ(value, GetParam().value);
  } else {
    EXPECT_DOUBLE_EQ(value, GetParam().value);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Only decimal is read. A comma stops the number, 0x1A reads as 0, inf and nan give 0, and a
// dangling e or e+ is dropped, so 1e reads 1. A 22-digit integer is still read at its full
// magnitude.
INSTANTIATE_TEST_SUITE_P(
    LeadingNumber, LeadingNumberTable,
    ::testing::Values(
        NumberCase{"  12.5abc", 12.5}, NumberCase{"-3e2", -300}, NumberCase{"1,5", 1},
        NumberCase{"abc", 0}, NumberCase{".5", 0.5}, NumberCase{"1e", 1}, NumberCase{"1e999", kInf},
        NumberCase{"-1e999", -kInf}, NumberCase{"1e-999", 0}, NumberCase{"", 0},
        NumberCase{"   ", 0}, NumberCase{"+7", 7}, NumberCase{"-", 0}, NumberCase{".", 0},
        NumberCase{"-.25", -0.25}, NumberCase{"1.2.3", 1.2}, NumberCase{"2E+3x", 2000},
        NumberCase{"5e-1", 0.5}, NumberCase{"1e+", 1}, NumberCase{"0042", 42}, NumberCase{"\t8", 8},
        NumberCase{"3 4", 3}, NumberCase{"12.", 12}, NumberCase{"0x1A", 0}, NumberCase{"inf", 0},
        NumberCase{"nan", 0}, NumberCase{"1234567890123456789012", 1234567890123456789012.0}));

// Mantissas longer than any double can hold, still read by the magnitude they spell.
const std::string kFourHundredNines(400, '9');
const std::string kFourHundredZeros(400, '0');

// Worked magnitudes: 400 nines is about 1e400, past the largest double, so infinity, and e-10
// still leaves 1e390. e-800 gives 1e-400, below the smallest double, so 0. A 1 after 400 zeros
// past the point is 1e-401, so 0, but e400 lifts it to 0.1 and e800 to 1e399. A 20-digit exponent
// gives infinity or 0 and does not wrap.
INSTANTIATE_TEST_SUITE_P(LongMantissa, LeadingNumberTable,
                         ::testing::Values(NumberCase{kFourHundredNines, kInf},
                                           NumberCase{"-" + kFourHundredNines + "x", -kInf},
                                           NumberCase{kFourHundredNines + "e-10", kInf},
                                           NumberCase{kFourHundredNines + "e-800", 0},
                                           NumberCase{"0." + kFourHundredZeros + "1", 0},
                                           NumberCase{"0." + kFourHundredZeros + "1e400", 0.1},
                                           NumberCase{"0." + kFourHundredZeros + "1e800", kInf},
                                           NumberCase{kFourHundredZeros + "12.5", 12.5},
                                           NumberCase{"123e-400", 0},
                                           NumberCase{"1e99999999999999999999", kInf},
                                           NumberCase{"1e-99999999999999999999", 0}));

struct ReadingCase {
  double value;
  char mark;
  std::string text;
};

void PrintTo(const ReadingCase& row, std::ostream* out) { *out << row.value << ' ' << row.mark; }

class FormatReadingTable : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(FormatReadingTable, PatternFollowsTheUnroundedValue) {
  EXPECT_EQ(FormatReading(GetParam().value, GetParam().mark), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    FormatReading, FormatReadingTable,
    ::testing::Values(ReadingCase{3.14159, '.', "3.142"}, ReadingCase{12.5, '.', "12.50"},
                      ReadingCase{250, '.', "250.0"}, ReadingCase{1234.7, '.', "1235"},
                      ReadingCase{10, '.', "10.00"}, ReadingCase{100, '.', "100.0"},
                      ReadingCase{1000, '.', "1000"}, ReadingCase{9.9996, '.', "10.000"},
                      ReadingCase{99.996, '.', "100.00"}, ReadingCase{999.96, '.', "1000.0"},
                      ReadingCase{1000.5, '.', "1001"}, ReadingCase{-2.5, '.', "-2.500"},
                      ReadingCase{0, '.', "0.000"}, ReadingCase{-0.0001, '.', "0.000"},
                      ReadingCase{-1234.5, '.', "-1234.500"}, ReadingCase{0.0005, '.', "0.001"},
                      ReadingCase{1.5, '.', "1.500"}, ReadingCase{12345678, '.', "12345678"},
                      ReadingCase{3.14159, ',', "3,142"}, ReadingCase{12.5, ',', "12,50"},
                      ReadingCase{250, ',', "250,0"}, ReadingCase{1234.7, ',', "1235"}));

TEST(FormatReading, ValueThatIsNotFiniteCannotBeShown) {
  EXPECT_THROW(FormatReading(std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(FormatReading(-std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(FormatReading(std::numeric_limits<double>::quiet_NaN()), std::domain_error);
}

// The largest double, about 1.8e308, gets no decimals and is written with all 309 integer digits
// and no exponent.
TEST(FormatReading, LargestValuesFormatInFull) {
  const std::string text = FormatReading(std::numeric_limits<double>::max());
  EXPECT_EQ(text.size(), 309u);
  EXPECT_EQ(text.substr(0, 5), "17976");
  EXPECT_EQ(FormatReading(-std::numeric_limits<double>::max()).substr(0, 4), "-179");
}

}  // namespace
}  // namespace vevedo::protocol

namespace vevedo::protocol {
namespace {

// Exactness is checked by reading each result back with std::stod. Input that is not finite gives
// an empty string, and small magnitudes such as -2.5e-07 come back in exponent form.
TEST(ShortestNumber, ReadsBackExactlyWithAPointAndIsEmptyWhenNotFinite) {
  EXPECT_EQ(ShortestNumber(25.5), "25.5");
  EXPECT_EQ(ShortestNumber(100), "100");
  EXPECT_EQ(ShortestNumber(0.1), "0.1");
  EXPECT_EQ(ShortestNumber(-2.5e-7), "-2.5e-07");
  EXPECT_EQ(ShortestNumber(std::nan("")), "");
  EXPECT_EQ(ShortestNumber(HUGE_VAL), "");
  for (double x : {1.0 / 3, 123456.789, 1e300, -0.000123}) {
    EXPECT_EQ(std::stod(ShortestNumber(x)), x);
  }
}

}  // namespace
}  // namespace vevedo::protocol
