// vevedo-cli run end to end: the real vevedo-cli against the real simulator on a pseudo-terminal.
// The simulator logs every command it receives with its time; that log is the judge of what was
// sent and when.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <iostream>

#include "tests/cli/cli_process.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CliRun;
using vevedo::cli::testing::LoggedCommand;
using vevedo::cli::testing::ReadCommandLog;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::RunCli;
using vevedo::testing::PortsFolder;
using vevedo::testing::SimProcess;

namespace {

constexpr int kPort = 3;

// How late a set point may reach the instrument: the program's pace, one command every 100 ms.
constexpr double kOnTime = 0.1;
// What a busy shared machine adds on its own: here a bare 50 ms sleep wakes up to 120 ms late while
// other builds run. A set point later than this is the program's fault.
constexpr double kWorstStall = 0.25;

}  // namespace

class RunProgramEndToEnd : public QObject {
  Q_OBJECT

 private:
  QString LogPath() const { return scratch_.filePath("commands.log"); }
  QStringList SimArguments(const QStringList& extra = {}) const {
    return QStringList{"--log-commands", LogPath()} + extra;
  }
  QString Profile(const QByteArray& text) const {
    const QString path = scratch_.filePath("profile.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
  }
  static QStringList Run(const QString& profile, const QStringList& extra = {}) {
    return QStringList{"run",        "--port",    QString::number(kPort),
                       "--password", "1234",      "--profile",
                       profile,      "--timeout", "10"} +
           extra;
  }
  // The set points the simulator received, in order.
  std::vector<LoggedCommand> SetpointsSent() const {
    std::vector<LoggedCommand> sent;
    for (const LoggedCommand& command : ReadCommandLog(LogPath())) {
      if (command.text.rfind("Sinv", 0) == 0) sent.push_back(command);
    }
    return sent;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir scratch_;

 private slots:
  void init() {
    QFile::remove(LogPath());
    QFile::remove(scratch_.filePath("run.csv"));
  }

  void stepRampAndHoldArriveOnTimeConfirmedAndRecorded() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    const QString profile = Profile(
        "# step, ramp, hold, step down\n"
        "0,10\n"
        "1,30\n"
        "3,50,ramp   # 35, 40, 45 on the way\n"
        "\n"
        "5,50\n"
        "5.5,20\n"
        "6.5,20\n");
    const QString csv = scratch_.filePath("run.csv");
    const CliRun run =
        RunCli(Run(profile, {"--ramp-step", "0.5", "--on-stop", "0", "--output", csv}));
    QVERIFY2(run.exitCode == 0, run.err.constData());

    // Every set point in order, as the window writes it, the stop value last.
    struct Expected {
      double at;  // below 0: sent after the end, not on the clock
      std::string text;
    };
    const std::vector<Expected> expected = {
        {0, "Sinv10.00"},   {1, "Sinv30.00"}, {1.5, "Sinv35.00"}, {2, "Sinv40.00"},
        {2.5, "Sinv45.00"}, {3, "Sinv50.00"}, {5, "Sinv50.00"},   {5.5, "Sinv20.00"},
        {6.5, "Sinv20.00"}, {-1, "Sinv0.000"}};
    const std::vector<LoggedCommand> sent = SetpointsSent();
    QCOMPARE(sent.size(), expected.size());
    // The simulator's clock is not the program's: the program's start, seen from the simulator, is
    // where the set points sit best against their times (the program never sends early; the
    // schedule's tables hold that). The log has millisecond resolution.
    double start = sent[0].seconds;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(sent[i].text, expected[i].text);
      if (expected[i].at >= 0) start = std::min(start, sent[i].seconds - expected[i].at);
    }
    std::vector<double> lateness;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (expected[i].at < 0) continue;
      const double late = sent[i].seconds - start - expected[i].at;
      QVERIFY2(late <= kWorstStall,
               (expected[i].text + " late by " + std::to_string(late)).c_str());
      lateness.push_back(late);
    }
    std::sort(lateness.begin(), lateness.end());
    const double median = lateness[lateness.size() / 2];
    QVERIFY(median <= kOnTime);
    std::cout << "set point lateness at the simulator: median " << median * 1000 << " ms, worst "
              << lateness.back() * 1000 << " ms\n";
    // The stop value follows the last row's confirmation.
    QVERIFY(sent.back().seconds - sent[0].seconds >= 6.5);

    QVERIFY2(run.out.contains("set points sent: 10, confirmed: 10, refused or different: 0"),
             run.out.constData());
    QVERIFY(!run.err.contains("keeps the set point"));

