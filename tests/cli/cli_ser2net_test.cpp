// vevedo-cli through the real ser2net in front of the real simulator: a device server on
// 127.0.0.1, raw and with the COM-PORT-OPTION, reached by address and through a Comm Port mapped
// in the ports folder; stopped and started again in the middle of a recording.

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/cli/network_peers.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CliRun;
using vevedo::cli::testing::CsvDataRows;
using vevedo::cli::testing::HttpGet;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::RunCliServing;
using vevedo::cli::testing::Ser2net;
using vevedo::cli::testing::ServedPort;
using vevedo::testing::PortsFolder;
using vevedo::testing::SimProcess;

// Registers the mode so QTest can use it directly as a data column.
Q_DECLARE_METATYPE(Ser2net::Mode)

namespace {

// Milliseconds allowed for each CLI run and each polled condition; the real ser2net and simulator
// processes are involved.
constexpr int kWait = 30000;

// A Comm Port's link in the ports folder is a symlink to the pty the simulator serves, and ser2net
// is started on that pty.
QString PtyOf(const PortsFolder& folder, int port) {
  return QFileInfo(folder.LinkPath(port)).symLinkTarget();
}

// Shared data that runs a test once per ser2net mode.
void Modes() {
  QTest::addColumn<Ser2net::Mode>("mode");
  QTest::newRow("raw") << Ser2net::Mode::kRaw;
  QTest::newRow("rfc2217") << Ser2net::Mode::kRfc2217;
}

}  // namespace

