// The lab's recipe whole, in one run: the real simulator as the instrument behind the real
// `vevedo-cli hub`; the program's window on the hub's shared Comm Port, `vevedo-cli record` on its
// TCP endpoint and a real Prometheus scraping its metrics, all at once; `vevedo-cli set` changes
// the set point over TCP. The window and the recording show the change and the same readings,
// Prometheus sees both clients and the new set point, and the instrument got every command whole
// and at the hub's pace.

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/command_set.h"
#include "protocol/format_reading.h"
#include "protocol/reply.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/network_peers.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"

using vevedo::cli::testing::CliProcess;
using vevedo::cli::testing::CommandTexts;
using vevedo::cli::testing::FreeTcpPort;
using vevedo::cli::testing::HttpGet;
using vevedo::cli::testing::LoggedCommand;
using vevedo::cli::testing::ReadCommandLog;
using vevedo::cli::testing::ReadCsv;
using vevedo::cli::testing::ServedPort;
using vevedo::cli::testing::Unpaced;
using vevedo::testing::ApplicationRig;
using vevedo::testing::FileLines;
using vevedo::testing::LabelText;
using vevedo::testing::SimProcess;
using vevedo::ui::MainWindowWidget;

namespace {

constexpr int kInstrumentPort = 2;
constexpr int kSharedPort = 5;
constexpr int kWaitMs = 20000;
constexpr int kPrometheusWaitMs = 60000;    // its start and a scrape or two, on a busy machine
constexpr double kNewSetpoint = 37.5;       // the simulator starts at 25
constexpr std::size_t kOperatorReads = 20;  // two seconds of the window's commands

// What the mass flow readout shows first: the value as the window formats it.
QString ShownFlow(MainWindowWidget* main) {
  const vevedo::ui::ReadoutWidget* readout = main->Binder().Readout("MassFlowScr");
  return readout == nullptr || readout->Items().empty() ? QString() : readout->Items().front().text;
}

// The value the window shows for `number`, with the window's decimal mark.
QString AsShown(double number, MainWindowWidget* main) {
  return QString::fromStdString(
      vevedo::protocol::FormatReading(number, main->Core().link.DecimalSeparator()));
}

// The data rows of a recording, header left out.
std::vector<std::vector<std::string>> Rows(const QString& csv) {
  std::vector<std::vector<std::string>> rows = ReadCsv(FileLines(csv).join('\n').toUtf8());
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// A recording's flow column as the window would show each value.
QStringList RecordedFlows(const QString& csv, MainWindowWidget* main) {
  QStringList flows;
  for (const auto& row : Rows(csv)) {
    if (row.size() > 2) flows << AsShown(QString::fromStdString(row[2]).toDouble(), main);
  }
  return flows;
}

// True when `run` stands in `all` as one unbroken stretch, in order.
bool HoldsRun(const QStringList& all, const QStringList& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

// A command as the program sends it: a bare command ("?Sync", "?Ffs", "Zero") exactly, or a
// command that carries a value, followed by a value of plain characters. A frame cut short or
// two run together would show as anything else.
bool WholeCommand(const std::string& text) {
  for (const vevedo::protocol::CommandInfo& info : vevedo::protocol::kCommandSet) {
    if (!text.starts_with(info.mnemonic)) continue;
    const std::string value = text.substr(info.mnemonic.size());
    if (!info.takesValue) return value.empty() && (info.sent || info.mnemonic.starts_with('?'));
    return info.sent && !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
             return std::isalnum(static_cast<unsigned char>(c)) || c == '.';
           });
  }
  return false;
}

// What the window handles while this object lives, taken after the window has handled each
// reply (what the program itself does with it is left as it was): while Keeping(), every flow
// reading as its mass flow readout shows it, one per reading.
class WindowReplies {
 public:
  explicit WindowReplies(MainWindowWidget* main)
      : link_(main->Core().link), previous_(link_.onReply) {
    link_.onReply = [this, main](const vevedo::protocol::Reply& reply) {
      if (previous_) previous_(reply);
      if (keeping_ && reply.name == vevedo::protocol::Mnemonic(vevedo::protocol::Command::Flow)) {
        flows_ << ShownFlow(main);
      }
    };
  }
  ~WindowReplies() { link_.onReply = previous_; }
  WindowReplies(const WindowReplies&) = delete;
  WindowReplies& operator=(const WindowReplies&) = delete;

  void Keep(bool keeping) { keeping_ = keeping; }
  const QStringList& Flows() const { return flows_; }

