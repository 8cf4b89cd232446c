#include "ui/backdrop_label.h"

#include <QEvent>
#include <QPainter>

namespace vevedo::ui {

BackdropLabel::BackdropLabel(QWidget* parent) : QLabel(parent) {
  // Everything under the label is painted here, so Qt need not paint the container first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (parent != nullptr) parent->installEventFilter(this);
}

void BackdropLabel::paintEvent(QPaintEvent* event) {
  QWidget* container = parentWidget();
  if (container != nullptr) {
    const qreal ratio = devicePixelRatioF();
    if (backdrop_.isNull()) {
      QPixmap picture(size() * ratio);
      picture.setDevicePixelRatio(ratio);
      picture.fill(Qt::transparent);
      taking_ = true;
      container->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
      taking_ = false;
      backdrop_ = picture;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop_);
  }
  QLabel::paintEvent(event);
}

void BackdropLabel::resizeEvent(QResizeEvent* event) {
  backdrop_ = QPixmap();
  QLabel::resizeEvent(event);
}

void BackdropLabel::moveEvent(QMoveEvent* event) {
  backdrop_ = QPixmap();
  QLabel::moveEvent(event);
}

void BackdropLabel::changeEvent(QEvent* event) {
  // A new look for the window (style, palette, enabled state) paints the container anew too.
  backdrop_ = QPixmap();
  QLabel::changeEvent(event);
}

bool BackdropLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && !taking_ &&
      (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
    backdrop_ = QPixmap();
  }
  return QLabel::eventFilter(watched, event);
}

}  // namespace vevedo::ui
