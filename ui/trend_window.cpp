/*
 * Keeps a live chart of mass flow and set point from the readings handed to it, and saves that
 * chart as a picture or its points as CSV. AddReading feeds the series and the totalizer and only
 * marks the chart dirty. A 200 ms timer moves the series clock and calls Redraw, which rebuilds
 * both lines, the title and both axes from the series when anything is dirty. Saves start from the
 * chart view's context menu, take a path from the replaceable file chooser and report failures in
 * a message box.
 */
#include "ui/trend_window.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "protocol/choice_names.h"
#include "record/csv_recorder.h"

namespace vevedo::ui {
namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Milliseconds since the clock's epoch, the unit a QDateTimeAxis expects on x; anything below a
// millisecond is dropped.
double MsecsOf(std::chrono::system_clock::time_point time) {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

QDateTime DateTimeOf(std::chrono::system_clock::time_point time) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(MsecsOf(time)));
}

// An empty gas gives "Mass flow"; "N2" gives "Mass flow (N2)".
QString FlowLineName(const QString& gas) {
  return gas.isEmpty() ? QStringLiteral("Mass flow") : QStringLiteral("Mass flow (%1)").arg(gas);
}

QString DeliveredTitle(const record::Totalizer& totalizer) {
  return QStringLiteral("Delivered since opened: %1")
      .arg(QString::fromStdString(record::TotalsText(totalizer.Totals())));
}

// A cancelled dialog returns an empty string, which both save commands take as cancel.
QString AskFileName(QWidget* parent, TrendWindow::SaveKind kind) {
  if (kind == TrendWindow::SaveKind::Image) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Image"),
                                        QStringLiteral("trend.png"),
                                        QStringLiteral("PNG images (*.png)"));
  }
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Data"),
                                      QStringLiteral("trend.csv"),
                                      QStringLiteral("CSV files (*.csv)"));
}

}  // namespace

TrendWindow::TrendWindow(std::chrono::minutes window, std::function<Clock::time_point()> clock,
                         platform::MessageBoxes& messageBoxes, QWidget* parent)
    : QWidget(parent),
      series_(window),
      clock_(std::move(clock)),
      messageBoxes_(messageBoxes),
      chooseFile_([this](SaveKind kind) { return AskFileName(this, kind); }) {
  // An empty clock function is replaced by the system clock, so clock_() can be called anywhere
  // without a check.
  if (!clock_) clock_ = [] { return Clock::now(); };
  setObjectName(QStringLiteral("TrendWindow"));
  setWindowTitle(QString::fromLatin1(kTrendCaption));

  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  flow_ = new QLineSeries(chart);
  flow_->setName(FlowLineName({}));
  setpoint_ = new QLineSeries(chart);
  setpoint_->setName(QStringLiteral("Set point"));
  chart->addSeries(flow_);
  chart->addSeries(setpoint_);
  timeAxis_ = new QDateTimeAxis(chart);
  // A window over an hour drops seconds from the labels: 90 minutes shows hh:mm, 60 shows
  // hh:mm:ss.
  timeAxis_->setFormat(window > std::chrono::minutes(60) ? QStringLiteral("hh:mm")
                                                         : QStringLiteral("hh:mm:ss"));
  timeAxis_->setTitleText(QStringLiteral("Time"));
  valueAxis_ = new QValueAxis(chart);
  valueAxis_->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(valueAxis_, Qt::AlignLeft);
  for (QLineSeries* line : {flow_, setpoint_}) {
    line->attachAxis(timeAxis_);
    line->attachAxis(valueAxis_);
  }
  setpoint_->setVisible(false);  // until the instrument says it is a controller

  // The view takes ownership of the chart, and the series and axes are children of the chart.
  view_ = new QChartView(chart, this);
  view_->setObjectName(QStringLiteral("TrendChart"));
  // The view then emits customContextMenuRequested instead of showing a menu of its own; that
  // signal opens menu_ below.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  resize(720, 420);

  menu_ = new QMenu(this);
  saveImage_ = menu_->addAction(QStringLiteral("Save Image..."));
  saveImage_->setObjectName(QStringLiteral("SaveImage"));
  saveData_ = menu_->addAction(QStringLiteral("Save Data..."));
  saveData_->setObjectName(QStringLiteral("SaveData"));
  connect(saveImage_, &QAction::triggered, this, &TrendWindow::SaveImage);
  connect(saveData_, &QAction::triggered, this, &TrendWindow::SaveData);
  connect(view_, &QWidget::customContextMenuRequested, this, &TrendWindow::ShowContextMenu);

  series_.MoveClock(clock_());
  // However fast readings arrive, the chart takes them in at this pace.
  redrawTimer_.setInterval(kRedrawIntervalMs);
  connect(&redrawTimer_, &QTimer::timeout, this, &TrendWindow::Tick);
  redrawTimer_.start();
  // Redraw returns at once unless dirty_ is set, so this forces the empty chart to be drawn at
  // construction.
  dirty_ = true;
  Redraw();
}

TrendWindow::~TrendWindow() = default;

QChart* TrendWindow::Chart() const { return view_->chart(); }

