#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>

namespace vevedo::ui {

// A label that paints what lies behind it itself, from a picture of its container taken when the
// container last painted, so that a caption changing many times a second (the activity
// indicator's, with every reading) repaints the label alone and not the frame around it. It
// looks exactly like a plain label: the picture is the container's own painting. Each caption it
// shows is painted once onto that picture and then kept, as such a caption takes a few values
// over and over.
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
  void Forget();

  QPixmap backdrop_;
  QHash<QString, QPixmap> painted_;  // the label as it looks with each caption
  bool taking_ = false;              // the container paints for the picture, not on its own
  bool composing_ = false;           // the label paints itself for a kept picture
};

}  // namespace vevedo::ui
