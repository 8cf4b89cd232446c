// The program started with a recording file, against the real simulator and against a line the
// test plays itself: every valid flow reading the main window shows is a row of the file, and a
// recording that cannot go on stops with one message while the window carries on.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "protocol/choice_names.h"
#include "protocol/format_reading.h"
#include "protocol/frame_crc.h"
#include "record/csv_recorder.h"
#include "sim/instrument_model.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"

using vevedo::testing::FileLines;
using vevedo::testing::kWait;
using vevedo::testing::SimProcess;
using vevedo::testing::TestPty;
using vevedo::ui::MainWindowWidget;

namespace {

// The program with a record file.
vevedo::ui::Application::Features Recording(const QString& recordFile) {
  return {recordFile, false, 10, {}};
}

// The rows of a file, field by field, header left out.
std::vector<QStringList> Rows(const QString& path) {
  std::vector<QStringList> rows;
  const QStringList lines = FileLines(path);
  for (qsizetype i = 1; i < lines.size(); ++i) rows.push_back(lines[i].split(','));
  return rows;
}

// What the mass flow readout shows first: the value as the window formats it.
QString ShownFlow(MainWindowWidget* main) {
  const vevedo::ui::ReadoutWidget* readout = main->Binder().Readout("MassFlowScr");
  return readout == nullptr || readout->Items().empty() ? QString() : readout->Items().front().text;
}

// A row's flow as the window would show it.
QString AsShown(const QStringList& row, MainWindowWidget* main) {
  return QString::fromStdString(vevedo::protocol::FormatReading(
      row.value(2).toDouble(), main->Core().link.DecimalSeparator()));
}

}  // namespace

class RecordOptionE2eTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsMatchTheReadingsShownFromTheSimulator();
  void everyValidReadingIsOneRowAndNothingElse();
  void recordingThatCannotGoOnStopsWithOneMessage_data();
  void recordingThatCannotGoOnStopsWithOneMessage();

 private:
  QTemporaryDir dir_;
};

// Against the simulator, its replies cut into random pieces: every value the readout showed is a
// row, in order; the last row is what the window shows when the port closes; the names are what the
// window shows. An existing file is appended to, without a second header.
void RecordOptionE2eTest::rowsMatchTheReadingsShownFromTheSimulator() {
  const QString path = dir_.filePath("run.csv");
  {
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(vevedo::record::kCsvHeader.data()) + "\n" +
                  "2026-01-01T00:00:00.000Z,1.000,5,scc/s,Air,,\n");
  }
  vevedo::testing::ApplicationRig rig(Recording(path));
  SimProcess sim(rig.folder, 1, {"--kind", "controller", "--flow-rate", "20", "--chunk"});
  QVERIFY(sim.Started());
  MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(main != nullptr);

  // What the readout shows is taken after every reply is handled (the recording's own observer
  // first), so every value the operator saw is in the list, however fast the replies come.
  QStringList shown;
  vevedo::link::DeviceLink& link = main->Core().link;
  const auto recording = link.onReply;
  link.onReply = [&shown, main, recording](const vevedo::protocol::Reply& reply) {
    if (recording) recording(reply);
    const QString now = ShownFlow(main);
    if (!now.isEmpty() && (shown.isEmpty() || shown.back() != now)) shown << now;
  };
  QTRY_VERIFY_WITH_TIMEOUT(Rows(path).size() >= 40, 3 * kWait);
  link.onReply = recording;
  QVERIFY(main->close());  // the port closes: no reading after this
  const QString last = ShownFlow(main);
  const std::vector<QStringList> rows = Rows(path);
  QVERIFY2(rows.size() >= 40, qPrintable(QString::number(rows.size())));
  QVERIFY(shown.size() >= 10);

  const QStringList lines = FileLines(path);
  QCOMPARE(lines.count(QString::fromLatin1(vevedo::record::kCsvHeader.data())), 1);
  QCOMPARE(rows.front().value(2), QString("5"));  // the earlier run's row stays first

  // Each value seen on the screen, in order, among this run's rows.
  std::size_t next = 1;
  for (const QString& value : shown) {
    while (next < rows.size() && AsShown(rows[next], main) != value) ++next;
    QVERIFY2(next < rows.size(), qPrintable("shown but not recorded: " + value));
    ++next;
  }
  QCOMPARE(AsShown(rows.back(), main), last);

  // The names and the set point beside each reading are those the window shows.
  const QString unit = QString::fromLatin1(vevedo::protocol::kUnitEntries[0].data());
  double previousElapsed = -1;
  QString previousTime;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const QStringList& row = rows[i];
    QCOMPARE(row.size(), 7);
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                 .match(row[0])
                 .hasMatch(),
             qPrintable(row[0]));
    QVERIFY(row[0] >= previousTime);
    QVERIFY(row[1].toDouble() >= previousElapsed);
    previousTime = row[0];
    previousElapsed = row[1].toDouble();
    const double flow = row[2].toDouble();
    QVERIFY2(flow > 20 && flow < 30, qPrintable(row[2]));
    if (i + 5 < rows.size()) continue;  // the configuration is known by the last rows
    QCOMPARE(row[3], unit);
    QCOMPARE(row[4], QString("Nitrogen"));
    QCOMPARE(row[5], QString("25"));
    QCOMPARE(row[6], QString("Automatic"));
  }
  QCOMPARE(main->Binder().Readout("MassFlowScr")->Items().back().text, QString("Nitrogen"));
  QVERIFY(rig.boxes.shown.empty());
}

