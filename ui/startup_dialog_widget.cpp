/*
 * Builds the start-up dialog's form on real widgets and routes what the operator does into the
 * StartupDialog core. Port-list picks and the OK button reach the core through the binder's
 * handlers, and the core is told the work area when the form loads and again whenever the primary
 * screen's available area changes. The form must be built before the binder is made, and the
 * core's Form_Load runs before the first show.
 */
#include "ui/startup_dialog_widget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/active_window.h"
#include "ui/form_binder.h"

namespace vevedo::ui {

StartupDialogWidget::StartupDialogWidget(platform::SerialPort& StartUpPort,
                                         platform::Screen& screen, PortSelection& selection,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Dialog),
      core_(form_, StartUpPort, selection),
      screen_(screen) {
  // With this flag close() schedules the widget's deletion instead of only hiding it, so the emit
  // after close() below still runs on a live object.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildZiriravStartup(form_);
  FormEventHandlers handlers;
  // Only picks in CommPortCbox reach the core; picks in any other box are dropped.
  handlers.picked = [this](std::string_view box, int index) {
    if (box == "CommPortCbox") core_.CommPortCbox_Click(index);
  };
  handlers.clicked = [this](std::string_view button) {
    if (button != "OkCommand") return;
    close();
    emit okPressed();
  };
  // The binder is made only after BuildZiriravStartup has filled the form, so the widgets it
  // creates match the built controls.
  binder_ = std::make_unique<FormBinder>(form_, this, this, nullptr, std::move(handlers));
  // The trial's message is centred under the port list, as the dialog was drawn.
  if (auto* message = qobject_cast<QLabel*>(binder_->Widget("MsgLbl"))) {
    message->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  }
  QFont font(FormBinder::SubstituteFace("MS Sans Serif"));
  font.setPointSizeF(8.25);
  setFont(font);
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    connect(primary, &QScreen::availableGeometryChanged, this,
            &StartupDialogWidget::DisplayChanged);
  }
  // The core places the dialog in the current work area before it is first shown.
  core_.Form_Load(screen_.WorkArea());
  show();
}

StartupDialogWidget::~StartupDialogWidget() = default;

void StartupDialogWidget::DisplayChanged() {
  // The window found here lives only for this call; the core gets a plain pointer to it.
  std::unique_ptr<layout::ActiveWindow> active = ActiveProgramWindow(form_, this);
  core_.SysInfo1_DisplayChanged(screen_.WorkArea(), active.get());
  show();
}

}  // namespace vevedo::ui
