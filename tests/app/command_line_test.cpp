/*
 * Checks how the app's command line parser sorts its arguments into outcomes. Usage errors end in
 * Exit with code 1, nothing on output and the usage text inside the error. Help and version end in
 * Exit with code 0 and their text on output. Anything else gives Run, carrying the record file,
 * the trend flag and the trend span.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vevedo::app {
namespace {

using Action = CommandLine::Action;

// ParseCommandLine takes the whole argument list with the program name first, so each test's
// options follow "vevedo".
CommandLine Parse(const QStringList& options) {
  return ParseCommandLine(QStringList{QStringLiteral("vevedo")} + options);
}

struct UsageCase {
  const char* label;
  QStringList options;
  const char* fault;  // what the error names before the usage text
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

// Every usage error leaves output empty, and its error holds both the fault and, after a blank
// line, the usage text.
TEST_P(UsageErrorTest, ExitsWithOneAndTheUsageText) {
  const CommandLine line = Parse(GetParam().options);
  EXPECT_EQ(line.action, Action::Exit);
  EXPECT_EQ(line.exitCode, 1);
  EXPECT_TRUE(line.output.isEmpty());
  EXPECT_TRUE(line.error.contains(QString::fromUtf8(GetParam().fault))) << line.error.toStdString();
  EXPECT_TRUE(line.error.contains(QStringLiteral("\n\nUsage: vevedo [options]\n")))
      << line.error.toStdString();
}

// Each case's label becomes its test name. Trend minutes of 0 and of 1441 are both refused, and a
// bare word is never taken as a record file.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageErrorTest,
    testing::Values(
        UsageCase{"UnknownOption", {"--bogus"}, "bogus"},
        UsageCase{"RecordWithoutFile", {"--record"}, "record"},
        UsageCase{"RecordWithEmptyFile", {"--record", ""}, "--record needs a file name"},
        UsageCase{"MinutesZero", {"--trend", "--trend-minutes", "0"}, "--trend-minutes"},
        UsageCase{"MinutesNotANumber", {"--trend-minutes", "ten"}, "--trend-minutes"},
        UsageCase{"MinutesTooMany", {"--trend-minutes", "1441"}, "--trend-minutes"},
        UsageCase{"StrayArgument", {"run.csv"}, "unexpected argument 'run.csv'"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.label); });

// Help goes to output, not to error, under both spellings.
TEST(CommandLine, HelpListsEveryOptionAndExitsWithZero) {
  for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
    const CommandLine line = Parse({option});
    EXPECT_EQ(line.action, Action::Exit);
    EXPECT_EQ(line.exitCode, 0);
    EXPECT_TRUE(line.error.isEmpty());
    EXPECT_TRUE(line.output.startsWith(QStringLiteral("Usage: vevedo [options]\n")))
        << line.output.toStdString();
    for (const char* listed :
         {"--help", "--version", "--record <FILE>", "--trend", "--trend-minutes <N>"})
      EXPECT_TRUE(line.output.contains(QString::fromUtf8(listed))) << listed;
  }
}

// VEVEDO_VERSION is a string literal joined to the text at compile time, so the expectation
// follows the build's own version.
TEST(CommandLine, VersionIsTheProjectVersion) {
  const CommandLine line = Parse({QStringLiteral("--version")});
  EXPECT_EQ(line.action, Action::Exit);
  EXPECT_EQ(line.exitCode, 0);
  EXPECT_EQ(line.output, QStringLiteral("vevedo " VEVEDO_VERSION "\n"));
}

// The trend span defaults to 10 minutes even while the trend is off.
TEST(CommandLine, NoOptionsRunsWithoutRecordOrTrend) {
  const CommandLine line = Parse({});
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_TRUE(line.recordFile.isEmpty());
  EXPECT_FALSE(line.trend);
  EXPECT_EQ(line.trendMinutes, 10);
}

// Options come in any order, and a file name with a space stays whole because it arrives as one
// argument.
TEST(CommandLine, RecordAndTrendTogether) {
  const CommandLine line =
      Parse({"--trend", "--record", "/tmp/run 1.csv", "--trend-minutes", "30"});
  EXPECT_EQ(line.action, Action::Run);
  EXPECT_EQ(line.recordFile, QStringLiteral("/tmp/run 1.csv"));
  EXPECT_TRUE(line.trend);
  EXPECT_EQ(line.trendMinutes, 30);
}

}  // namespace
}  // namespace vevedo::app
