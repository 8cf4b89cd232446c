// The real vevedo-cli against the real simulator on a pseudo-terminal: what it prints, what it
// writes, what it sends (read back from the simulator's command log) and how it ends.

#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>

#include "protocol/frame_crc.h"
#include "tests/cli/cli_process.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CliRun;
using vevedo::cli::testing::CommandTexts;
using vevedo::cli::testing::ReadCommandLog;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::RunCli;
using vevedo::testing::PortsFolder;
using vevedo::testing::SimProcess;
using vevedo::testing::TestPty;

namespace {

// Runs the vevedo-cli binary as a child process against either a simulator or a bare test
// pseudo-terminal, each in its own ports folder, and checks standard output, standard error, exit
// code, written files and the frames sent, which are read back from the simulator's command log.
// Each slot builds its own PortsFolder and SimProcess or TestPty, so the only state shared between
// slots is the scratch directory and the log file in it. The exit codes these tests expect are 0
// for success, 1 for usage and output failures, 2 for port failures, 3 for no answer, and 4 for a
// refused or clamped change. kPort is the comm port that most slots give to both the simulator and
// the program.
constexpr int kPort = 2;

// Converts std::string texts to a QStringList so that logged commands compare directly against
// QStringList literals in QCOMPARE.
QStringList Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

}  // namespace

// QtTest runs every private slot as a test function, calling init before each one; the `_data`
// slots feed their rows to the slot of the same name.
class CliEndToEnd : public QObject {
  Q_OBJECT

 private:
  // The simulator writes this file only when it is started with LogArguments, and it lives in
  // scratch_ so it outlives each slot's simulator.
  QString LogPath() const { return scratch_.filePath("commands.log"); }
  QStringList LogArguments() const { return {"--log-commands", LogPath()}; }
  QStringList Port() const { return {"--port", QString::number(kPort)}; }
  // Reads and decodes the log afresh on every call, so two calls in a row see everything logged up
  // to each moment.
  QStringList LoggedTexts() const { return Texts(CommandTexts(ReadCommandLog(LogPath()))); }

  // A single temporary directory for the whole test object; files in it persist from slot to slot
  // unless a slot removes them, as the record tests do before writing.
  QTemporaryDir scratch_;

 private slots:
  // Without this, LoggedTexts would also return commands logged by an earlier slot's simulator,
  // and the exact-list comparisons would fail.
  void init() { QFile::remove(LogPath()); }

