#pragma once

#include <QWidget>
#include <memory>

#include "form/form.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "ui/core/startup_dialog.h"

namespace vevedo::ui {

class FormBinder;

// The start-up dialog on real widgets, a window of its own placed in screen coordinates.
class StartupDialogWidget : public QWidget {
  Q_OBJECT

 public:
  StartupDialogWidget(platform::SerialPort& StartUpPort, platform::Screen& screen,
                      PortSelection& selection, QWidget* parent = nullptr);
  ~StartupDialogWidget() override;

  form::Form& Form() { return form_; }
  StartupDialog& Core() { return core_; }
  FormBinder& Binder() { return *binder_; }
  void DisplayChanged();

 signals:
  // OK: the dialog has closed itself; the main window is to be loaded.
  void okPressed();

 private:
  form::Form form_;
  StartupDialog core_;
  platform::Screen& screen_;
  std::unique_ptr<FormBinder> binder_;
};

}  // namespace vevedo::ui