void TrendWindow::AddReading(const record::Reading& reading,
                             const protocol::InstrumentState& state) {
  series_.MoveClock(clock_());
  series_.SetFullScale(state.fullScale);
  series_.Add(reading);
  // Elapsed seconds run on the monotonic clock: a wall clock set back or forward changes nothing
  // in the total.
  totalizer_.Add(reading.elapsedSeconds, reading.flow, state.unit, state.fullScale);
  unit_ = FromUtf8(reading.unit);
  gas_ = FromUtf8(reading.gas);
  // Anything not reported as a meter counts as a controller; the set point line appears at the
  // next redraw.
  controller_ = state.isMeter == false;
  // Nothing is drawn here: a burst of readings between two ticks costs a single redraw.
  dirty_ = true;
}

void TrendWindow::Tick() {
  const Clock::time_point now = clock_();
  const std::size_t before = series_.Points().size();
  series_.MoveClock(now);
  // The count changes after moving the clock only when points have left the window.
  if (series_.Points().size() != before) dirty_ = true;
  // In silence the time axis still moves on, once a second.
  if (now - lastRedraw_ >= std::chrono::seconds(1) || now < lastRedraw_) dirty_ = true;
  Redraw();
}

void TrendWindow::Redraw() {
  if (!dirty_) return;
  dirty_ = false;
  // Taken from the series' clock as last moved, not a fresh clock reading, so the axis end and
  // this stamp agree.
  lastRedraw_ = series_.Now();
  QList<QPointF> flow;
  QList<QPointF> setpoint;
  flow.reserve(static_cast<qsizetype>(series_.Points().size()));
  for (const record::Reading& point : series_.Points()) {
    const double x = MsecsOf(point.time);
    flow.append(QPointF(x, point.flow));
    // Readings without a set point add no point, so the line skips them; on a meter this line
    // stays empty.
    if (controller_ && point.setpoint) setpoint.append(QPointF(x, *point.setpoint));
  }
  flow_->replace(flow);
  setpoint_->replace(setpoint);
  flow_->setName(FlowLineName(gas_));
  Chart()->setTitle(DeliveredTitle(totalizer_));
  setpoint_->setVisible(controller_);
  // The legend entry is hidden along with the line, so a meter's legend lists only the mass flow.
  for (QLegendMarker* marker : Chart()->legend()->markers(setpoint_)) {
    marker->setVisible(controller_);
  }
  const record::AxisRange range = series_.ValueRange();
  valueAxis_->setRange(range.low, range.high);
  valueAxis_->setTitleText(unit_);
  timeAxis_->setRange(DateTimeOf(series_.WindowStart()), DateTimeOf(series_.Now()));
  // Counts only redraws that did work, since the dirty check returns before this.
  ++redraws_;
}

void TrendWindow::ShowContextMenu(const QPoint& at) {
  // popup() does not block, so the chart keeps redrawing while the menu is open.
  menu_->popup(view_->viewport()->mapToGlobal(at));
}

void TrendWindow::Tell(const std::string& text) {
  messageBoxes_.Show(text, platform::kProgramTitle, platform::MsgButtons::Ok);
}

void TrendWindow::SaveImage() {
  const QString path = chooseFile_(SaveKind::Image);
  // An empty path means the operator cancelled; nothing is saved or reported.
  if (path.isEmpty()) return;
  std::string error;
  if (!SaveImageTo(path, error)) {
    Tell("Cannot save " + path.toStdString() + ": " + error);
  }
}

void TrendWindow::SaveData() {
  const QString path = chooseFile_(SaveKind::Data);
  if (path.isEmpty()) return;
  std::string error;
  if (!SaveDataTo(path, error)) {
    Tell("Cannot save " + path.toStdString() + ": " + error);
  }
}

bool TrendWindow::SaveImageTo(const QString& path, std::string& error) {
  // Forces the redraw past the dirty check, so even a chart unchanged since the last tick is
  // brought to the present.
  dirty_ = true;
  Redraw();  // the picture shows what the series holds now
  QImageWriter writer(path, "png");
  // grab() renders the view as it stands, at the window's current size.
  if (!writer.write(view_->grab().toImage())) {
    error = writer.errorString().toStdString();
    return false;
  }
  return true;
}

// The points go to a file beside the target first and replace it only when all are written, so
// a failed save never leaves half a file under the chosen name.
bool TrendWindow::SaveDataTo(const QString& path, std::string& error) {
  // The name is encoded as Qt encodes file names, so the C calls below find the same file Qt
  // would.
  const std::string target = QFile::encodeName(path).toStdString();
  const std::string part = target + ".part";
  // Clears any .part left by an earlier failed save before it is opened again.
  std::remove(part.c_str());
  {
    // The recorder lives only in this block, so it is destroyed before the rename below.
    std::unique_ptr<record::CsvRecorder> file = record::CsvRecorder::OpenFile(part, error);
    if (!file) return false;
    for (const record::Reading& point : series_.Points()) {
      if (!file->Write(point)) {
        error = file->Error();
        std::remove(part.c_str());
        return false;
      }
    }
  }
  if (std::rename(part.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace vevedo::ui