  void infoPrintsTheConfigurationAlignedAndAsJson() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, {"--serial", "CLIE2E0000000001"});
    QVERIFY(sim.Started());

    const CliRun human = RunCli(QStringList{"info"} + Port());
    QCOMPARE(human.exitCode, 0);
    // SkipEmptyParts drops the empty piece after the final newline, so the loop below sees only
    // key lines.
    const QStringList lines = QString::fromUtf8(human.out).split('\n', Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& line : lines) {
      const qsizetype colon = line.indexOf(':');
      keys << line.left(colon);
      // The longest key, "setpoint_source", fills columns 0 to 15 including its colon, so a value
      // starting at column 17 means exactly one space after the longest key and padding for every
      // other key (for example, "serial:" is followed by ten spaces).
      QCOMPARE(
          line.indexOf(QRegularExpression("[^ ]", QRegularExpression::NoPatternOption), colon + 1),
          17);  // values start in one column
    }
    QCOMPARE(keys, (QStringList{"serial", "firmware", "kind", "gas", "gases", "unit", "output",
                                "full_scale", "max_full_scale", "setpoint_source", "setpoint",
                                "valve", "flow"}));
    QVERIFY(lines.contains("serial:          CLIE2E0000000001"));
    QVERIFY(
        lines.contains("gases:           1 Nitrogen, 2 Helium, 3 Hydrogen, 4 Oxygen, 5 Argon, "
                       "6 Air, 7 Carbon Dioxide, 8 Methane"));
    QVERIFY(!human.out.contains("1234"));  // the instrument's password

    const CliRun json = RunCli(QStringList{"info", "--json"} + Port());
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonObject info = QJsonDocument::fromJson(json.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The same thirteen keys as the human listing, none added for JSON.
    QCOMPARE(info.keys().size(), 13);
    QCOMPARE(info["serial"].toString(), QString("CLIE2E0000000001"));
    QCOMPARE(info["firmware"].toString(), QString("02.31"));
    QCOMPARE(info["kind"].toString(), QString("controller"));
    QCOMPARE(info["gas"].toString(), QString("Nitrogen"));
    QCOMPARE(info["gases"].toArray().size(), 8);
    // The JSON array is zero-based, so index 6 is the gas numbered 7 in the human listing.
    QCOMPARE(info["gases"].toArray()[6].toString(), QString("Carbon Dioxide"));
    QCOMPARE(info["unit"].toString(), QString("scc/s"));
    QCOMPARE(info["output"].toString(), QString("0-5VDC/4-20mA"));
    QCOMPARE(info["full_scale"].toDouble(), 100.0);
    QCOMPARE(info["max_full_scale"].toDouble(), 200.0);
    QCOMPARE(info["setpoint_source"].toString(), QString("Duvoro Module/RS-232"));
    QCOMPARE(info["setpoint"].toDouble(), 25.0);
    QCOMPARE(info["valve"].toString(), QString("Automatic"));
    QVERIFY(info["flow"].isDouble());
    // The fresh simulator's flow: its set point plus a zero offset of 0.5, with a little noise.
    QVERIFY2(qAbs(info["flow"].toDouble() - 25.5) < 0.5, json.out.constData());
    QVERIFY(!json.out.contains("1234"));
  }

  void infoOfAMeterHasNoSetPointOrValve() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, {"--kind", "meter"});
    QVERIFY(sim.Started());
    const CliRun json = RunCli(QStringList{"info", "--json"} + Port());
    QCOMPARE(json.exitCode, 0);
    const QJsonObject info = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(info["kind"].toString(), QString("meter"));
    // A const QJsonObject gives an Undefined value for a missing key, and isNull is false for
    // Undefined, so these checks require the keys to be present with JSON null.
    QVERIFY(info["setpoint"].isNull());
    QVERIFY(info["valve"].isNull());
    QVERIFY(info["setpoint_source"].isNull());
    QVERIFY(qAbs(info["flow"].toDouble() - 40.5) < 4.0);
  }

  void recordWithCountAppendsWithoutASecondHeader() {
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    const QString file = scratch_.filePath("flow.csv");
    QFile::remove(file);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Two runs into the same file: the header is written once, so 1 + 5 + 3 gives the nine rows
    // checked below.
    QCOMPARE(RunCli(QStringList{"record", "--count", "5", "--output", file} + Port()).exitCode, 0);
    QCOMPARE(RunCli(QStringList{"record", "--count", "3", "--output", file} + Port()).exitCode, 0);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const auto rows = ReadCsv(in.readAll());
    QCOMPARE(rows.size(), std::size_t{9});
    QCOMPARE(rows[0], (std::vector<std::string>{"time", "elapsed_s", "flow", "unit", "gas",
                                                "setpoint", "valve"}));
    // UTC timestamps with exactly three fractional digits and a trailing Z; elapsed seconds also
    // carry three decimals.
    const QRegularExpression time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
    const QRegularExpression elapsed(R"(^\d+\.\d{3}$)");
    double lastElapsed = -1;
    // Starts one second before the test's own clock reading, so a first stamp marginally earlier
    // than `before` still passes; after that, stamps must never decrease across both runs.
    QDateTime lastTime = before.addMSecs(-1000);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const auto& row = rows[i];
      QCOMPARE(row.size(), std::size_t{7});
      const QString stamp = QString::fromStdString(row[0]);
      QVERIFY2(time.match(stamp).hasMatch(), row[0].c_str());
      const QDateTime at = QDateTime::fromString(stamp, Qt::ISODateWithMs);
      QVERIFY(at >= lastTime && at <= after);
      lastTime = at;
      QVERIFY2(elapsed.match(QString::fromStdString(row[1])).hasMatch(), row[1].c_str());
      const double seconds = std::stod(row[1]);
      // Elapsed time counts from each run's start: it rises within a run, and starts afresh.
      if (i != 6) QVERIFY(seconds >= lastElapsed);
      // Rows 1 to 5 come from the first run, so row 6 is the first row of the second run, and its
      // elapsed time must drop back.
      if (i == 6) QVERIFY(seconds < lastElapsed);
      lastElapsed = seconds;
      bool ok = false;
      const double flow = QString::fromStdString(row[2]).toDouble(&ok);
      QVERIFY(ok && qAbs(flow - 25.5) < 0.5);
      QCOMPARE(row[3], std::string("scc/s"));
      QCOMPARE(row[4], std::string("Nitrogen"));
      // The set point is written as "25", without trailing decimals.
      QCOMPARE(row[5], std::string("25"));
      QCOMPARE(row[6], std::string("Automatic"));
    }
  }

  // A steady 10 sl/m (the simulator zeroed, so its flow is the set point with a little noise):
  // the running total is the integral of the recorded flow, in sl, and a file of other columns
  // is refused whole.
  void recordWithTotalIntegratesTheFlowInTheUnitsQuantity() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, {"--flow-rate", "20"});
    QVERIFY(sim.Started());
    // Zeroing needs --yes, as the usage-error table below shows; after zeroing, the flow is
    // expected at the set point without the 0.5 offset.
    const CliRun set = RunCli(
        QStringList{"set", "--password", "1234", "--yes", "unit=sl/m", "setpoint=10", "zero"} +
        Port());
    QVERIFY2(set.exitCode == 0, set.err.constData());
    // The valve follows a new set point within a second or two.
    QVERIFY(QTest::qWaitFor(
        [&] {
          const CliRun info = RunCli(QStringList{"info", "--json"} + Port());
          const double flow = QJsonDocument::fromJson(info.out).object()["flow"].toDouble();
          return qAbs(flow - 10) < 0.1;
        },
        15000));

    const QString file = scratch_.filePath("total.csv");
    QFile::remove(file);
    const CliRun run =
        RunCli(QStringList{"record", "--total", "--duration", "4s", "--output", file} + Port());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray written = in.readAll();
    in.close();
    const auto rows = ReadCsv(written);
    // More than 40 rows over 4 s; a short file is printed in full on failure.
    QVERIFY2(rows.size() > 40, written.constData());
    QCOMPARE(rows[0], (std::vector<std::string>{"time", "elapsed_s", "flow", "unit", "gas",
                                                "setpoint", "valve", "total", "total_unit"}));
    // The trapezoid over the rows as written (elapsed to the millisecond), against the program's.
    // A stall of the busy machine longer than 2 s is a gap the program does not integrate.
    double integral = 0;
    double span = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      QCOMPARE(rows[i].size(), std::size_t{9});
      QCOMPARE(rows[i][3], std::string("sl/m"));
      QCOMPARE(rows[i][8], std::string("sl"));
      const double flow = std::stod(rows[i][2]);
      QVERIFY(qAbs(flow - 10) < 0.2);
      // The first data row has no predecessor and adds nothing; each later row adds the trapezoid
      // between itself and the row before.
      const double interval = i > 1 ? std::stod(rows[i][1]) - std::stod(rows[i - 1][1]) : 0;
      if (i > 1 && interval <= 2) {
        // Divided by 60 because the flow is per minute and elapsed is in seconds; for example,
        // 0.100 s between 10.0 and 10.2 sl/m adds 0.1 × 20.2 / 2 / 60 ≈ 0.01683 sl.
        integral += interval * (flow + std::stod(rows[i - 1][2])) / 2 / 60;
        span += interval;
      }
      // Elapsed seconds are written to the millisecond: a millisecond of 10 sl/m is 1.7e-4 sl.
      QVERIFY2(qAbs(std::stod(rows[i][7]) - integral) < 3e-4,
               (rows[i][1] + ": " + rows[i][7] + " against " + std::to_string(integral)).c_str());
    }
    // And it is the known flow over the time it covers: 10 sl/m is 1/6 sl a second.
    QVERIFY2(qAbs(std::stod(rows.back()[7]) - 10 * span / 60) < 0.005 * 10 * span / 60,
             rows.back()[7].c_str());

    // Rows without the totals would not read back under this header, and the other way round.
    const CliRun mixed = RunCli(QStringList{"record", "--count", "2", "--output", file} + Port());
    // The message names the columns of the recording that was refused, not the columns the file
    // holds.
    QCOMPARE(mixed.exitCode, 1);
    QVERIFY2(mixed.err.contains(("cannot write " + file +
                                 ": it holds other columns than this recording writes "
                                 "(time,elapsed_s,flow,unit,gas,setpoint,valve)")
                                    .toUtf8()),
             mixed.err.constData());
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Byte for byte what it was before, so the refusal appended nothing, not even a header.
    QCOMPARE(in.readAll(), written);
  }

  void recordWithDurationToStandardOutputStopsInTime() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, {"--kind", "meter", "--flow-rate", "20"});
    QVERIFY(sim.Started());
    QElapsedTimer clock;
    clock.start();
    // The duration unit suffix ms is parsed; a meter at this flow rate still gives at least six
    // rows in 1.5 s.
    const CliRun run = RunCli(QStringList{"record", "--duration", "1500ms"} + Port());
    const qint64 took = clock.elapsed();
    QCOMPARE(run.exitCode, 0);
    // The run lasts at least its full duration, and no row is stamped past 1.5 s of elapsed time.
    QVERIFY2(took >= 1500, QByteArray::number(took).constData());
    const auto rows = ReadCsv(run.out);
    QVERIFY2(rows.size() >= 6, run.out.constData());
    QCOMPARE(rows[0][0], std::string("time"));
    for (std::size_t i = 1; i < rows.size(); ++i) {
      QVERIFY(std::stod(rows[i][1]) <= 1.5);
      // A meter has no set point and no valve: their fields stay empty.
      QCOMPARE(rows[i][5], std::string());
      QCOMPARE(rows[i][6], std::string());
      QCOMPARE(rows[i][4], std::string("Nitrogen"));
    }
  }

  // An instrument that has answered "?Sync" but pushed no reading yet (one every ten seconds
  // here): a change needs the configuration, not a reading, while info shows the flow and waits
  // for one. And the first reading after the configuration is the recording's first row.
  void setAndRunNeedNoReadingInfoWaitsForOneRecordKeepsTheFirst() {
    PortsFolder folder;
    const QDateTime simStart = QDateTime::currentDateTimeUtc();
    SimProcess sim(folder, kPort, QStringList{"--flow-rate", "0.1"} + LogArguments());
    QVERIFY(sim.Started());

    // The simulator's first reading is due 10 s after it starts, so a 1.5 s timeout ends with 3
    // and names the missing Flow item.
    const CliRun info = RunCli(QStringList{"info", "--timeout", "1.5"} + Port());
    QCOMPARE(info.exitCode, 3);
    QVERIFY2(info.err.contains("(missing: Flow)"), info.err.constData());

    const CliRun set =
        RunCli(QStringList{"set", "--timeout", "3", "--password", "1234", "setpoint=12"} + Port());
    QVERIFY2(set.exitCode == 0, set.err.constData());
    // Only the changed key is reported, in the same "key: value" form as the info listing.
    QCOMPARE(set.out, QByteArray("setpoint: 12\n"));

    const QString profile = scratch_.filePath("profile.csv");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A profile of one step: time 0, set point 14.
    file.write("0,14\n");
    file.close();
    const CliRun run = RunCli(
        QStringList{"run", "--timeout", "3", "--password", "1234", "--profile", profile} + Port());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.contains("set points sent: 1, confirmed: 1"), run.out.constData());
    // set sends the value as typed ("Sinv12"), while run formats the profile's value with two
    // decimals ("Sinv14.00").
    QCOMPARE(LoggedTexts().filter("Sinv"), (QStringList{"Sinv12", "Sinv14.00"}));

    // The simulator's first reading comes 10 s after its start, the second 10 s later.
    const CliRun record = RunCli(QStringList{"record", "--count", "1", "--timeout", "15"} + Port());
    QVERIFY2(record.exitCode == 0, record.err.constData());
    const auto rows = ReadCsv(record.out);
    QCOMPARE(rows.size(), std::size_t{2});
    const QDateTime at =
        QDateTime::fromString(QString::fromStdString(rows[1][0]), Qt::ISODateWithMs);
    // The first reading is due about 10 s after the simulator starts and the second about 20 s
    // after, so a stamp under 15 s shows that the first reading became the row and was not
    // skipped.
    QVERIFY2(at < simStart.addSecs(15), rows[1][0].c_str());
    // The set point left by the profile run is still what the instrument reports.
    QCOMPARE(rows[1][5], std::string("14"));
  }

  // The reading that arrives with the end of the configuration, in the same write, is a row.
  void theReadingThatCompletesTheConfigurationIsRecorded() {
    PortsFolder folder;
    TestPty pty(folder, 9);
    // The program is started before the pseudo-terminal is answered; WaitForFrame then holds the
    // test until the configuration query has arrived.
    CliProcess cli({"record", "--port", "9", "--count", "1", "--timeout", "5"});
    QVERIFY(pty.WaitForFrame("?Sync", 5000));
    std::vector<std::uint8_t> answer;
    for (const char* reply :
         {"Idsn0000000000000009", "Vers1.06", "Type1", "Gasm0", "Gasn0Air", "Gasi1", "Unti17",
          "Outi1", "Fscl100", "Fsmx200", "Xwrd1234", "Flow12.5"}) {
      const std::vector<std::uint8_t> frame = vevedo::protocol::BuildFrame(reply);
      answer.insert(answer.end(), frame.begin(), frame.end());
    }
    QVERIFY(pty.Write(answer));
    QVERIFY(cli.Process().waitForFinished(10000));
    QCOMPARE(cli.Process().exitCode(), 0);
    const auto rows = ReadCsv(cli.Process().readAllStandardOutput());
    QCOMPARE(rows.size(), std::size_t{2});
    QCOMPARE(rows[1][2], std::string("12.5"));
    // Unti17 is the unit code that "unit=sl/m" sends in the set test below, here read back as the
    // row's unit.
    QCOMPARE(rows[1][3], std::string("sl/m"));
    QCOMPARE(rows[1][4], std::string("Air"));
  }

  void setChangesEveryKeyAndConfirmsEach() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, LogArguments());
    QVERIFY(sim.Started());
    const CliRun run = RunCli(
        QStringList{"set", "--password", "1234", "setpoint=12.5", "valve=closed", "gas=helium",
                    "unit=sl/m", "output=1-5VDC/4-20mA", "source=4-20mA", "full-scale=150"} +
        Port());
    QCOMPARE(run.exitCode, 0);
    // The confirmations come out in a fixed order (gas, unit, output, full-scale, source,
    // setpoint, valve), not in the order the keys were given on the command line.
    QCOMPARE(QString::fromUtf8(run.out), QString("gas: Helium\nunit: sl/m\noutput: 1-5VDC/4-20mA\n"
                                                 "full-scale: 150\nsource: 4-20mA\n"
                                                 "setpoint: 12.5\nvalve: Closed\n"));
    const auto log = ReadCommandLog(LogPath());
    // The frames follow that same order, with the configuration query first.
    QCOMPARE(Texts(CommandTexts(log)), (QStringList{"?Sync", "Gasi2", "Unti17", "Outi3", "Fscl150",
                                                    "Sini5", "Sinv12.5", "Vlvi2"}));
    // Never faster than the window's pump, one frame every 100 ms. The log's times are when the
    // simulator got round to reading, which a loaded machine delays now and then, so single gaps
    // may shrink; the span and the typical gap may not.
    QByteArray times;
    std::vector<double> gaps;
    for (std::size_t i = 0; i < log.size(); ++i) {
      times += QByteArray::number(log[i].seconds) + " ";
      if (i > 0) gaps.push_back(log[i].seconds - log[i - 1].seconds);
    }
    // The whole span must be at least 0.1 s per gap; for example, eight frames give seven gaps and
    // need at least 0.7 s between first and last.
    QVERIFY2(log.back().seconds - log.front().seconds >= 0.1 * static_cast<double>(gaps.size()),
             times.constData());
    std::sort(gaps.begin(), gaps.end());
    // After sorting, the middle gap is the median (index 3 of 7), which must stay near 100 ms even
    // when single gaps shrink.
    QVERIFY2(gaps[gaps.size() / 2] >= 0.09, times.constData());

    const QJsonObject info =
        QJsonDocument::fromJson(RunCli(QStringList{"info", "--json"} + Port()).out).object();
    QCOMPARE(info["gas"].toString(), QString("Helium"));
    QCOMPARE(info["unit"].toString(), QString("sl/m"));
    QCOMPARE(info["output"].toString(), QString("1-5VDC/4-20mA"));
    QCOMPARE(info["setpoint_source"].toString(), QString("4-20mA"));
    QCOMPARE(info["full_scale"].toDouble(), 150.0);
    QCOMPARE(info["setpoint"].toDouble(), 12.5);
    QCOMPARE(info["valve"].toString(), QString("Closed"));

    const CliRun purge =
        RunCli(QStringList{"set", "--password", "4817", "--yes", "zero", "valve=purge"} + Port());
    QCOMPARE(purge.exitCode, 0);
    // The confirmations print valve before zero, again in the program's own order rather than the
    // argument order.
    QCOMPARE(QString::fromUtf8(purge.out), QString("valve: Purge\nzero: done\n"));

    const CliRun password =
        RunCli(QStringList{"set", "--password", "1234", "new-password=4321"} + Port());
    QCOMPARE(password.exitCode, 0);
    QCOMPARE(QString::fromUtf8(password.out), QString("new-password: changed\n"));
    // After the change, the old password gets exit code 1, the usage error that the table below
    // expects for a wrong password.
    QCOMPARE(RunCli(QStringList{"set", "--password", "1234", "gas=1"} + Port()).exitCode, 1);
    // gas accepts a table number as well as a name; 1 reads back as Nitrogen.
    QCOMPARE(RunCli(QStringList{"set", "--password", "4321", "gas=1"} + Port()).out,
             QByteArray("gas: Nitrogen\n"));
    QVERIFY(LoggedTexts().contains("Xwrd4321"));
    QVERIFY(LoggedTexts().contains("Zero"));
  }

  void setReportsARefusalAndAClampedValue() {
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    const CliRun refused =
        RunCli(QStringList{"set", "--password", "1234", "full-scale=0"} + Port());
    // A refusal and a clamped value both end with 4, each with its own message on standard error.
    QCOMPARE(refused.exitCode, 4);
    QVERIFY2(refused.err.contains("refused full-scale"), refused.err.constData());

    const CliRun clamped =
        RunCli(QStringList{"set", "--password", "1234", "full-scale=300"} + Port());
    QCOMPARE(clamped.exitCode, 4);
    QVERIFY2(clamped.err.contains("full-scale: asked for 300, the instrument holds 200"),
             clamped.err.constData());

    // A set point above the range is cut down to it.
    const CliRun setpoint =
        RunCli(QStringList{"set", "--password", "1234", "setpoint=250"} + Port());
    QCOMPARE(setpoint.exitCode, 4);
    QVERIFY2(setpoint.err.contains("setpoint: asked for 250, the instrument holds 200"),
             setpoint.err.constData());
  }

  void setSendsNothingOnAUsageError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The password check and the gas-table check need the instrument's configuration, so those
    // rows expect the query; the others fail on the arguments alone, before the port is used.
    QTest::addColumn<QStringList>("sent");  // only the configuration query, or not even that
    QTest::newRow("wrong password")
        << QStringList{"--password", "9999", "gas=2"} << "wrong password" << QStringList{"?Sync"};
    QTest::newRow("gas not in the table")
        << QStringList{"--password", "1234", "gas=Xenon"} << "not in the instrument's gas table"
        << QStringList{"?Sync"};
    QTest::newRow("purge without --yes")
        << QStringList{"--password", "1234", "valve=purge"} << "add --yes" << QStringList{};
    QTest::newRow("zero without --yes")
        << QStringList{"--password", "1234", "gas=2", "zero"} << "add --yes" << QStringList{};
    QTest::newRow("unknown key") << QStringList{"--password", "1234", "colour=red"} << "unknown key"
                                 << QStringList{};
    QTest::newRow("unit outside the list")
        << QStringList{"--password", "1234", "unit=parsec"} << "expected one of" << QStringList{};
    QTest::newRow("three-digit password")
        << QStringList{"--password", "1234", "new-password=123"} << "four digits" << QStringList{};
  }

  void setSendsNothingOnAUsageError() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QStringList, sent);
    PortsFolder folder;
    SimProcess sim(folder, kPort, LogArguments());
    QVERIFY(sim.Started());
    const CliRun run = RunCli(QStringList{"set"} + arguments + Port());
    // Every row ends with 1, the usage text for the set subcommand, and the row's own message.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("Usage: vevedo-cli set"), run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QCOMPARE(LoggedTexts(), sent);
  }

  // The output file is opened before the port: a file that cannot be written costs no command.
  void anOutputThatCannotBeWrittenEndsWithOneAndSendsNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("record") << QStringList{"record", "--count", "1"};
    // --profile comes last, so the test can append the profile path to it.
    QTest::newRow("run") << QStringList{"run", "--password", "1234", "--profile"};
  }

  void anOutputThatCannotBeWrittenEndsWithOneAndSendsNothing() {
    QFETCH(QStringList, arguments);
    if (arguments.front() == "run") {
      const QString profile = scratch_.filePath("profile.csv");
      QFile file(profile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // A three-step profile; it is never sent, because the output fails first.
      file.write("0,10\n0.5,60\n1,20\n");
      file.close();
      arguments << profile;
    }
    PortsFolder folder;
    SimProcess sim(folder, kPort, LogArguments());
    QVERIFY(sim.Started());
    // The parent folder does not exist, so the output cannot be created.
    const QString output = scratch_.filePath("no-such-folder/rows.csv");
    const CliRun run = RunCli(arguments + QStringList{"--output", output} + Port());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(("vevedo-cli: cannot write " + output).toUtf8()),
             run.err.constData());
    QVERIFY(!QFile::exists(output));
    // Not even the configuration query was sent.
    QCOMPARE(LoggedTexts(), QStringList{});
  }

  // The output opens but takes no more (a full disk): the recording stops with 1 and says why,
  // instead of reading on into nowhere.
  void aRecordingThatCanNoLongerBeWrittenEndsWithOneSayingWhy() {
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    QProcess cli;
    cli.setProgram(VEVEDO_CLI_BINARY);
    cli.setArguments(QStringList{"record", "--count", "1000"} + Port());
    // Writing to /dev/full always fails with "no space", while opening it succeeds; the count of
    // 1000 would otherwise keep the run going far longer than the 30 s wait.
    cli.setStandardOutputFile("/dev/full");
    cli.start();
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(err.contains("vevedo-cli: recording stopped: "), err.constData());
  }

  void portsTellsWhichPortsOpen() {
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    TestPty held(folder, 4);
    // Opening the held pseudo-terminal from this process makes port 4 the busy one; port 5's link
    // is removed to make it the missing one.
    QSerialPort holder(folder.LinkPath(4));
    QVERIFY(holder.open(QIODevice::ReadWrite));
    folder.Missing(5);

    const CliRun human = RunCli({"ports"});
    QCOMPARE(human.exitCode, 0);
    const QStringList lines = QString::fromUtf8(human.out).split('\n', Qt::SkipEmptyParts);
    // One line per comm port, 1 to 16, with no header line, so the line for port N is lines[N -
    // 1].
    QCOMPARE(lines.size(), 16);
    QVERIFY2(lines[1].startsWith("Comm Port 2") && lines[1].contains(folder.LinkPath(kPort)) &&
                 lines[1].endsWith("available"),
             qPrintable(lines[1]));
    QVERIFY2(lines[3].endsWith("busy"), qPrintable(lines[3]));
    QVERIFY2(lines[4].endsWith("missing"), qPrintable(lines[4]));

    const CliRun json = RunCli({"ports", "--json"});
    QCOMPARE(json.exitCode, 0);
    const QJsonArray ports = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(ports.size(), 16);
    const QJsonObject second = ports[1].toObject();
    QCOMPARE(second["port"].toInt(), 2);
    QCOMPARE(second["name"].toString(), QString("Comm Port 2"));
    QCOMPARE(second["device"].toString(), folder.LinkPath(kPort));
    QCOMPARE(second["available"].toBool(), true);
    QCOMPARE(ports[3].toObject()["state"].toString(), QString("busy"));
    // A missing port is reported as not available, with the state as the reason.
    QCOMPARE(ports[4].toObject()["available"].toBool(), false);
    QCOMPARE(ports[4].toObject()["state"].toString(), QString("missing"));
    // Trying a port leaves it free for the next program.
    QCOMPARE(RunCli(QStringList{"info"} + Port()).exitCode, 0);
  }

  void everySubcommandAnswersHelp() {
    for (const QString subcommand : {"ports", "info", "record", "set", "serve"}) {
      const CliRun run = RunCli({subcommand, "--help"});
      QCOMPARE(run.exitCode, 0);
      QVERIFY2(run.out.contains("--"), run.out.constData());
      // Help goes to standard output with exit code 0; "--" shows that options are listed.
      QVERIFY(run.err.isEmpty());
    }
  }

  void aMissingPortEndsWithTwoNamingTheDevice() {
    PortsFolder folder;
    folder.Missing(5);
    const CliRun run = RunCli({"info", "--port", "5"});
    QCOMPARE(run.exitCode, 2);
    // The message gives both the comm port name and the device path its link points from.
    QVERIFY2(run.err.contains("Comm Port 5 (" + folder.LinkPath(5).toUtf8() + ")"),
             run.err.constData());
    QVERIFY(run.err.contains("no such device"));
    // --device takes a device path directly and fails the same way when that path does not exist.
    QCOMPARE(RunCli({"record", "--device", "/dev/no-such-tty"}).exitCode, 2);
  }

  void aBusyPortEndsWithTwoSayingAnotherProgramHoldsIt() {
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    QSerialPort holder(folder.LinkPath(kPort));
    QVERIFY(holder.open(QIODevice::ReadWrite));
    // info, record and set are each checked; set needs a valid password and key so that it gets as
    // far as opening the port.
    for (const QString subcommand : {"info", "record", "set"}) {
      QStringList arguments{subcommand};
      if (subcommand == "set")
        arguments << "--password"
                  << "1234"
                  << "gas=2";
      const CliRun run = RunCli(arguments + Port());
      QCOMPARE(run.exitCode, 2);
      QVERIFY2(run.err.contains("busy") && run.err.contains("another program"),
               run.err.constData());
    }
    holder.close();
    // Once the holder closes, the same port opens normally, so the busy state came only from the
    // holder.
    QCOMPARE(RunCli(QStringList{"info"} + Port()).exitCode, 0);
  }

  void aPortWithoutPermissionNamesTheDialoutGroup() {
    // Root is exempt from file permissions, so this check cannot fail for root and is skipped.
    if (::geteuid() == 0) QSKIP("root opens any device");
    PortsFolder folder;
    TestPty pty(folder, 6);
    // The permission is set on the pseudo-terminal the link resolves to, not on the link, and
    // read-only for the owner, so a read-write open is denied.
    QVERIFY(QFile::setPermissions(QFileInfo(folder.LinkPath(6)).canonicalFilePath(),
                                  QFileDevice::ReadOwner));
    const CliRun run = RunCli({"info", "--port", "6"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("dialout"), run.err.constData());
  }

  // Another program already listens where serve was told to: it ends with 1 and the system's
  // reason, after reading the instrument and before serving anything.
  void serveOnATakenAddressEndsWithOneNamingIt() {
    QTcpServer other;
    // Port 0 lets the system pick a free port, which `other` then keeps taken for the program to
    // collide with.
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    const QString address = QString("127.0.0.1:%1").arg(other.serverPort());
    PortsFolder folder;
    SimProcess sim(folder, kPort);
    QVERIFY(sim.Started());
    const CliRun run = RunCli(QStringList{"serve", "--listen", address} + Port());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(("cannot listen on " + address + ": ").toUtf8()),
             run.err.constData());
    // It failed before announcing that it was serving.
    QVERIFY(!run.err.contains("serving"));
  }

  void aSilentInstrumentEndsWithThree() {
    PortsFolder folder;
    TestPty pty(folder, 7);
    QElapsedTimer clock;
    clock.start();
    // The pseudo-terminal never answers; with a 1 s timeout the run must last at least 1 s and end
    // with 3.
    const CliRun run = RunCli({"info", "--port", "7", "--timeout", "1"});
    QCOMPARE(run.exitCode, 3);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY2(run.err.contains("no answer from the instrument on Comm Port 7"), run.err.constData());
    // The query is still waiting on the line, so the program did ask before giving up.
    QVERIFY(pty.WaitForFrame("?Sync", 1000));
  }

  void lineNoiseNeitherCrashesNorHangs() {
    PortsFolder folder;
    TestPty pty(folder, 8);
    QElapsedTimer clock;
    clock.start();
    CliProcess cli({"info", "--port", "8", "--timeout", "2"});
    // A fixed seed makes the same noise on every run.
    std::mt19937 random(7);
    // Random bytes, long runs without an end mark, and frames with bad check values, as long
    // as the program listens.
    while (cli.Process().state() != QProcess::NotRunning && clock.elapsed() < 10000) {
      std::vector<std::uint8_t> noise(512);
      for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
      // One round in three replaces the random bytes with 512 'A' bytes, a long run with no frame
      // end in it.
      if (random() % 3 == 0) std::fill(noise.begin(), noise.end(), 'A');
      pty.Write(noise);
      auto frame = vevedo::protocol::BuildFrame("Flow12.5");
      // Flipping one bit of a well-formed Flow frame leaves a frame whose check value no longer
      // matches.
      frame[5] ^= 0x10;
      pty.Write(frame);
      pty.ReadAvailable();
      cli.Process().waitForFinished(5);  // paces the noise; returns as soon as the program ends
    }
    // The loop stops feeding noise after 10 s; a program still running then has a further 10 s to
    // end.
    if (cli.Process().state() != QProcess::NotRunning) {
      QVERIFY(cli.Process().waitForFinished(10000));
    }
    // It listened for its whole time, not less.
    QVERIFY2(clock.elapsed() >= 2000, cli.Errors().constData());
    QCOMPARE(cli.Process().exitStatus(), QProcess::NormalExit);
    // No noise counts as an answer, so it ends as a silent instrument does, with 3 and without
    // crashing.
    QCOMPARE(cli.Process().exitCode(), 3);
  }
};

// Runs the slots under a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(CliEndToEnd)
#include "cli_e2e_test.moc"
