// vevedo-cli against network peers that do not behave: nothing listening, a host that does not
// answer, a device server that takes other line settings, and instruments that never send a
// frame. Every one ends in bounded time with a clear message and the exit code a serial port
// would give: 2 cannot open, 3 no answer.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "tests/cli/network_peers.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::testing::CliRun;
using vevedo::cli::testing::DeafAddress;
using vevedo::cli::testing::FreeTcpPort;
using vevedo::cli::testing::RunCliServing;
using vevedo::cli::testing::ScriptedPeer;
using vevedo::testing::PortsFolder;

namespace {

// Limit in milliseconds given to every RunCliServing call here. It is far above the elapsed bounds
// the tests assert (6000 and 5000 ms), so those bounds decide whether a run was quick enough.
constexpr int kLimit = 20000;

}  // namespace

class CliNetworkPeers : public QObject {
  Q_OBJECT

 private slots:
  // Each row names the kind of far end to build ("refused", "deaf", "settings" or "silent"), the
  // scheme used to reach it, and a text that must appear in the one error line. The settings and
  // silent rows use only rfc2217 because they are about agreeing line settings.
  void aLineThatCannotBeOpenedEndsWithTwo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing listening, raw") << "refused"
                                            << "tcp"
                                            << "connection refused";
    QTest::newRow("nothing listening, rfc2217") << "refused"
                                                << "rfc2217"
                                                << "connection refused";
    QTest::newRow("no answer, raw") << "deaf"
                                    << "tcp"
                                    << "no answer within 3 s";
    QTest::newRow("no answer, rfc2217") << "deaf"
                                        << "rfc2217"
                                        << "no answer within 3 s";
    QTest::newRow("other settings") << "settings"
                                    << "rfc2217"
                                    << "the far port answers 19200 baud, not 9600";
    QTest::newRow("no COM-PORT-OPTION") << "silent"
                                        << "rfc2217"
                                        << "did not agree the line settings within 3 s";
  }

  void aLineThatCannotBeOpenedEndsWithTwo() {
    QFETCH(QString, kind);
    QFETCH(QString, scheme);
    QFETCH(QString, message);
    DeafAddress deaf;
    QVERIFY(deaf.Ready());
    std::unique_ptr<ScriptedPeer> peer;
    int port = FreeTcpPort();
    if (kind == "deaf") port = deaf.Port();
    if (kind == "settings")
      peer = std::make_unique<ScriptedPeer>(ScriptedPeer::Script::kOtherSettings);
    if (kind == "silent") peer = std::make_unique<ScriptedPeer>(ScriptedPeer::Script::kSilent);
    if (peer) port = peer->Port();
    const QString address = QString("%1://127.0.0.1:%2").arg(scheme).arg(port);

    // info and record must fail the same way: exit code 2, standard error starting with
    // "vevedo-cli: cannot open <address>: ", and nothing on standard output.
    for (const char* subcommand : {"info", "record"}) {
      qint64 elapsed = 0;
      const CliRun run = RunCliServing({subcommand, "--device", address}, kLimit, &elapsed);
      QCOMPARE(run.exitCode, 2);
      const QString err = QString::fromUtf8(run.err);
      QVERIFY2(err.startsWith("vevedo-cli: cannot open " + address + ": "), qPrintable(err));
      QVERIFY2(err.contains(message), qPrintable(err));
      // Exactly one newline means one message line and no further diagnostics.
      QCOMPARE(err.count('\n'), 1);
      QVERIFY(run.out.isEmpty());
      // Bounded by the three seconds a connection may take, whatever the far end does.
      QVERIFY2(elapsed < 6000, qPrintable(QString::number(elapsed)));
    }
  }

  // The script is carried as an int and cast back in the test, so the enum needs no metatype
  // registration.
  void aPeerThatSendsNoFrameEndsWithThree_data() {
    QTest::addColumn<int>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepts and never sends")
        << static_cast<int>(ScriptedPeer::Script::kSilent) << "no answer from the instrument on";
    QTest::newRow("1 MB of garbage")
        << static_cast<int>(ScriptedPeer::Script::kGarbage) << "no answer from the instrument on";
    QTest::newRow("closes in the middle of a frame")
        << static_cast<int>(ScriptedPeer::Script::kCloseMidFrame)
        << "before the instrument had answered: the far end closed the connection";
  }

  // Asks for a two-second timeout, so the elapsed bound is those 2000 ms plus 3000 for the
  // connection. The peer must have accepted exactly one connection, so the CLI makes no second
  // attempt before exiting with 3.
  void aPeerThatSendsNoFrameEndsWithThree() {
    QFETCH(int, script);
    QFETCH(QString, message);
    ScriptedPeer peer(static_cast<ScriptedPeer::Script>(script));
    const QString address = QString("tcp://127.0.0.1:%1").arg(peer.Port());
    qint64 elapsed = 0;
    const CliRun run =
        RunCliServing({"info", "--device", address, "--timeout", "2"}, kLimit, &elapsed);
    QCOMPARE(run.exitCode, 3);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(err.contains(address), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(elapsed < 2000 + 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(peer.Accepted(), 1);
  }

  // Comm Ports 3 to 6 are mapped to address files and port 7 is missing. The output must have 16
  // lines, line n for Comm Port n. Port 6's text "lab-7 port 4" is not an address, so its line
  // shows the mapping file's path and "holds no address". Port 7 shows its link path as missing.
  void portsListsNetworkMappingsAndWhetherTheyAnswer() {
    PortsFolder folder;
    ScriptedPeer answering(ScriptedPeer::Script::kSilent);
    DeafAddress deaf;
    QVERIFY(deaf.Ready());
    const int refusing = FreeTcpPort();
    const auto map = [&](int port, const QString& text) { return folder.MapAddress(port, text); };
    const QString up = QString("tcp://127.0.0.1:%1").arg(answering.Port());
    const QString down = QString("rfc2217://127.0.0.1:%1").arg(refusing);
    const QString silent = QString("tcp://127.0.0.1:%1").arg(deaf.Port());
    QVERIFY(map(3, up) && map(4, down) && map(5, silent) && map(6, "lab-7 port 4"));
    folder.Missing(7);

    qint64 elapsed = 0;
    const CliRun text = RunCliServing({"ports"}, kLimit, &elapsed);
    QCOMPARE(text.exitCode, 0);
    // Every address is tried at once: one connect limit for all of them.
    QVERIFY2(elapsed < 6000, qPrintable(QString::number(elapsed)));
    const QStringList lines = QString::fromUtf8(text.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 16);
    // simplified() collapses the column padding, so the comparisons do not depend on column
    // widths.
    const auto line = [&](int port) { return lines[port - 1].simplified(); };
    QCOMPARE(line(3), QString("Comm Port 3 %1 available").arg(up));
    QCOMPARE(line(4), QString("Comm Port 4 %1 refused (connection refused)").arg(down));
    QCOMPARE(line(5), QString("Comm Port 5 %1 error (no answer within 3 s)").arg(silent));
    QVERIFY2(line(6).startsWith(QString("Comm Port 6 %1/com6 error (").arg(folder.Path())),
             qPrintable(line(6)));
    QVERIFY2(line(6).contains("holds no address"), qPrintable(line(6)));
    QCOMPARE(line(7), QString("Comm Port 7 %1 missing").arg(folder.LinkPath(7)));

    // The JSON array also holds 16 entries, with index = port - 1; ports[6] is the missing Comm
    // Port 7, which has network false.
    const CliRun json = RunCliServing({"ports", "--json"}, kLimit);
    QCOMPARE(json.exitCode, 0);
    const QJsonArray ports = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(ports.size(), 16);
    const QJsonObject third = ports[2].toObject();
    QCOMPARE(third["device"].toString(), up);
    QCOMPARE(third["network"].toBool(), true);
    QCOMPARE(third["available"].toBool(), true);
    const QJsonObject fourth = ports[3].toObject();
    QCOMPARE(fourth["state"].toString(), QString("refused"));
    QCOMPARE(fourth["available"].toBool(), false);
    QCOMPARE(ports[6].toObject()["network"].toBool(), false);
    // Both runs asked the answering peer.
    QVERIFY(answering.Accepted() >= 2);
  }
};

QTEST_GUILESS_MAIN(CliNetworkPeers)
#include "cli_network_peers_test.moc"
