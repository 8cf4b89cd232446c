// vevedo-cli's long runs against the real simulator: `serve` scraped by a real Prometheus server,
// and `record` carrying on when the instrument goes away and comes back.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "tests/cli/cli_process.h"
#include "tests/cli/network_peers.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CsvDataRows;
using vevedo::cli::testing::FreeTcpPort;
using vevedo::cli::testing::HttpGet;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::ServedPort;
using vevedo::testing::PortsFolder;
using vevedo::testing::SimProcess;

namespace {

constexpr int kWait = 30000;

// Ends the simulator as an unplugged adapter ends: the line goes dead and the device's name
// disappears. (A link left to a dead pseudo-terminal could, on a busy machine, come to name a
// pseudo-terminal that another test has just been given.)
void StopInstrument(std::unique_ptr<SimProcess>& sim) { sim.reset(); }

// How often the elapsed time jumps by `seconds` or more between two neighbouring rows of a
// recording; -1 for a row of the wrong width or a time that goes back.
int Gaps(const QString& path, double seconds) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return -1;
  const auto rows = ReadCsv(in.readAll());
  int gaps = 0;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    if (rows[i].size() != 7) return -1;
    const double step = std::stod(rows[i][1]) - std::stod(rows[i - 1][1]);
    if (step < 0) return -1;
    if (step >= seconds) ++gaps;
  }
  return gaps;
}

}  // namespace

class CliLongRuns : public QObject {
  Q_OBJECT

