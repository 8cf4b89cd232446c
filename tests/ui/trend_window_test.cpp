// The trend window: opened by the program with the main window against the real simulator, and
// on its own with readings the test makes. Its time comes from a clock the test moves.

#include "ui/trend_window.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QContextMenuEvent>
#include <QDateTimeAxis>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol/choice_names.h"
#include "protocol/instrument_state.h"
#include "record/csv_recorder.h"
#include "sim/instrument_model.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/main_window_widget.h"

using vevedo::record::Reading;
using vevedo::testing::FileLines;
using vevedo::testing::kWait;
using vevedo::testing::SimProcess;
using vevedo::ui::TrendWindow;
using Clock = std::chrono::system_clock;

namespace {

// Wall-clock time that runs on from a start the test chooses and jumps when the test says so.
struct TestClock {
  TestClock() { running.start(); }
  Clock::time_point operator()() const {
    return start + std::chrono::milliseconds(running.elapsed()) + jumped;
  }
  Clock::time_point start = Clock::time_point(std::chrono::hours(24 * 365 * 57));
  QElapsedTimer running;
  Clock::duration jumped{};
};

// A trend window of its own on a test clock, with scripted message boxes.
struct StandaloneTrend {
  explicit StandaloneTrend(std::chrono::minutes span)
      : window(
            span, [this] { return clock(); }, boxes) {}
  vevedo::testing::ScriptedMessageBoxes boxes;
  TestClock clock;
  TrendWindow window;
};

QStringList RowsOf(const std::deque<Reading>& points) {
  QStringList rows;
  for (const Reading& point : points) rows << QString::fromStdString(vevedo::record::CsvRow(point));
  return rows;
}

bool LegendShows(const TrendWindow& trend, QLineSeries* line) {
  const QList<QLegendMarker*> markers = trend.Chart()->legend()->markers(line);
  return !markers.isEmpty() && markers.front()->isVisible() && line->isVisible();
}

// Opens the trend's context menu as a right click does and picks an entry of it.
bool PickFromContextMenu(TrendWindow& trend, const QString& entry) {
  QWidget* viewport = trend.View()->viewport();
  const QPoint at = viewport->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport, &event);
  if (!QTest::qWaitFor([&] { return trend.ContextMenu()->isVisible(); }, kWait)) return false;
  for (QAction* action : trend.ContextMenu()->actions()) {
    if (action->text() == entry) {
      trend.ContextMenu()->hide();
      action->trigger();
      return true;
    }
  }
  return false;
}

Reading At(Clock::time_point time, double flow, std::optional<double> setpoint, const char* unit,
           const char* gas) {
  Reading reading;
  reading.time = time;
  reading.flow = flow;
  reading.setpoint = setpoint;
  reading.unit = unit;
  reading.gas = gas;
  return reading;
}

}  // namespace

class TrendWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheMainWindowAndFollowsTheInstrument();
  void savesTheImageAndThePointsShown();
  void closesWithTheMainWindow();
  void burstOfReadingsIsOneRedraw();
  void meterShowsNoSetPointLine();
  void titleShowsTheQuantityDeliveredSinceOpened();
  void axisWidensOnlyForReadingsAboveFullScale_data();
  void axisWidensOnlyForReadingsAboveFullScale();
  void failedOrCancelledSaveWritesNothing();

 private:
  QTemporaryDir dir_;
};