    // The recording: record's header and columns, the set point the instrument reported beside
    // the flow, elapsed time counted from the start of the program.
    const auto rows = ReadCsv(ReadFile(csv));
    QVERIFY(rows.size() > 1);
    QCOMPARE(rows[0], (std::vector<std::string>{"time", "elapsed_s", "flow", "unit", "gas",
                                                "setpoint", "valve"}));
    double lastElapsed = -1;
    bool sawStart = false;
    bool sawHold = false;
    bool sawEnd = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string>& row = rows[i];
      QCOMPARE(row.size(), std::size_t{7});
      QCOMPARE(row[0].back(), 'Z');
      const double elapsed = std::stod(row[1]);
      // Readings that arrive together after a stall share a millisecond.
      QVERIFY(elapsed >= lastElapsed);
      lastElapsed = elapsed;
      QCOMPARE(row[3], std::string("scc/s"));
      QCOMPARE(row[6], std::string("Automatic"));
      const double setpoint = std::stod(row[5]);
      if (elapsed > 0.3 && elapsed < 0.9) sawStart |= setpoint == 10;
      if (elapsed > 5.8 && elapsed < 6.4) sawEnd |= setpoint == 20;
      // Throughout the hold the instrument reports the set point the ramp ended on.
      if (elapsed > 3.3 && elapsed < 4.9) {
        sawHold = true;
        QCOMPARE(setpoint, 50.0);
      }
    }
    QVERIFY(sawStart && sawHold && sawEnd);
    // The simulator sends ten readings a second over the 6.5 s of the program.
    QVERIFY(rows.size() > 50);
  }

  // A program whose last row steps down at its very end: the recording still shows the
  // instrument at that set point, and the summary names what went through meanwhile.
  void theRecordingEndsAfterTheLastSetpointAndTheSummaryNamesTheDelivered() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    const QString csv = scratch_.filePath("run.csv");
    const CliRun run = RunCli(Run(Profile("0,40\n1,60\n2,5\n"), {"--output", csv}));
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto rows = ReadCsv(ReadFile(csv));
    QVERIFY(rows.size() > 10);
    QCOMPARE(rows.back()[5], std::string("5"));
    // The rows' own trapezoid, in scc (the simulator's unit is scc/s).
    double integral = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
      integral += (std::stod(rows[i][1]) - std::stod(rows[i - 1][1])) *
                  (std::stod(rows[i][2]) + std::stod(rows[i - 1][2])) / 2;
    }
    const QRegularExpressionMatch delivered =
        QRegularExpression(R"(, delivered (\d+\.\d+) scc\n$)").match(QString::fromUtf8(run.out));
    QVERIFY2(delivered.hasMatch(), run.out.constData());
    const double shown = delivered.captured(1).toDouble();
    QVERIFY2(qAbs(shown - integral) <= 0.005 * integral,
             (run.out + " against " + QByteArray::number(integral)).constData());
    std::cout << "run summary: " << run.out.constData();
  }

  void refusedSetpointIsReportedTheRunGoesOnAndExits4() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments({"--setpoint-limit", "40"}));
    QVERIFY(sim.Started());
    const CliRun run = RunCli(Run(Profile("0,10\n0.5,60\n1,20\n")));
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(
        run.err.contains(
            "the instrument refused the set point 60 (line 2, at 0.500 s) (Uerr); it holds 10"),
        run.err.constData());
    QVERIFY2(run.err.contains("keeps the set point 20"), run.err.constData());
    const std::vector<LoggedCommand> sent = SetpointsSent();
    QCOMPARE(sent.size(), std::size_t{3});
    QCOMPARE(sent[2].text, std::string("Sinv20.00"));
    QVERIFY2(run.out.contains("set points sent: 3, confirmed: 2, refused or different: 1"),
             run.out.constData());
  }

  // Each is a usage error found before anything is sent: not one set point reaches the
  // instrument.
  void refusalsSendNothing_data() {
    QTest::addColumn<QStringList>("simArguments");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QStringList>("runArguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("meter") << QStringList{"--kind", "meter"} << QByteArray("0,10\n")
                           << QStringList{}
                           << QByteArray("is a meter: it has no set point to run a program on");
    QTest::newRow("above full scale")
        << QStringList{} << QByteArray("0,10\n1,50\n2,150,ramp\n") << QStringList{}
        << QByteArray("line 3: set point 150 is above the instrument's full scale 100");
    QTest::newRow("on-stop above full scale")
        << QStringList{} << QByteArray("0,10\n") << QStringList{"--on-stop", "101"}
        << QByteArray("--on-stop 101 is above the instrument's full scale 100");
    QTest::newRow("wrong password")
        << QStringList{"--password", "5678"} << QByteArray("0,10\n") << QStringList{}
        << QByteArray("wrong password: nothing was sent");
    QTest::newRow("malformed profile")
        << QStringList{} << QByteArray("0,10\n\n# x\n2;30\n") << QStringList{}
        << QByteArray("line 4: expected seconds,setpoint or seconds,setpoint,ramp");
    QTest::newRow("time going back")
        << QStringList{} << QByteArray("0,10\n5,20\n4,30\n") << QStringList{}
        << QByteArray("line 3: time 4 does not come after 5");
  }
  void refusalsSendNothing() {
    QFETCH(QStringList, simArguments);
    QFETCH(QByteArray, profile);
    QFETCH(QStringList, runArguments);
    QFETCH(QByteArray, message);
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments(simArguments));
    QVERIFY(sim.Started());
    const CliRun run = RunCli(Run(Profile(profile), runArguments));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QVERIFY2(run.err.contains("Usage: vevedo-cli run"), run.err.constData());
    QVERIFY(SetpointsSent().empty());
  }

  void analogSourceRefusedUnlessForced() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    const CliRun set =
        RunCli({"set", "--port", QString::number(kPort), "--password", "1234", "source=4-20mA"});
    QVERIFY2(set.exitCode == 0, set.err.constData());
    const QString profile = Profile("0,12.5\n");
    const CliRun refused = RunCli(Run(profile));
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("the set point source is \"4-20mA\", not \"Duvoro "
                                  "Module/RS-232\": the instrument will not follow the program "
                                  "(--force runs it anyway)"),
             refused.err.constData());
    QVERIFY(SetpointsSent().empty());

    const CliRun forced = RunCli(Run(profile, {"--force"}));
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    const std::vector<LoggedCommand> sent = SetpointsSent();
    QCOMPARE(sent.size(), std::size_t{1});
    QCOMPARE(sent[0].text, std::string("Sinv12.50"));
  }

  void valveNotAutomaticRefused() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    const CliRun set =
        RunCli({"set", "--port", QString::number(kPort), "--password", "1234", "valve=closed"});
    QVERIFY2(set.exitCode == 0, set.err.constData());
    const CliRun run = RunCli(Run(Profile("0,12.5\n")));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the valve mode is \"Closed\", not \"Automatic\": the instrument "
                              "will not follow the program"),
             run.err.constData());
    QVERIFY(SetpointsSent().empty());
  }

  // Ctrl+C mid-run: with --on-stop that set point goes out and is confirmed before the exit.
  void interruptSendsTheStopSetpoint() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    CliProcess cli(Run(Profile("0,10\n60,20\n"), {"--on-stop", "2.5"}));
    QVERIFY(QTest::qWaitFor([&] { return !SetpointsSent().empty(); }, 15000));
    // A set point still awaiting its reply is confirmed before the stop set point goes out.
    QCOMPARE(cli.Interrupt(15000), 0);
    const std::vector<LoggedCommand> sent = SetpointsSent();
    QCOMPARE(sent.size(), std::size_t{2});
    QCOMPARE(sent[0].text, std::string("Sinv10.00"));
    QCOMPARE(sent[1].text, std::string("Sinv2.500"));
    QVERIFY2(cli.Errors().contains("stopped at"), cli.Errors().constData());
    const QByteArray out = cli.Process().readAllStandardOutput();
    QVERIFY2(out.contains("confirmed: 2"), out.constData());
  }

  // Without --on-stop the instrument keeps what it has, and the operator is told.
  void interruptWithoutStopSetpointKeepsTheLastOne() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    CliProcess cli(Run(Profile("0,10\n60,20\n")));
    QVERIFY(QTest::qWaitFor([&] { return !SetpointsSent().empty(); }, 15000));
    QCOMPARE(cli.Interrupt(15000), 0);
    QCOMPARE(SetpointsSent().size(), std::size_t{1});
    QVERIFY2(cli.Errors().contains("the instrument keeps the set point 10"),
             cli.Errors().constData());
  }

  void vanishingDeviceExits3NamingTheLastConfirmedSetpoint() {
    PortsFolder folder;
    SimProcess sim(folder, kPort, SimArguments());
    QVERIFY(sim.Started());
    const QString csv = scratch_.filePath("run.csv");
    CliProcess cli(Run(Profile("0,10\n60,20\n"), {"--on-stop", "0", "--output", csv}));
    // The recording shows the set point once the instrument has confirmed it.
    QVERIFY(QTest::qWaitFor([&] { return ReadFile(csv).contains(",10,Automatic"); }, 15000));
    sim.Kill();
    QVERIFY(cli.Process().waitForFinished(15000));
    QCOMPARE(cli.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.Process().exitCode(), 3);
    QVERIFY2(cli.Errors().contains("vanished"), cli.Errors().constData());
    QVERIFY2(cli.Errors().contains("the last confirmed set point is 10"), cli.Errors().constData());
  }
};

QTEST_GUILESS_MAIN(RunProgramEndToEnd)
#include "run_program_test.moc"
