#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "ui/core/main_window.h"

namespace vevedo::ui {

class FormBinder;

// The main window on real widgets: a thin binding of the plain main window. It owns the serial
// port's Qt side through the platform it is given, runs Timer2, forwards the operator's events
// and the screen's changes, and paints the readouts.
class MainWindowWidget : public QMainWindow, public ReadoutView {
  Q_OBJECT

 public:
  MainWindowWidget(MeterDuderaMain::Platform platform, PortSelection& selection,
                   QWidget* parent = nullptr);
  ~MainWindowWidget() override;

  // The main window's start: binds the widgets and runs Form_Load, which shows the window.
  void Load();

  MeterDuderaMain& Core() { return core_; }
  FormBinder& Binder() { return *binder_; }
  QTimer& Timer2() { return timer2_; }

  // ReadoutView
  const TextMeasurer& Measurer() const override;
  void Draw(std::string_view box, const ReadoutPicture& picture) override;

  // The display settings changed (work area, resolution).
  void DisplayChanged();

 protected:
  // The port closes with the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  class Measure;

  platform::SerialPort& port_;
  MeterDuderaMain core_;
  std::unique_ptr<FormBinder> binder_;
  std::unique_ptr<Measure> measure_;
  QTimer timer2_;
};

}  // namespace vevedo::ui