void TrendWindowTest::opensWithTheMainWindowAndFollowsTheInstrument() {
  TestClock clock;
  vevedo::testing::ApplicationRig rig({{}, true, 1, [&clock] { return clock(); }});
  SimProcess sim(rig.folder, 1, {"--kind", "controller", "--flow-rate", "20"});
  QVERIFY(sim.Started());
  QVERIFY(rig.app.Trend() == nullptr);  // not before the main window
  vevedo::ui::MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(main != nullptr);
  TrendWindow* trend = rig.app.Trend();
  QVERIFY(trend != nullptr);
  QVERIFY(trend->isVisible());
  QVERIFY(trend->isWindow());
  QCOMPARE(trend->windowTitle(), QString("Vevedo Trend"));

  // The series fills with the flow, one point per reading at this pace, and the chart shows it.
  QTRY_VERIFY_WITH_TIMEOUT(trend->Series().Points().size() >= 20, kWait);
  QTRY_VERIFY_WITH_TIMEOUT(trend->FlowLine()->count() >= 20, kWait);
  const QString unit = QString::fromLatin1(vevedo::protocol::kUnitEntries[0].data());
  QTRY_COMPARE_WITH_TIMEOUT(trend->ValueAxis()->titleText(), unit, kWait);
  QTRY_COMPARE_WITH_TIMEOUT(trend->FlowLine()->name(), QString("Mass flow (Nitrogen)"), kWait);
  // The simulator's unit is scc/s: what went through since the trend opened is in scc.
  QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(R"(^Delivered since opened: \d+\.\d+ scc$)")
                               .match(trend->Chart()->title())
                               .hasMatch(),
                           kWait);
  // A controller: the set point is the second line, at the simulator's 25.
  QTRY_VERIFY_WITH_TIMEOUT(LegendShows(*trend, trend->SetpointLine()), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(trend->SetpointLine()->count() > 0, kWait);
  QCOMPARE(trend->SetpointLine()->at(trend->SetpointLine()->count() - 1).y(),
           vevedo::sim::InstrumentModel::kDefaultSetpoint);
  // The value axis spans 0 to the instrument's full scale.
  QTRY_COMPARE_WITH_TIMEOUT(trend->ValueAxis()->max(),
                            vevedo::sim::InstrumentModel::kDefaultFullScale, kWait);
  QCOMPARE(trend->ValueAxis()->min(), 0.0);
  for (const Reading& point : trend->Series().Points()) {
    QVERIFY2(point.flow > 20 && point.flow < 30, qPrintable(QString::number(point.flow)));
  }
  // Readings that came before the answer to "?Sync" have no gas yet; the latest have.
  QCOMPARE(QString::fromStdString(trend->Series().Points().back().gas), QString("Nitrogen"));
  // The time axis ends at the clock's present and reaches back the one minute asked for.
  const QDateTime end = trend->TimeAxis()->max();
  QCOMPARE(trend->TimeAxis()->min().msecsTo(end), 60 * 1000);
  QVERIFY(std::abs(end.toMSecsSinceEpoch() -
                   std::chrono::duration_cast<std::chrono::milliseconds>(clock().time_since_epoch())
                       .count()) < 5000);

  // Ninety seconds later by the clock, what came before has left the one-minute window.
  const Clock::time_point newestBefore = trend->Series().Points().back().time;
  clock.jumped = std::chrono::seconds(90);
  QTRY_VERIFY_WITH_TIMEOUT(
      !trend->Series().Points().empty() && trend->Series().Points().front().time > newestBefore,
      kWait);
  QTRY_VERIFY_WITH_TIMEOUT(
      trend->FlowLine()->count() > 0 &&
          trend->FlowLine()->at(0).x() >
              std::chrono::duration_cast<std::chrono::milliseconds>(newestBefore.time_since_epoch())
                  .count(),
      kWait);
  QVERIFY(rig.boxes.shown.empty());
}

void TrendWindowTest::savesTheImageAndThePointsShown() {
  vevedo::testing::ApplicationRig rig({{}, true, 10, {}});
  SimProcess sim(rig.folder, 1, {"--kind", "controller", "--flow-rate", "20"});
  QVERIFY(sim.Started());
  QVERIFY(vevedo::testing::LoadThroughStartup(rig.app, 1) != nullptr);
  TrendWindow* trend = rig.app.Trend();
  QVERIFY(trend != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(trend->Series().Points().size() >= 10, kWait);

  const QString image = dir_.filePath("trend.png");
  const QString data = dir_.filePath("trend.csv");
  std::vector<TrendWindow::SaveKind> asked;
  trend->SetFileChooser([&](TrendWindow::SaveKind kind) {
    asked.push_back(kind);
    return kind == TrendWindow::SaveKind::Image ? image : data;
  });

  QVERIFY(PickFromContextMenu(*trend, "Save Image..."));
  QImage picture(image);
  QVERIFY2(!picture.isNull(), "no picture saved");
  QCOMPARE(picture.size(), trend->View()->size() * trend->devicePixelRatio());
  // The flow line is in it.
  const QRgb line = trend->FlowLine()->color().rgb();
  int linePixels = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) linePixels += picture.pixel(x, y) == line ? 1 : 0;
  }
  QVERIFY2(linePixels > 20, qPrintable(QString::number(linePixels)));

  // The data: the header and the points the series held at that moment, in the recorder's format.
  QVERIFY(PickFromContextMenu(*trend, "Save Data..."));
  const QStringList shown = RowsOf(trend->Series().Points());
  const QStringList lines = FileLines(data);
  QVERIFY(lines.size() > 10);
  QCOMPARE(lines.front(), QString::fromLatin1(vevedo::record::kCsvHeader.data()));
  QCOMPARE(lines.mid(1), shown);
  QVERIFY2(lines.back().endsWith(",scc/s,Nitrogen,25,Automatic"), qPrintable(lines.back()));
  QVERIFY(!QFile::exists(data + ".part"));

  // Saved again, the file is replaced, not appended to.
  QVERIFY(PickFromContextMenu(*trend, "Save Data..."));
  const QStringList again = FileLines(data);
  QCOMPARE(again.count(QString::fromLatin1(vevedo::record::kCsvHeader.data())), 1);
  QCOMPARE(again.mid(1), RowsOf(trend->Series().Points()));
  QCOMPARE(asked.size(), 3U);
  QVERIFY(rig.boxes.shown.empty());
}