// The test is the instrument: valid readings, and between them frames the link must drop (a bad
// check value, a name it does not know, a flow it cannot show). Exactly the valid readings are
// rows, each as the window showed it.
void RecordOptionE2eTest::everyValidReadingIsOneRowAndNothingElse() {
  const QString path = dir_.filePath("exact.csv");
  vevedo::testing::ApplicationRig rig(Recording(path));
  TestPty line(rig.folder, 1);
  MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(main != nullptr);

  const QStringList values{"12.5", "0.004", "99.996", "-2.5", "1234.7", "7"};
  for (const QString& value : values) {
    std::vector<std::uint8_t> bad = vevedo::protocol::BuildFrame("Flow555");
    bad[bad.size() - 2] ^= 0x5A;  // a damaged check value
    QVERIFY(line.Write(bad));
    line.WriteFrame("Flxw1.0");
    line.WriteFrame("Flow1e999");
    line.WriteFrame("Flow" + value.toStdString());
    const QString expected = QString::fromStdString(
        vevedo::protocol::FormatReading(value.toDouble(), main->Core().link.DecimalSeparator()));
    QTRY_COMPARE_WITH_TIMEOUT(ShownFlow(main), expected, kWait);
  }
  QTRY_COMPARE_WITH_TIMEOUT(Rows(path).size(), static_cast<std::size_t>(values.size()), kWait);
  const std::vector<QStringList> rows = Rows(path);
  QCOMPARE(FileLines(path).front(), QString::fromLatin1(vevedo::record::kCsvHeader.data()));
  for (qsizetype i = 0; i < values.size(); ++i) {
    QCOMPARE(rows[static_cast<std::size_t>(i)].value(2).toDouble(), values[i].toDouble());
    // Nothing reported yet but the flow: unit, gas, set point and valve are empty.
    QCOMPARE(rows[static_cast<std::size_t>(i)].mid(3), QStringList({"", "", "", ""}));
  }
  QVERIFY(rig.boxes.shown.empty());
}

void RecordOptionE2eTest::recordingThatCannotGoOnStopsWithOneMessage_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("removeAfterRows");  // empty: fails at the start
  QTest::addColumn<QString>("message");
  QTest::newRow("no such folder") << dir_.filePath("missing/run.csv") << QString()
                                  << "Cannot record to %1: No such file or directory";
  QTest::newRow("disk full") << "/dev/full" << QString()
                             << "Cannot record to %1: No space left on device";
  QTest::newRow("file removed") << dir_.filePath("removed.csv") << "3"
                                << "Recording to %1 stopped: the file was removed or replaced";
}

void RecordOptionE2eTest::recordingThatCannotGoOnStopsWithOneMessage() {
  QFETCH(QString, path);
  QFETCH(QString, removeAfterRows);
  QFETCH(QString, message);
  vevedo::testing::ApplicationRig rig(Recording(path));
  SimProcess sim(rig.folder, 1, {"--flow-rate", "20"});
  QVERIFY(sim.Started());
  MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(main != nullptr);
  if (!removeAfterRows.isEmpty()) {
    QTRY_VERIFY_WITH_TIMEOUT(Rows(path).size() >= removeAfterRows.toULongLong(), kWait);
    QVERIFY(QFile::remove(path));
  }
  QTRY_COMPARE_WITH_TIMEOUT(rig.boxes.shown.size(), 1U, kWait);
  QCOMPARE(QString::fromStdString(rig.boxes.shown[0].text), message.arg(path));
  QCOMPARE(QString::fromStdString(rig.boxes.shown[0].caption), QString("Vevedo"));
  QVERIFY(rig.boxes.shown[0].buttons == vevedo::platform::MsgButtons::Ok);
  QVERIFY(rig.app.Recorder() == nullptr);

  // The window goes on showing readings, and nothing more is said or written.
  const QString before = ShownFlow(main);
  QTRY_VERIFY_WITH_TIMEOUT(!ShownFlow(main).isEmpty() && ShownFlow(main) != before, kWait);
  const QString after = ShownFlow(main);
  QTRY_VERIFY_WITH_TIMEOUT(ShownFlow(main) != after, kWait);
  QCOMPARE(rig.boxes.shown.size(), 1U);
  if (path != "/dev/full") QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(RecordOptionE2eTest)
#include "record_option_e2e_test.moc"
