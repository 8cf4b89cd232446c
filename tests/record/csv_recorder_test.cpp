/*
 * Tests turning readings into CSV. CsvRow must format fields the same way under a comma-decimal
 * locale. CsvRecorder writes a header to a new file and flushes each row at once. It appends to a
 * file only when the header there matches the columns asked for, and otherwise refuses it with the
 * system's error text or its own. After the file vanishes, the recorder stops for good. ReadingOf
 * turns an InstrumentState, built by applying parsed replies in order, into the Reading those rows
 * are made from.
 */
#include "record/csv_recorder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "protocol/frame_crc.h"
#include "protocol/reply.h"

namespace vevedo::record {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// 2026-12-12T22:20:23.045Z
const system_clock::time_point kNoon = system_clock::time_point(milliseconds(1797114023045LL));

// One CsvRow case: a Reading and the exact line it must produce.
struct RowCase {
  std::string label;
  // Fields in order: time stamp, elapsed seconds, flow, unit, gas, optional set point, valve.
  Reading reading;
  // Elapsed seconds always get three decimals; flow and set point get no trailing zeros; a missing
  // set point or empty text leaves the field empty.
  std::string row;
};

void PrintTo(const RowCase& row, std::ostream* out) { *out << row.label; }

class CsvRowTable : public ::testing::TestWithParam<RowCase> {};

// Numbers must read the same under a comma locale as under the C locale.
TEST_P(CsvRowTable, WritesTheRow) {
  // A locale that is not installed makes setlocale return nullptr and is skipped, so the C locale
  // alone may be checked.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    EXPECT_EQ(CsvRow(GetParam().reading), GetParam().row) << locale;
  }
  // setlocale is process-wide, so C is restored before any later test runs.
  std::setlocale(LC_ALL, "C");
}

// 0.0004 s rounds to "0.000", and a flow of 1e-5 is written "1e-05". A gas name holding a comma or
// a quote is put in quotes, with each inner quote doubled.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvRowTable,
    ::testing::Values(RowCase{"controller",
                              {kNoon, 1.5, 12.345, "sl/m", "Nitrogen", 50.0, "Automatic"},
                              "2026-12-12T22:20:23.045Z,1.500,12.345,sl/m,Nitrogen,50,Automatic"},
                      RowCase{"meter leaves set point and valve empty",
                              {kNoon, 0.0004, 0.1, "scc/s", "Air", std::nullopt, ""},
                              "2026-12-12T22:20:23.045Z,0.000,0.1,scc/s,Air,,"},
                      RowCase{"nothing known yet",
                              {kNoon, 3600.0, -0.25, "", "", std::nullopt, ""},
                              "2026-12-12T22:20:23.045Z,3600.000,-0.25,,,,"},
                      RowCase{
                          "a gas name with a comma and a quote is quoted",
                          {kNoon, 2, 1e-5, "g/h", "Mix, \"A\"", 0.0, "Closed"},
                          "2026-12-12T22:20:23.045Z,2.000,1e-05,g/h,\"Mix, \"\"A\"\"\",0,Closed"}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Each test gets its own folder under the temp directory, named from the random seed and the test
// name.
class CsvFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vevedo-csv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left in the folder by an earlier run that stopped before TearDown.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "run.csv").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Reads in binary so the line endings compare byte for byte as written.
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::string path_;
};