class CliThroughSer2net : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!Ser2net::Installed()) QSKIP("ser2net is not installed (tools/install-deps.sh)");
  }

  void infoSetAndRecordOverADeviceServer_data() { Modes(); }
  // A simulator with a fixed serial number sits behind ser2net, and every step reaches it only
  // through server.Address(). info must show the serial number and a numeric flow. set with the
  // password must change the setpoint to 30, as a second info reads back. record with a count of 5
  // must write CSV to standard output, with "Automatic" in column index 6 of each data row.
  void infoSetAndRecordOverADeviceServer() {
    QFETCH(Ser2net::Mode, mode);
    PortsFolder folder;
    SimProcess sim(folder, 2, {"--serial", "NETW000000000002"});
    QVERIFY(sim.Started());
    Ser2net server(mode);
    QVERIFY(server.Start(PtyOf(folder, 2)));
    const QString address = server.Address();

    const CliRun info = RunCliServing({"info", "--json", "--device", address}, kWait);
    QVERIFY2(info.exitCode == 0, info.err.constData());
    const QJsonObject shown = QJsonDocument::fromJson(info.out).object();
    QCOMPARE(shown["serial"].toString(), QString("NETW000000000002"));
    QVERIFY(shown["flow"].isDouble());

    const CliRun set =
        RunCliServing({"set", "--device", address, "--password", "1234", "setpoint=30"}, kWait);
    QVERIFY2(set.exitCode == 0, set.err.constData());
    const CliRun after = RunCliServing({"info", "--json", "--device", address}, kWait);
    QCOMPARE(QJsonDocument::fromJson(after.out).object()["setpoint"].toDouble(), 30.0);

    const CliRun record = RunCliServing({"record", "--device", address, "--count", "5"}, kWait);
    QVERIFY2(record.exitCode == 0, record.err.constData());
    const auto rows = ReadCsv(record.out);
    // One header row plus the five records.
    QCOMPARE(rows.size(), std::size_t{6});
    for (std::size_t i = 1; i < rows.size(); ++i) QCOMPARE(rows[i][6], std::string("Automatic"));
  }

  // One serve process watches serial Comm Port 2 and two network devices, one raw and one through
  // the COM-PORT-OPTION. Listening on port 0 lets the CLI choose a free port, which ServedPort
  // reads back. Ctrl+C must end it with exit code 0.
  void serveMixesSerialAndNetworkInstruments() {
    PortsFolder folder;
    SimProcess serial(folder, 2, {"--serial", "SERL000000000002"});
    SimProcess raw(folder, 3, {"--serial", "RAWT000000000003"});
    SimProcess telnet(folder, 4, {"--serial", "TELN000000000004", "--kind", "meter"});
    QVERIFY(serial.Started() && raw.Started() && telnet.Started());
    Ser2net rawServer(Ser2net::Mode::kRaw);
    Ser2net telnetServer(Ser2net::Mode::kRfc2217);
    QVERIFY(rawServer.Start(PtyOf(folder, 3)));
    QVERIFY(telnetServer.Start(PtyOf(folder, 4)));
    CliProcess cli({"serve", "--port", "2", "--device", rawServer.Address(), "--device",
                    telnetServer.Address(), "--listen", "127.0.0.1:0"});
    QTRY_VERIFY_WITH_TIMEOUT(ServedPort(cli) > 0, kWait);
    const QString metrics =
        QString::fromUtf8(HttpGet(QString("http://127.0.0.1:%1/metrics").arg(ServedPort(cli))));
    // In the metrics, the port label is "2" for the serial instrument and the address for each
    // network one.
    for (const auto& [label, serialNumber] :
         {std::pair{QString("2"), QString("SERL000000000002")},
          std::pair{rawServer.Address(), QString("RAWT000000000003")},
          std::pair{telnetServer.Address(), QString("TELN000000000004")}}) {
      const QString up =
          QString(R"(vevedo_link_up{port="%1",serial="%2"} 1)").arg(label, serialNumber);
      QVERIFY2(metrics.contains(up), qPrintable(up + "\n" + metrics));
      // Matches only up to the comma after serial, so further labels may follow.
      QVERIFY(metrics.contains(
          QString(R"(vevedo_mass_flow{port="%1",serial="%2",)").arg(label, serialNumber)));
    }
    QCOMPARE(cli.Interrupt(), 0);
  }

  void recordResumesWhenTheDeviceServerRestarts_data() { Modes(); }
  // Records from Comm Port 5, which maps to the device server, until at least five rows exist,
  // then stops the server. While the server is away, no rows may be added and open descriptors may
  // grow by at most one. After ser2net restarts on the same pty, the CLI must report the port open
  // again, add five more rows, still be running, have reported the loss exactly once, and exit
  // with 0 on Ctrl+C.
  void recordResumesWhenTheDeviceServerRestarts() {
    QFETCH(Ser2net::Mode, mode);
    PortsFolder folder;
    SimProcess sim(folder, 2);
    QVERIFY(sim.Started());
    Ser2net server(mode);
    QVERIFY(server.Start(PtyOf(folder, 2)));
    // Comm Port 5 is the device server, by an address file in the ports folder.
    QVERIFY(folder.MapAddress(5, server.Address()));
    QTemporaryDir dir;
    const QString file = dir.filePath("network.csv");
    CliProcess cli({"record", "--port", "5", "--output", file});
    QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= 5, kWait);

    server.Stop();
    // The loss message names the Comm Port and, in parentheses, the address it maps to.
    const QString lost = "lost Comm Port 5 (" + server.Address() + ")";
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(cli.Errors()).contains(lost), kWait);
    const long long rowsAtLoss = CsvDataRows(file);
    const int descriptorsAtLoss = vevedo::cli::testing::OpenDescriptors(cli.Pid());
    // Several reconnection attempts fail while the device server is away.
    QTest::qWait(2500);
    QCOMPARE(CsvDataRows(file), rowsAtLoss);
    // At most one descriptor more than at the loss, so repeated failed attempts cannot each leave
    // one open.
    QVERIFY(vevedo::cli::testing::OpenDescriptors(cli.Pid()) <= descriptorsAtLoss + 1);

    QVERIFY(server.Start(PtyOf(folder, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(cli.Errors().contains("is open again"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(CsvDataRows(file) >= rowsAtLoss + 5, kWait);
    QCOMPARE(cli.Process().state(), QProcess::Running);
    QVERIFY2(QString::fromUtf8(cli.Errors()).count(lost) == 1, cli.Errors().constData());
    QCOMPARE(cli.Interrupt(), 0);
  }
};

QTEST_GUILESS_MAIN(CliThroughSer2net)
#include "cli_ser2net_test.moc"
