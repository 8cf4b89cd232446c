#include "ui/readout_widget.h"

#include <QEvent>
#include <QPainter>

namespace vevedo::ui {
namespace {

// Readings repeat (a steady flow shows a few dozen texts over and over), but a flow that wanders
// would grow the table without end; past this many texts it starts afresh.
constexpr qsizetype kMaxRememberedTexts = 512;

}  // namespace

ReadoutWidget::ReadoutWidget(QWidget* parent, double twipsPerPixel)
    : QWidget(parent), twipsPerPixel_(twipsPerPixel) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
}

const ReadoutWidget::Face& ReadoutWidget::FaceAt(double points) const {
  // A move to a screen of another resolution measures everything anew.
  const qreal dpi = logicalDpiY();
  if (dpi != facesDpi_) {
    faces_.clear();
    facesDpi_ = dpi;
  }
  for (const auto& [size, face] : faces_) {
    if (size == points) return face;
  }
  QFont font = this->font();
  font.setPointSizeF(points);
  font.setBold(false);
  const QFontMetricsF metrics(font, this);
  faces_.emplace_back(points, Face{font, metrics, metrics.height(), {}, {}});
  return faces_.back().second;
}

qreal ReadoutWidget::Advance(const Face& face, const QString& text) const {
  const auto found = face.advances.constFind(text);
  if (found != face.advances.constEnd()) return *found;
  if (face.advances.size() >= kMaxRememberedTexts) face.advances.clear();
  const qreal advance = face.metrics.horizontalAdvance(text);
  face.advances.insert(text, advance);
  return advance;
}

const QStaticText& ReadoutWidget::LaidOut(const Face& face, const QString& text) const {
  auto found = face.laidOut.find(text);
  if (found == face.laidOut.end()) {
    if (face.laidOut.size() >= kMaxRememberedTexts) face.laidOut.clear();
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.prepare(QTransform(), face.font);
    found = face.laidOut.insert(text, laidOut);
  }
  return *found;
}

double ReadoutWidget::TextWidth(const QString& text, double points) const {
  return Advance(FaceAt(points), text) * twipsPerPixel_;
}

double ReadoutWidget::TextHeight(const QString& /*text*/, double points) const {
  return FaceAt(points).height * twipsPerPixel_;
}

void ReadoutWidget::SetItems(std::vector<Item> items, const QString& description) {
  if (accessibleDescription() != description) setAccessibleDescription(description);
  // Some boxes are drawn again with every few readings though nothing in them changed.
  if (items == items_) return;
  items_ = std::move(items);
  update();
}

void ReadoutWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) faces_.clear();
  QWidget::changeEvent(event);
}

void ReadoutWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  for (const Item& item : items_) {
    const Face& face = FaceAt(item.points);
    painter.setFont(face.font);
    // The same glyphs at the same places as drawText at the baseline, shaped once per text.
    painter.drawStaticText(QPointF(item.x / twipsPerPixel_, item.y / twipsPerPixel_),
                           LaidOut(face, item.text));
  }
}

}  // namespace vevedo::ui
