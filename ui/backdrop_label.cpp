#include "ui/backdrop_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vevedo::ui {

BackdropLabel::BackdropLabel(QWidget* parent) : QLabel(parent) {
  // Everything under the label is painted here, so Qt need not paint the container first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (parent != nullptr) parent->installEventFilter(this);
}

void BackdropLabel::paintEvent(QPaintEvent* event) {
  QWidget* container = parentWidget();
  if (container == nullptr) return QLabel::paintEvent(event);
  const qreal ratio = devicePixelRatioF();
  if (backdrop_.devicePixelRatio() != ratio) Forget();  // moved to a screen of another density
  if (backdrop_.isNull()) {
    painted_.clear();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    taking_ = true;
    container->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    taking_ = false;
    backdrop_ = picture;
  }
  auto found = painted_.constFind(text());
  if (found == painted_.constEnd()) {
    constexpr qsizetype kMaxCaptions = 16;
    if (painted_.size() >= kMaxCaptions) painted_.clear();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // As a plain label draws a plain-text caption without a frame or margin.
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, backdrop_);
    QStyleOption option;
    option.initFrom(this);
    const bool rightToLeft = text().isRightToLeft();
    const int flags =
        QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment()) |
        (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    painter.setFont(QFont(font(), this));  // at the screen's resolution, not the picture's
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(),
                          foregroundRole());
    painter.end();
    found = painted_.insert(text(), picture);
  }
  QPainter(this).drawPixmap(0, 0, *found);
}

void BackdropLabel::Forget() {
  backdrop_ = QPixmap();
  painted_.clear();
}

void BackdropLabel::resizeEvent(QResizeEvent* event) {
  Forget();
  QLabel::resizeEvent(event);
}

void BackdropLabel::moveEvent(QMoveEvent* event) {
  Forget();
  QLabel::moveEvent(event);
}

void BackdropLabel::changeEvent(QEvent* event) {
  // A new look for the window (style, palette, font, enabled state) paints everything anew.
  Forget();
  QLabel::changeEvent(event);
}

bool BackdropLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && !taking_ &&
      (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
    Forget();
  }
  return QLabel::eventFilter(watched, event);
}

}  // namespace vevedo::ui