 private:
  vevedo::link::DeviceLink& link_;
  std::function<void(const vevedo::protocol::Reply&)> previous_;
  bool keeping_ = false;
  QStringList flows_;
};

// A real Prometheus on a free port of 127.0.0.1, scraping one target every second; stopped when
// the object goes.
class Prometheus {
 public:
  Prometheus(const QString& program, int target) : port_(FreeTcpPort()) {
    QFile config(dir_.filePath("prometheus.yml"));
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(QString("global:\n  scrape_interval: 1s\n"
                         "scrape_configs:\n  - job_name: hub\n    static_configs:\n"
                         "      - targets: ['127.0.0.1:%1']\n")
                     .arg(target)
                     .toUtf8());
    config.close();
    process_.setProgram(program);
    process_.setArguments({"--config.file=" + config.fileName(),
                           "--storage.tsdb.path=" + dir_.filePath("data"),
                           QString("--web.listen-address=127.0.0.1:%1").arg(port_)});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
  }
  ~Prometheus() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(5000);
  }
  Prometheus(const Prometheus&) = delete;
  Prometheus& operator=(const Prometheus&) = delete;
  bool Started() { return process_.waitForStarted(10000); }

  // The values of the series an instant query returns (no value while Prometheus is not up or
  // has not scraped the series yet), and the whole answer for messages.
  std::vector<double> Query(const QString& expression, QByteArray* answer = nullptr) const {
    const QByteArray body =
        HttpGet(QString("http://127.0.0.1:%1/api/v1/query?query=%2")
                    .arg(port_)
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(expression))));
    if (answer != nullptr) *answer = body;
    std::vector<double> values;
    const QJsonArray result =
        QJsonDocument::fromJson(body).object()["data"].toObject()["result"].toArray();
    for (const QJsonValue series : result) {
      values.push_back(series.toObject()["value"].toArray()[1].toString().toDouble());
    }
    return values;
  }

 private:
  QTemporaryDir dir_;
  int port_;
  QProcess process_;
};

}  // namespace

class HubWindowE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowARecordingAndPrometheusShareTheInstrumentThroughTheHub() {
    const QString prometheusProgram = QStandardPaths::findExecutable("prometheus");
    if (prometheusProgram.isEmpty()) QSKIP("the prometheus package is not installed");
    QTemporaryDir scratch;
    const QString log = scratch.filePath("commands.log");
    const QString csv = scratch.filePath("flow.csv");