 private slots:
  void serveIsScrapedByPrometheus() {
    const QString prometheus = QStandardPaths::findExecutable("prometheus");
    if (prometheus.isEmpty()) QSKIP("the prometheus package is not installed");
    PortsFolder folder;
    auto sim = std::make_unique<SimProcess>(folder, 2, QStringList{"--serial", "PROM000000000001"});
    QVERIFY(sim->Started());
    CliProcess cli({"serve", "--port", "2", "--listen", "127.0.0.1:0"});
    QTRY_VERIFY_WITH_TIMEOUT(ServedPort(cli) > 0, kWait);
    const int served = ServedPort(cli);

    const QString metrics =
        QString::fromUtf8(HttpGet(QString("http://127.0.0.1:%1/metrics").arg(served)));
    QVERIFY2(metrics.contains("# TYPE vevedo_mass_flow gauge"), qPrintable(metrics));
    QVERIFY(metrics.contains(
        R"(vevedo_full_scale{serial="PROM000000000001",gas="Nitrogen",unit="scc/s"} 100)"));
    QVERIFY(metrics.contains(R"(vevedo_valve_mode{serial="PROM000000000001",mode="Automatic"} 1)"));
    QVERIFY(metrics.contains(R"(vevedo_link_up{serial="PROM000000000001"} 1)"));
    QVERIFY(metrics.contains(
        R"(vevedo_setpoint_source{serial="PROM000000000001",source="Duvoro Module/RS-232"} 1)"));
    // What went through since serve started, in the quantity of the unit scc/s; it grows.
    const QRegularExpression delivered(
        R"(vevedo_delivered_total\{serial="PROM000000000001",unit="scc"\} ([0-9.e+]+)\n)");
    const double deliveredBefore = delivered.match(metrics).captured(1).toDouble();
    QVERIFY2(delivered.match(metrics).hasMatch(), qPrintable(metrics));
    QTRY_VERIFY_WITH_TIMEOUT(delivered
                                     .match(QString::fromUtf8(HttpGet(
                                         QString("http://127.0.0.1:%1/metrics").arg(served))))
                                     .captured(1)
                                     .toDouble() > deliveredBefore + 10,
                             kWait);

    QTemporaryDir dir;
    const int web = FreeTcpPort();
    QFile config(dir.filePath("prometheus.yml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The alert rules the package ships, evaluated against the real series.
    config.write(QString("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                         "rule_files: ['%2']\n"
                         "scrape_configs:\n  - job_name: vevedo\n    static_configs:\n"
                         "      - targets: ['127.0.0.1:%1']\n")
                     .arg(served)
                     .arg(VEVEDO_PROMETHEUS_DIR "/vevedo-alerts.yml")
                     .toUtf8());
    config.close();
    QProcess server;
    server.setProgram(prometheus);
    server.setArguments({"--config.file=" + config.fileName(),
                         "--storage.tsdb.path=" + dir.filePath("data"),
                         QString("--web.listen-address=127.0.0.1:%1").arg(web)});
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    QVERIFY(server.waitForStarted(10000));
    const QString query =
        QString("http://127.0.0.1:%1/api/v1/query?query=vevedo_mass_flow").arg(web);
    QJsonArray result;
    QTRY_VERIFY_WITH_TIMEOUT((result = QJsonDocument::fromJson(HttpGet(query))
                                           .object()["data"]
                                           .toObject()["result"]
                                           .toArray(),
                              !result.isEmpty()),
                             60000);
    qInfo("Prometheus answered: %s", HttpGet(query).constData());
    const QJsonObject series = result[0].toObject();
    const QJsonObject labels = series["metric"].toObject();
    QCOMPARE(labels["__name__"].toString(), QString("vevedo_mass_flow"));
    QCOMPARE(labels["serial"].toString(), QString("PROM000000000001"));
    QCOMPARE(labels["gas"].toString(), QString("Nitrogen"));
    QCOMPARE(labels["unit"].toString(), QString("scc/s"));
    QCOMPARE(labels["job"].toString(), QString("vevedo"));
    // The simulator's flow: its set point of 25 plus its zero offset of 0.5, a little noise.
    const double flow = series["value"].toArray()[1].toString().toDouble();
    QVERIFY2(qAbs(flow - 25.5) < 0.5, qPrintable(QString::number(flow)));

    // Every query of the shipped dashboard parses and returns data from these series.
    QFile dashboardFile(VEVEDO_PROMETHEUS_DIR "/vevedo-dashboard.json");
    QVERIFY(dashboardFile.open(QIODevice::ReadOnly));
    QJsonParseError parseError;
    const QJsonObject dashboard =
        QJsonDocument::fromJson(dashboardFile.readAll(), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);
    QStringList expressions;
    for (const QJsonValue panel : dashboard["panels"].toArray()) {
      for (const QJsonValue target : panel.toObject()["targets"].toArray()) {
        expressions << target.toObject()["expr"].toString();
      }
    }
    QVERIFY(expressions.contains("increase(vevedo_delivered_total[1h])"));
    for (const QString& expression : expressions) {
      const QString url = QString("http://127.0.0.1:%1/api/v1/query?query=%2")
                              .arg(web)
                              .arg(QString::fromUtf8(QUrl::toPercentEncoding(expression)));
      QJsonObject answer;
      QTRY_VERIFY2_WITH_TIMEOUT((answer = QJsonDocument::fromJson(HttpGet(url)).object(),
                                 !answer["data"].toObject()["result"].toArray().isEmpty()),
                                qPrintable(expression + ": " + QJsonDocument(answer).toJson()),
                                60000);
      QCOMPARE(answer["status"].toString(), QString("success"));
    }
    // The rules loaded and evaluate without error; none fires for a healthy instrument.
    const QString rulesUrl = QString("http://127.0.0.1:%1/api/v1/rules").arg(web);
    QJsonArray rules;
    QTRY_VERIFY_WITH_TIMEOUT(
        (rules = QJsonDocument::fromJson(HttpGet(rulesUrl))
                     .object()["data"]
                     .toObject()["groups"]
                     .toArray()
                     .at(0)
                     .toObject()["rules"]
                     .toArray(),
         rules.size() == 4 && std::all_of(rules.begin(), rules.end(),
                                          [](const QJsonValue& rule) {
                                            return rule.toObject()["health"].toString() == "ok";
                                          })),
        60000);
    for (const QJsonValue rule : rules) {
      QVERIFY2(rule.toObject()["state"].toString() == "inactive",
               qPrintable(QJsonDocument(rule.toObject()).toJson()));
    }
    server.terminate();
    QVERIFY(server.waitForFinished(15000));

    // The instrument gone: the link is down, and says so, while serve runs on.
    StopInstrument(sim);
    QTRY_VERIFY_WITH_TIMEOUT(HttpGet(QString("http://127.0.0.1:%1/metrics").arg(served))
                                 .contains(R"(vevedo_link_up{serial="PROM000000000001"} 0)"),
                             kWait);
    QCOMPARE(cli.Process().state(), QProcess::Running);
    QCOMPARE(cli.Interrupt(), 0);
  }

  void serveLabelsEachOfSeveralInstrumentsWithItsPort() {
    PortsFolder folder;
    SimProcess controller(folder, 4, {"--serial", "CTRL000000000004"});
    SimProcess meter(folder, 5, {"--serial", "METR000000000005", "--kind", "meter"});
    QVERIFY(controller.Started() && meter.Started());
    CliProcess cli({"serve", "--port", "4", "--port", "5", "--listen", "127.0.0.1:0"});
    QTRY_VERIFY_WITH_TIMEOUT(ServedPort(cli) > 0, kWait);
    const QString metrics =
        QString::fromUtf8(HttpGet(QString("http://127.0.0.1:%1/metrics").arg(ServedPort(cli))));
    const QRegularExpression controllerFlow(
        R"(\nvevedo_mass_flow\{port="4",serial="CTRL000000000004",gas="Nitrogen",unit="scc/s"\} 2\d\.\d+\n)");
    const QRegularExpression meterFlow(
        R"(\nvevedo_mass_flow\{port="5",serial="METR000000000005",gas="Nitrogen",unit="scc/s"\} [34]\d(\.\d+)?\n)");
    QVERIFY2(controllerFlow.match(metrics).hasMatch(), qPrintable(metrics));
    QVERIFY2(meterFlow.match(metrics).hasMatch(), qPrintable(metrics));
    QVERIFY(metrics.contains(R"(vevedo_setpoint{port="4",)"));
    QVERIFY(!metrics.contains(R"(vevedo_setpoint{port="5",)"));  // a meter has none
    QVERIFY(metrics.contains(R"(vevedo_link_up{port="5",serial="METR000000000005"} 1)"));
    QCOMPARE(cli.Interrupt(), 0);
  }

  void recordShowsAStatusLineOnATerminal() {
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty()) QSKIP("script (util-linux) runs a program on a terminal; not installed");
    PortsFolder folder;
    SimProcess sim(folder, 6, {"--flow-rate", "20"});
    QVERIFY(sim.Started());
    QTemporaryDir dir;
    const QString file = dir.filePath("status.csv");
    QProcess terminal;
    // script gives the program a terminal for its standard error (and output).
    terminal.start(
        script,
        {"-qec",
         QString("'%1' record --port 6 --duration 2s --output '%2'").arg(VEVEDO_CLI_BINARY, file),
         "/dev/null"});
    QVERIFY(terminal.waitForFinished(kWait));
    QCOMPARE(terminal.exitCode(), 0);
    const QByteArray shown = terminal.readAllStandardOutput();
    const QRegularExpression line(
        R"(\r\x1b\[K\d+ readings, \d+\.\d/s, last \d+(\.\d+)? scc/s, 0:0\d)");
    QVERIFY2(line.match(QString::fromUtf8(shown)).hasMatch(), shown.constData());
    QVERIFY(shown.endsWith("\n"));
    QVERIFY(CsvDataRows(file) >= 10);
  }

  void recordCarriesOnWhenTheInstrumentComesBack() {
    PortsFolder folder;
    QTemporaryDir dir;
    const QString file = dir.filePath("long.csv");
    auto sim = std::make_unique<SimProcess>(folder, 3);
    QVERIFY(sim->Started());
    CliProcess cli({"record", "--port", "3", "--output", file});
    QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= 5, kWait);

    StopInstrument(sim);
    QTRY_VERIFY_WITH_TIMEOUT(cli.Errors().contains("lost Comm Port 3"), kWait);
    const long long rowsAtLoss = CsvDataRows(file);
    const long long cpuAtLoss = cli.CpuTicks();
    QVERIFY(cpuAtLoss >= 0);
    // The gap itself is what is measured here: three seconds with nothing on the line, in
    // which the run tries to reopen the port about three times and must otherwise rest.
    QTest::qWait(3000);
    const long long cpuUsed = cli.CpuTicks() - cpuAtLoss;
    qInfo("CPU time while the instrument was away: %lld clock ticks in 3 s", cpuUsed);
    QVERIFY2(cpuUsed <= 15, qPrintable(QString("%1 clock ticks in 3 s").arg(cpuUsed)));
    QCOMPARE(CsvDataRows(file), rowsAtLoss);  // no invented rows
    QCOMPARE(cli.Process().state(), QProcess::Running);
    QCOMPARE(cli.Errors().count("lost Comm Port 3"), 1);  // said once

    sim = std::make_unique<SimProcess>(folder, 3);
    QVERIFY(sim->Started());
    QTRY_VERIFY_WITH_TIMEOUT(
        cli.Errors().contains("Comm Port 3") && cli.Errors().contains("is open again"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= rowsAtLoss + 5, kWait);
    QCOMPARE(cli.Interrupt(), 0);

    // The gap shows as a jump in elapsed time between two neighbouring rows, and nowhere else.
    QCOMPARE(Gaps(file, 3.0), 1);
  }

  // Comm Port 1 is a real serial port on many machines (/dev/ttyS0): while the simulator's link
  // is gone, the run must wait for that link, not open the other port and record nothing more.
  void recordFollowsItsMappingThroughSeveralRestarts() {
    PortsFolder folder;
    QTemporaryDir dir;
    const QString file = dir.filePath("restarts.csv");
    auto sim = std::make_unique<SimProcess>(folder, 1);
    QVERIFY(sim->Started());
    CliProcess cli({"record", "--port", "1", "--output", file});
    QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= 5, kWait);
    constexpr int kRestarts = 3;
    int descriptorsAfterFirst = 0;
    for (int restart = 1; restart <= kRestarts; ++restart) {
      StopInstrument(sim);
      QTRY_VERIFY_WITH_TIMEOUT(cli.Errors().count("lost Comm Port 1") == restart, kWait);
      const long long rowsAtLoss = CsvDataRows(file);
      // Long enough for a reopen attempt or two against the missing link.
      QTest::qWait(1500);
      QCOMPARE(CsvDataRows(file), rowsAtLoss);
      sim = std::make_unique<SimProcess>(folder, 1);
      QVERIFY(sim->Started());
      QTRY_VERIFY_WITH_TIMEOUT(cli.Errors().count("is open again") == restart, kWait);
      QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= rowsAtLoss + 5, kWait);
      const int descriptors = vevedo::cli::testing::OpenDescriptors(cli.Pid());
      if (restart == 1) descriptorsAfterFirst = descriptors;
      QVERIFY2(descriptors <= descriptorsAfterFirst,
               qPrintable(QString("%1 descriptors after restart %2, %3 after the first")
                              .arg(descriptors)
                              .arg(restart)
                              .arg(descriptorsAfterFirst)));
    }
    QCOMPARE(cli.Interrupt(), 0);
    const QString errors = QString::fromUtf8(cli.Errors());
    QVERIFY2(!errors.contains("/dev/ttyS"), qPrintable(errors));
    QCOMPARE(errors.count("is open again"), kRestarts);

    // Every reading the simulator sent while the run was connected is a row: at 10 a second
    // the rows follow each other closely except across the restarts.
    QCOMPARE(Gaps(file, 0.5), kRestarts);
  }
};

QTEST_GUILESS_MAIN(CliLongRuns)
#include "cli_long_run_e2e_test.moc"