void TrendWindowTest::closesWithTheMainWindow() {
  vevedo::testing::ApplicationRig rig({{}, true, 10, {}});
  SimProcess sim(rig.folder, 1);
  QVERIFY(sim.Started());
  vevedo::ui::MainWindowWidget* main = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(main != nullptr);
  QVERIFY(rig.app.Trend()->isVisible());
  QVERIFY(main->close());
  QTRY_VERIFY_WITH_TIMEOUT(!rig.app.Trend()->isVisible(), kWait);
  // Loaded again through the start-up dialog, the main window brings a trend again.
  vevedo::ui::MainWindowWidget* again = vevedo::testing::LoadThroughStartup(rig.app, 1);
  QVERIFY(again != nullptr);
  QVERIFY(rig.app.Trend() != nullptr && rig.app.Trend()->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(!rig.app.Trend()->Series().Points().empty(), kWait);
}

void TrendWindowTest::burstOfReadingsIsOneRedraw() {
  vevedo::testing::ScriptedMessageBoxes boxes;
  const Clock::time_point now = Clock::time_point(std::chrono::hours(24 * 365 * 57));
  // A clock that stands still: only new readings call for a redraw.
  TrendWindow trend(
      std::chrono::minutes(10), [now] { return now; }, boxes);
  trend.show();
  vevedo::protocol::InstrumentState state;
  state.fullScale = 100;
  state.isMeter = false;
  for (int burst = 0; burst < 3; ++burst) {
    const long long before = trend.Redraws();
    for (int i = 0; i < 1000; ++i) {
      trend.AddReading(
          At(now - std::chrono::milliseconds(1000 - i), 40 + i % 7, 25.0, "sl/m", "Air"), state);
    }
    QCOMPARE(trend.Redraws(), before);  // nothing drawn while readings pour in
    QTRY_VERIFY_WITH_TIMEOUT(trend.Redraws() > before, kWait);
    QCOMPARE(trend.Redraws(), before + 1);  // and then all of them at once
    QCOMPARE(trend.FlowLine()->count(), static_cast<int>(trend.Series().Points().size()));
  }
  QVERIFY(trend.Series().Points().size() <= vevedo::record::TrendSeries::kMaxPoints);
}

void TrendWindowTest::meterShowsNoSetPointLine() {
  StandaloneTrend rig(std::chrono::minutes(5));
  TrendWindow& trend = rig.window;
  TestClock& clock = rig.clock;
  trend.show();
  vevedo::protocol::InstrumentState state;
  state.isMeter = true;
  state.fullScale = 10;
  trend.AddReading(At(clock(), 4.5, std::nullopt, "g/h", "Helium"), state);
  QTRY_COMPARE_WITH_TIMEOUT(trend.FlowLine()->count(), 1, kWait);
  QCOMPARE(trend.SetpointLine()->count(), 0);
  QVERIFY(!LegendShows(trend, trend.SetpointLine()));
  QVERIFY(LegendShows(trend, trend.FlowLine()));
  QCOMPARE(trend.FlowLine()->name(), QString("Mass flow (Helium)"));
  QCOMPARE(trend.ValueAxis()->titleText(), QString("g/h"));
  QCOMPARE(trend.TimeAxis()->min().msecsTo(trend.TimeAxis()->max()), 5 * 60 * 1000);
}

// 3600 g/h for ten seconds is 10 g; a change of unit starts a new total beside it. The window's
// own title stays as it is.
void TrendWindowTest::titleShowsTheQuantityDeliveredSinceOpened() {
  StandaloneTrend rig(std::chrono::minutes(5));
  TrendWindow& trend = rig.window;
  QCOMPARE(trend.Chart()->title(), QString("Delivered since opened: 0 (no reading)"));
  // One reading a second from `from` to `to` seconds, in the unit at list position `unit`.
  const auto feed = [&](int from, int to, double flow, int unit) {
    vevedo::protocol::InstrumentState state;
    state.isMeter = true;
    state.unit = unit;
    const std::string unitName(*vevedo::protocol::NameAt(vevedo::protocol::kUnitEntries, unit));
    for (int second = from; second <= to; ++second) {
      Reading reading = At(rig.clock(), flow, std::nullopt, unitName.c_str(), "Air");
      reading.elapsedSeconds = second;
      trend.AddReading(reading, state);
    }
    trend.Redraw();
  };
  QCOMPARE(vevedo::protocol::kUnitEntries[23], std::string_view("g/h"));
  QCOMPARE(vevedo::protocol::kUnitEntries[16], std::string_view("sl/m"));
  feed(0, 10, 3600, 24);
  QCOMPARE(trend.Chart()->title(), QString("Delivered since opened: 10.00 g"));
  feed(11, 71, 2.5, 17);
  QCOMPARE(trend.Chart()->title(), QString("Delivered since opened: 10.00 g + 2.500 sl"));
  QCOMPARE(trend.windowTitle(), QString("Vevedo Trend"));
}

void TrendWindowTest::axisWidensOnlyForReadingsAboveFullScale_data() {
  QTest::addColumn<double>("fullScale");
  QTest::addColumn<QList<double>>("flows");
  QTest::addColumn<double>("low");
  QTest::addColumn<double>("high");
  QTest::newRow("within") << 200.0 << QList<double>{10, 150} << 0.0 << 200.0;
  QTest::newRow("above") << 200.0 << QList<double>{10, 250.5} << 0.0 << 250.5;
  QTest::newRow("below zero") << 50.0 << QList<double>{-1.5, 20} << -1.5 << 50.0;
}

void TrendWindowTest::axisWidensOnlyForReadingsAboveFullScale() {
  QFETCH(double, fullScale);
  QFETCH(QList<double>, flows);
  QFETCH(double, low);
  QFETCH(double, high);
  StandaloneTrend rig(std::chrono::minutes(10));
  TrendWindow& trend = rig.window;
  TestClock& clock = rig.clock;
  vevedo::protocol::InstrumentState state;
  state.fullScale = fullScale;
  state.isMeter = true;
  for (double flow : flows) trend.AddReading(At(clock(), flow, std::nullopt, "sl/m", "Air"), state);
  QTRY_COMPARE_WITH_TIMEOUT(trend.FlowLine()->count(), static_cast<int>(flows.size()), kWait);
  QCOMPARE(trend.ValueAxis()->min(), low);
  QCOMPARE(trend.ValueAxis()->max(), high);
}

void TrendWindowTest::failedOrCancelledSaveWritesNothing() {
  StandaloneTrend rig(std::chrono::minutes(10));
  TrendWindow& trend = rig.window;
  TestClock& clock = rig.clock;
  trend.show();
  vevedo::protocol::InstrumentState state;
  trend.AddReading(At(clock(), 1, std::nullopt, "", ""), state);

  // Cancelled: nothing written, nothing said.
  trend.SetFileChooser([](TrendWindow::SaveKind) { return QString(); });
  QVERIFY(PickFromContextMenu(trend, "Save Data..."));
  QVERIFY(PickFromContextMenu(trend, "Save Image..."));
  QVERIFY(rig.boxes.shown.empty());

  // Into a folder that does not exist: the operator is told, naming the file.
  const QString nowhere = dir_.filePath("no-such-folder/trend");
  trend.SetFileChooser([&](TrendWindow::SaveKind kind) {
    return nowhere + (kind == TrendWindow::SaveKind::Image ? ".png" : ".csv");
  });
  QVERIFY(PickFromContextMenu(trend, "Save Data..."));
  QVERIFY(PickFromContextMenu(trend, "Save Image..."));
  QCOMPARE(rig.boxes.shown.size(), 2U);
  for (const auto& shown : rig.boxes.shown) {
    QCOMPARE(QString::fromStdString(shown.caption), QString("Vevedo"));
    QVERIFY2(QString::fromStdString(shown.text).startsWith("Cannot save " + nowhere),
             shown.text.c_str());
    QVERIFY(shown.buttons == vevedo::platform::MsgButtons::Ok);
  }
  QVERIFY(QString::fromStdString(rig.boxes.shown[0].text).endsWith("No such file or directory"));
  QVERIFY(!QDir(dir_.filePath("no-such-folder")).exists());
}

QTEST_MAIN(TrendWindowTest)
#include "trend_window_test.moc"
