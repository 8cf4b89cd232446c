#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "platform/message_box.h"
#include "protocol/instrument_state.h"
#include "record/totalizer.h"
#include "record/trend_series.h"

class QAction;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QMenu;
class QValueAxis;

namespace vevedo::ui {

inline constexpr char kTrendCaption[] = "Vevedo Trend";

// The live trend: the mass flow of the last minutes against wall-clock time and, on a controller,
// the set point as a second line, with the quantity delivered since the window opened as the
// chart's title. Readings come in as fast as the instrument sends them; the chart is redrawn from
// the series at most five times a second.
class TrendWindow : public QWidget {
  Q_OBJECT

 public:
  using Clock = std::chrono::system_clock;
  enum class SaveKind { Image, Data };
  // Asks the operator where to save; an empty name cancels. A file dialog unless replaced.
  using FileChooser = std::function<QString(SaveKind kind)>;

  static constexpr int kRedrawIntervalMs = 200;

  TrendWindow(std::chrono::minutes window, std::function<Clock::time_point()> clock,
              platform::MessageBoxes& messageBoxes, QWidget* parent = nullptr);
  ~TrendWindow() override;

  // One reading with what the instrument last reported about itself.
  void AddReading(const record::Reading& reading, const protocol::InstrumentState& state);

  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  // The context menu's commands; false (and the operator told) when the file cannot be written.
  void SaveImage();
  void SaveData();
  bool SaveImageTo(const QString& path, std::string& error);
  bool SaveDataTo(const QString& path, std::string& error);

  // Redraws now when anything changed since the last redraw.
  void Redraw();

  const record::TrendSeries& Series() const { return series_; }
  const record::Totalizer& Delivered() const { return totalizer_; }
  QChart* Chart() const;
  QChartView* View() const { return view_; }
  QLineSeries* FlowLine() const { return flow_; }
  QLineSeries* SetpointLine() const { return setpoint_; }
  QValueAxis* ValueAxis() const { return valueAxis_; }
  QDateTimeAxis* TimeAxis() const { return timeAxis_; }
  QMenu* ContextMenu() const { return menu_; }
  long long Redraws() const { return redraws_; }

 private:
  void Tick();
  void ShowContextMenu(const QPoint& at);
  void Tell(const std::string& text);

  record::TrendSeries series_;
  record::Totalizer totalizer_;
  std::function<Clock::time_point()> clock_;
  platform::MessageBoxes& messageBoxes_;
  FileChooser chooseFile_;
  QChartView* view_ = nullptr;
  QLineSeries* flow_ = nullptr;
  QLineSeries* setpoint_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* saveImage_ = nullptr;
  QAction* saveData_ = nullptr;
  QTimer redrawTimer_;
  QString unit_;
  QString gas_;
  bool controller_ = false;
  bool dirty_ = false;
  Clock::time_point lastRedraw_{};
  long long redraws_ = 0;
};

}  // namespace vevedo::ui