// The file is read while the recorder is still open, so the row must already be flushed.
TEST_F(CsvFile, ANewFileGetsTheHeaderAndEachRowIsOnDiskAtOnce) {
  std::string error;
  auto recorder = CsvRecorder::OpenFile(path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  ASSERT_TRUE(recorder->Write({kNoon, 0.25, 1.5, "sl/m", "Air", 2.0, "Automatic"}));
  // Read back while the recorder is still open: a killed run leaves exactly this.
  EXPECT_EQ(Contents(), std::string(kCsvHeader) +
                            "\n2026-12-12T22:20:23.045Z,0.250,1.5,sl/m,Air,2,Automatic\n");
  // Rows counts the rows this recorder wrote, not the lines in the file.
  EXPECT_EQ(recorder->Rows(), 1);
}

TEST_F(CsvFile, AnExistingFileIsAppendedToWithoutASecondHeader) {
  std::string error;
  // The second run opens a file that already has the header, so only its row is added.
  for (int run = 0; run < 2; ++run) {
    auto recorder = CsvRecorder::OpenFile(path_, error);
    ASSERT_NE(recorder, nullptr) << error;
    // {} leaves the set point empty, and "" leaves the valve empty, so each row ends in two empty
    // fields.
    ASSERT_TRUE(recorder->Write({kNoon, 1.0 * run, 1.0 + run, "sl/m", "Air", {}, ""}));
  }
  EXPECT_EQ(Contents(), std::string(kCsvHeader) +
                            "\n2026-12-12T22:20:23.045Z,0.000,1,sl/m,Air,,\n"
                            "2026-12-12T22:20:23.045Z,1.000,2,sl/m,Air,,\n");
}

// kReadingsAndTotal adds total and total_unit after the usual columns; a reading without a total
// leaves both empty.
TEST_F(CsvFile, TheTotalsColumnsComeLastAndEmptyWhereNoTotalIsKept) {
  std::string error;
  auto recorder = CsvRecorder::OpenFile(path_, error, CsvColumns::kReadingsAndTotal);
  ASSERT_NE(recorder, nullptr) << error;
  Reading reading{kNoon, 0.25, 1.5, "sl/m", "Air", 2.0, "Automatic"};
  ASSERT_TRUE(recorder->Write(reading));
  reading.total = 0.125;
  reading.totalUnit = "sl";
  ASSERT_TRUE(recorder->Write(reading));
  EXPECT_EQ(Contents(), std::string(kCsvHeader) + ",total,total_unit\n" +
                            "2026-12-12T22:20:23.045Z,0.250,1.5,sl/m,Air,2,Automatic,,\n" +
                            "2026-12-12T22:20:23.045Z,0.250,1.5,sl/m,Air,2,Automatic,0.125,sl\n");
}

// Rows of other columns under a header would not read back: such a file is refused whole, and
// left as it was.
TEST_F(CsvFile, AFileOfOtherColumnsIsNotAppendedTo) {
  const struct {
    CsvColumns existing;
    CsvColumns asked;
  } cases[] = {{CsvColumns::kReadings, CsvColumns::kReadingsAndTotal},
               {CsvColumns::kReadingsAndTotal, CsvColumns::kReadings}};
  // Both directions are checked: fewer columns asked than the file holds, and more.
  for (const auto& c : cases) {
    // Starts each case from no file, so the first OpenFile writes the existing header.
    std::filesystem::remove(path_);
    std::string error;
    ASSERT_NE(CsvRecorder::OpenFile(path_, error, c.existing), nullptr) << error;
    const std::string before = Contents();
    // The refusal names the header this recording would write, taken from CsvHeader of the columns
    // asked.
    EXPECT_EQ(CsvRecorder::OpenFile(path_, error, c.asked), nullptr);
    EXPECT_EQ(error, "it holds other columns than this recording writes (" + CsvHeader(c.asked) +
                         "): append to a file with the same columns, or name another");
    EXPECT_EQ(Contents(), before);
    // The same columns append.
    EXPECT_NE(CsvRecorder::OpenFile(path_, error, c.existing), nullptr) << error;
  }
  // A file whose first line is no known header is also refused with the default columns, and its
  // text stays as it was.
  std::ofstream(path_, std::ios::trunc) << "notes from last week\n1,2,3\n";
  std::string error;
  EXPECT_EQ(CsvRecorder::OpenFile(path_, error), nullptr);
  EXPECT_EQ(Contents(), "notes from last week\n1,2,3\n");
}

TEST_F(CsvFile, AFolderThatDoesNotExistIsRefusedWithTheReason) {
  std::string error;
  EXPECT_EQ(CsvRecorder::OpenFile((folder_ / "missing" / "run.csv").string(), error), nullptr);
  // The error is the system's text for a missing path, not one made up by the recorder.
  EXPECT_EQ(error, "No such file or directory");
}

TEST_F(CsvFile, AFullDiskIsReportedAndStopsTheRecording) {
  // Writes to /dev/full fail with no space left; on systems without it the test is skipped.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string error;
  // The header is the first write, so a full disk shows at once.
  EXPECT_EQ(CsvRecorder::OpenFile("/dev/full", error), nullptr);
  EXPECT_EQ(error, "No space left on device");
}

// Once the file is gone, Write fails, and the recorder keeps failing even after a new file appears
// at the same path.
TEST_F(CsvFile, ARemovedFileStopsTheRecordingOnceAndWritesNothingMore) {
  std::string error;
  auto recorder = CsvRecorder::OpenFile(path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  ASSERT_TRUE(recorder->Write({kNoon, 0, 1, "", "", {}, ""}));
  std::filesystem::remove(path_);
  EXPECT_FALSE(recorder->Write({kNoon, 1, 2, "", "", {}, ""}));
  EXPECT_TRUE(recorder->Failed());
  EXPECT_EQ(recorder->Error(), "the file was removed or replaced");
  // Another writer recreates the path; the recorder must not write into this new file.
  std::ofstream(path_) << "someone else's\n";
  EXPECT_FALSE(recorder->Write({kNoon, 2, 3, "", "", {}, ""}));
  EXPECT_EQ(Contents(), "someone else's\n");
  // Only the row written before the removal is counted.
  EXPECT_EQ(recorder->Rows(), 1);
}

// Parses and applies each reply in order, so a later reply of the same name replaces an earlier
// one. Each text is built by BuildFrame, so the parse is expected to succeed before it is
// dereferenced.
protocol::InstrumentState StateOf(std::initializer_list<const char*> replies) {
  protocol::InstrumentState state;
  for (const char* text : replies) {
    const protocol::Frame frame = protocol::BuildFrame(text);
    const auto reply = protocol::ParseReply(frame);
    state.Apply(*reply);
  }
  return state;
}

TEST(ReadingOf, NamesComeFromTheListsAndTheInstrumentsGasTable) {
  // Gasi2 picks the entry sent as Gasn1 (Argon), Unti17 gives sl/m, Vlvi3 gives Purge and Type0
  // marks a controller.
  const auto state = StateOf({"Gasm0", "Gasn0Air", "Gasn1Argon", "Gasi2", "Unti17", "Sinv25.5",
                              "Vlvi3", "Type0", "Flow12.5"});
  // ReadingOf takes the state, the time stamp and the elapsed seconds.
  const Reading reading = ReadingOf(state, kNoon, 2.0);
  EXPECT_EQ(reading.flow, 12.5);
  EXPECT_EQ(reading.unit, "sl/m");
  EXPECT_EQ(reading.gas, "Argon");
  EXPECT_EQ(reading.setpoint, 25.5);
  EXPECT_EQ(reading.valve, "Purge");
}

TEST(ReadingOf, AMeterHasNoSetPointNorValveAndUnknownsStayEmpty) {
  // Type1 marks a meter, so the set point and valve it sent are dropped.
  const auto meter = ReadingOf(StateOf({"Sinv25.5", "Vlvi1", "Type1", "Gasi4", "Flow1"}), kNoon, 0);
  EXPECT_EQ(meter.gas, "");  // no gas table reported
  EXPECT_FALSE(meter.setpoint.has_value());
  EXPECT_EQ(meter.valve, "");
  // Unit and valve codes with no name give empty text rather than a failure.
  const auto unknown = ReadingOf(StateOf({"Unti99", "Vlvi0", "Flow1"}), kNoon, 0);
  EXPECT_EQ(unknown.unit, "");
  EXPECT_EQ(unknown.valve, "");
}

}  // namespace
}  // namespace vevedo::record
