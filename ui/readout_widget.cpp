#include "ui/readout_widget.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vevedo::ui {

ReadoutWidget::ReadoutWidget(QWidget* parent, double twipsPerPixel)
    : QWidget(parent), twipsPerPixel_(twipsPerPixel) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
}

QFont ReadoutWidget::FontAt(double points) const {
  QFont font = this->font();
  font.setPointSizeF(points);
  font.setBold(false);
  return font;
}

double ReadoutWidget::TextWidth(const QString& text, double points) const {
  return QFontMetricsF(FontAt(points), this).horizontalAdvance(text) * twipsPerPixel_;
}

double ReadoutWidget::TextHeight(const QString& /*text*/, double points) const {
  return QFontMetricsF(FontAt(points), this).height() * twipsPerPixel_;
}

void ReadoutWidget::SetItems(std::vector<Item> items, const QString& description) {
  items_ = std::move(items);
  setAccessibleDescription(description);
  update();
}

void ReadoutWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  for (const Item& item : items_) {
    const QFont font = FontAt(item.points);
    painter.setFont(font);
    const QFontMetricsF metrics(font, this);
    painter.drawText(QPointF(item.x / twipsPerPixel_, item.y / twipsPerPixel_ + metrics.ascent()),
                     item.text);
  }
}

}  // namespace vevedo::ui
