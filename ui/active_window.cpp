/*
 * Gives the display-change handlers the program's active window behind one interface, converting
 * between Qt's pixel geometry and the form's twips. The form's own window goes through the form
 * model; any other window of the program goes through its widget.
 */
#include "ui/active_window.h"

#include <QApplication>

#include "platform/qt/qt_screen.h"

namespace vevedo::ui {
namespace {

class WidgetWindow : public layout::ActiveWindow {
 public:
  // The twips-per-pixel ratio is taken once, at construction.
  explicit WidgetWindow(QWidget* window) : window_(window), tpp_(platform::TwipsPerPixel(window)) {}
  form::Rect Bounds() const override {
    // The position is the outer frame's and the size is the client area's, matching what move and
    // resize set in SetBounds, so a rect that is read back is restored in place.
    const QRect frame = window_->frameGeometry();
    const QSize size = window_->size();
    return {platform::PixelsToTwips(frame.left(), tpp_), platform::PixelsToTwips(frame.top(), tpp_),
            platform::PixelsToTwips(size.width(), tpp_),
            platform::PixelsToTwips(size.height(), tpp_)};
  }
  void SetBounds(const form::Rect& rect) override {
    window_->move(platform::TwipsToPixels(rect.left, tpp_),
                  platform::TwipsToPixels(rect.top, tpp_));
    window_->resize(platform::TwipsToPixels(rect.width, tpp_),
                    platform::TwipsToPixels(rect.height, tpp_));
  }

 private:
  QWidget* window_;
  double tpp_;
};

}  // namespace

std::unique_ptr<layout::ActiveWindow> ActiveProgramWindow(form::Form& form, QWidget* formWindow) {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr) return nullptr;
  if (active == formWindow) {
    // A form without controls has no control name to key the form window by, so it falls back to
    // the widget.
    const auto& controls = form.Controls();
    if (!controls.empty())
      return std::make_unique<layout::FormWindow>(form, controls.front()->name);
  }
  return std::make_unique<WidgetWindow>(active);
}

}  // namespace vevedo::ui
