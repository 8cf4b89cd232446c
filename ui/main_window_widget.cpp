/*
 * Puts the plain main window (core_) on Qt widgets. The constructor starts frame pacing and the
 * Timer2 pump. Load then builds the client area and binds the form through FormBinder, with
 * handlers that forward to the core. It also takes text measurements from the MassFlowScr readout
 * and runs Form_Load. The core paints back through Draw, and screen changes reach it through
 * DisplayChanged. Destruction first detaches the view, then removes the widgets before the binder.
 */
#include "ui/main_window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>

#include "params/value_entry.h"
#include "ui/active_window.h"
#include "ui/form_binder.h"
#include "ui/frame_pacer.h"
#include "ui/readout_widget.h"

namespace vevedo::ui {
namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Only these two boxes limit typed or pasted text to entry text; every other box takes any text.
bool IsEntryBox(std::string_view name) { return name == "FullScaleBox" || name == "SetPBox"; }

}  // namespace

// Measures in the face the readout boxes paint with.
class MainWindowWidget::Measure : public TextMeasurer {
 public:
  explicit Measure(const ReadoutWidget* box) : box_(box) {}
  double TextWidth(std::string_view text, double points) const override {
    return box_->TextWidth(Latin1(text), points);
  }
  double TextHeight(std::string_view text, double points) const override {
    return box_->TextHeight(Latin1(text), points);
  }

 private:
  const ReadoutWidget* box_;
};

MainWindowWidget::MainWindowWidget(MeterDuderaMain::Platform platform, PortSelection& selection,
                                   QWidget* parent)
    : QMainWindow(parent), port_(platform.MSComm1), core_(platform, selection) {
  // Closing does not delete the window; closeEvent only stops Timer2 and closes the port.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Readings can come faster than a screen shows them.
  new FramePacer(this);
  // The pump runs from the window's creation; the start sets its pace.
  timer2_.setInterval(core_.TimerInterval());
  connect(&timer2_, &QTimer::timeout, this, [this] { core_.link.TransmitTick(); });
  timer2_.start();
}

MainWindowWidget::~MainWindowWidget() {
  // Detached first so the core stops drawing into a window that is being torn down.
  core_.SetReadoutView(nullptr);
  // The widgets go before the model they show: a box losing the focus as it is destroyed still
  // asks the model about itself.
  delete takeCentralWidget();
  binder_.reset();
}

void MainWindowWidget::Load() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  FormEventHandlers handlers;
  handlers.picked = [this](std::string_view box, int index) { core_.ComboPicked(box, index); };
  handlers.menu = [this](std::string_view menu) { core_.MenuClick(menu); };
  handlers.textEdited = [this](std::string_view box) { core_.TextEdited(box); };
  handlers.keyDown = [this](std::string_view box, int& keyCode, int shift) {
    return core_.KeyDown(box, keyCode, shift);
  };
  handlers.validate = [this](std::string_view box) { return core_.Validate(box); };
  handlers.acceptsText = [](std::string_view box, std::string_view text) {
    return !IsEntryBox(box) || params::IsEntryText(text);
  };
  binder_ = std::make_unique<FormBinder>(core_.form, this, client, menuBar(), std::move(handlers));
  // Measure keeps this raw pointer, so the MassFlowScr readout must outlive measure_.
  measure_ = std::make_unique<Measure>(binder_->Readout("MassFlowScr"));
  // Set only now, because Draw and Measurer rely on both the binder and the measurer.
  core_.SetReadoutView(this);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    connect(screen, &QScreen::availableGeometryChanged, this, &MainWindowWidget::DisplayChanged);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &MainWindowWidget::DisplayChanged);
  }

  // The locale's decimal point goes to the core as one Latin-1 character, for example ',' in a
  // German locale; an empty one falls back to '.'.
  const QString decimal = QLocale().decimalPoint();
  core_.Form_Load(decimal.isEmpty() ? '.' : decimal.at(0).toLatin1());
  // Timer2 has run at the constructor's interval until now; from here it uses the interval the
  // core reports after the load.
  timer2_.setInterval(core_.TimerInterval());
  binder_->ApplyWindowRect();
  if (core_.Shown()) show();
}

void MainWindowWidget::closeEvent(QCloseEvent* event) {
  timer2_.stop();
  port_.Close();
  event->accept();
}

const TextMeasurer& MainWindowWidget::Measurer() const { return *measure_; }

void MainWindowWidget::Draw(std::string_view box, const ReadoutPicture& picture) {
  // Draws that arrive before Load, or for a name with no readout widget, are ignored.
  ReadoutWidget* widget = binder_ != nullptr ? binder_->Readout(box) : nullptr;
  if (widget == nullptr) return;
  std::vector<ReadoutWidget::Item> items;
  for (const PrintedText& text : picture) {
    // Positions stay in twips and sizes in points; ReadoutWidget converts them to pixels when it
    // paints.
    items.push_back({Latin1(text.text), text.x, text.y, text.points});
  }
  widget->SetItems(std::move(items), Latin1(AccessibleDescription(picture)));
}

void MainWindowWidget::DisplayChanged() {
  // The active window is owned only for the length of this call.
  std::unique_ptr<layout::ActiveWindow> active = ActiveProgramWindow(core_.form, this);
  core_.HandleDisplayChange(active.get());
}

}  // namespace vevedo::ui
