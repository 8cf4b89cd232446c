#pragma once

#include <QLabel>
#include <QPixmap>

namespace vevedo::ui {

// A label that paints what lies behind it itself, from a picture of its container taken when the
// container last painted, so that a caption changing many times a second (the activity
// indicator's, with every reading) repaints the label alone and not the frame around it. It
// looks exactly like a plain label: the picture is the container's own painting.
class BackdropLabel : public QLabel {
  Q_OBJECT

 public:
  explicit BackdropLabel(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPixmap backdrop_;
  bool taking_ = false;  // the container paints for the picture, not on its own
};

}  // namespace vevedo::ui