    // Declared in the order they start, so that they stop in the reverse order, however the
    // test ends.
    ApplicationRig rig;
    SimProcess sim(rig.folder, kInstrumentPort, {"--log-commands", log});
    QVERIFY(sim.Started());
    CliProcess hub({"hub", "--port", QString::number(kInstrumentPort), "--share",
                    QString::number(kSharedPort), "--listen", "127.0.0.1:0", "--metrics",
                    "127.0.0.1:0"});
    const QRegularExpression listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const auto hubLog = [&hub] { return QString::fromUtf8(hub.Errors()); };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return listening.match(hubLog()).hasMatch() && ServedPort(hub) > 0 &&
                          hubLog().contains("sharing as Comm Port " + QString::number(kSharedPort));
                 },
                 kWaitMs),
             qPrintable(hubLog()));
    const QString address =
        QString("tcp://127.0.0.1:%1").arg(listening.match(hubLog()).captured(1));
    Prometheus prometheus(prometheusProgram, ServedPort(hub));
    QVERIFY(prometheus.Started());

    // The operator's way: "Startup", Comm Port 5, OK; the instrument's serial number shows.
    rig.app.show();
    MainWindowWidget* main = rig.LoadThroughStartup(kSharedPort);
    QVERIFY(main != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(LabelText(main, "SerialNumberLabel"), QString("SIM0000012345678"),
                              kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!ShownFlow(main).isEmpty(), kWaitMs);
    // The configuration is whole once the password has come, the last of it.
    QTRY_VERIFY_WITH_TIMEOUT(!main->Core().link.record.InstrumentPassword.empty(), kWaitMs);
    WindowReplies replies(main);

    // The operator asks for the parameters again and again (a frame every tick of the window's
    // 100 ms timer), and the recording starts and asks for the configuration in the middle of
    // it: two programs' commands meet at the hub, which must still put them on the line whole and
    // one every 100 ms.
    QAction* readParameters = main->Binder().Action("ReadMeterParameters");
    QVERIFY(readParameters != nullptr);
    for (std::size_t i = 0; i < kOperatorReads; ++i) readParameters->trigger();
    const auto& windowQueue = main->Core().link.commQueue;
    QTRY_VERIFY_WITH_TIMEOUT(windowQueue.size() <= kOperatorReads - 3, kWaitMs);
    CliProcess record({"record", "--device", address, "--output", csv});
    QTRY_VERIFY_WITH_TIMEOUT(Rows(csv).size() >= 3, kWaitMs);
    // From here on every reading the window handles is one the recording writes as well.
    replies.Keep(true);
    QTRY_VERIFY_WITH_TIMEOUT(replies.Flows().size() >= 20, kWaitMs);

    // The set point changed by another program, while the window and the recording go on.
    CliProcess set({"set", "--device", address, "--password", "1234",
                    "setpoint=" + QString::number(kNewSetpoint)});
    QVERIFY(
        QTest::qWaitFor([&] { return set.Process().state() == QProcess::NotRunning; }, kWaitMs));
    QVERIFY2(set.Process().exitStatus() == QProcess::NormalExit && set.Process().exitCode() == 0,
             set.Errors().constData());

    // The window's set point readout, and the recording's set point column.
    const QString newSetpoint = AsShown(kNewSetpoint, main);
    QTRY_VERIFY2_WITH_TIMEOUT(
        main->Binder()
            .Readout("SetpointScr")
            ->accessibleDescription()
            .startsWith(newSetpoint + " "),
        qPrintable(main->Binder().Readout("SetpointScr")->accessibleDescription()), kWaitMs);
    const auto lastSetpoint = [&] {
      const auto rows = Rows(csv);
      return rows.empty() || rows.back().size() < 6 ? std::string() : rows.back()[5];
    };
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(lastSetpoint()), QString::number(kNewSetpoint),
                              kWaitMs);

    // Prometheus, from its own scrapes of the hub: the window and the recording connected (the
    // set client has gone), and the new set point.
    QByteArray answer;
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return prometheus.Query("vevedo_hub_clients", &answer) == std::vector{2.0}; },
            kPrometheusWaitMs),
        answer.constData());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return prometheus.Query("vevedo_setpoint", &answer) == std::vector{kNewSetpoint};
                 },
                 kPrometheusWaitMs),
             answer.constData());

    // The flow moving to its new set point, seen by both: the readings the window showed over
    // the whole stretch stand in the recording as one unbroken run, in the same order.
    const qsizetype before = replies.Flows().size();
    QTRY_VERIFY_WITH_TIMEOUT(replies.Flows().size() >= before + 20, kWaitMs);
    replies.Keep(false);
    const QStringList windowFlows = replies.Flows();
    QVERIFY(std::any_of(windowFlows.begin(), windowFlows.end(), [&](const QString& flow) {
      return QString(flow).replace(',', '.').toDouble() > 30;  // it followed the new set point
    }));
    QVERIFY2(
        QTest::qWaitFor([&] { return HoldsRun(RecordedFlows(csv, main), windowFlows); }, kWaitMs),
        qPrintable("window: " + windowFlows.join(' ') +
                   "\nrecording: " + RecordedFlows(csv, main).join(' ')));
    QCOMPARE(record.Interrupt(), 0);
    const std::vector<LoggedCommand> logged = ReadCommandLog(log);
    long long closest = -1;  // ms between the two closest commands on the line
    for (std::size_t i = 1; i < logged.size(); ++i) {
      const long long gap = std::llround((logged[i].seconds - logged[i - 1].seconds) * 1000);
      if (closest < 0 || gap < closest) closest = gap;
    }
    qInfo(
        "%lld readings the window showed, in order, among the recording's %lld rows; %zu "
        "commands reached the instrument, the closest two %lld ms apart",
        static_cast<long long>(windowFlows.size()), static_cast<long long>(Rows(csv).size()),
        logged.size(), closest);

    // The instrument got every command whole, the set point once, at the hub's pace.
    const std::vector<std::string> commands = CommandTexts(ReadCommandLog(log));
    // The window's start, the recording's and the set's configuration, the operator's reads.
    QVERIFY(static_cast<std::size_t>(std::count(commands.begin(), commands.end(), "?Sync")) >=
            3 + kOperatorReads);
    for (const std::string& command : commands) QVERIFY2(WholeCommand(command), command.c_str());
    const std::string sent = "Sinv" + QString::number(kNewSetpoint).toStdString();
    QCOMPARE(std::count(commands.begin(), commands.end(), sent), 1);
    const QString unpaced = Unpaced(ReadCommandLog(log));
    QVERIFY2(unpaced.isEmpty(), qPrintable(unpaced));
    // And the hub held its instrument all along (a line lost and reopened asks "?Sync" again).
    QVERIFY2(!hubLog().contains("lost Comm Port"), qPrintable(hubLog()));
  }
};

QTEST_MAIN(HubWindowE2eTest)
#include "hub_window_e2e_test.moc"
