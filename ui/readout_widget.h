#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <vector>

namespace vevedo::ui {

// A readout box: a drawing surface that shows the texts it is given at their places (twips from
// its top-left corner, the top of each text's line) and sizes. Whatever lies beyond its edges is
// cut. Its lines are also its accessible description, so what the operator sees can be read out.
class ReadoutWidget : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString text;
    double x = 0;  // twips
    double y = 0;  // twips, top of the line
    double points = 10;

    bool operator==(const Item&) const = default;
  };

  ReadoutWidget(QWidget* parent, double twipsPerPixel);
  void SetItems(std::vector<Item> items, const QString& description);
  const std::vector<Item>& Items() const { return items_; }
  // The box's drawing size in twips.
  double ScaleWidth() const { return width() * twipsPerPixel_; }
  double ScaleHeight() const { return height() * twipsPerPixel_; }
  // Text extent in twips in the box's face at a size, as the painter will draw it.
  double TextWidth(const QString& text, double points) const;
  double TextHeight(const QString& text, double points) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The box's face at one size, resolved once: a reading is drawn in the same two or three sizes
  // every time, and resolving a font or shaping a text costs far more than the rest of a redraw.
  struct Face {
    QFont font;
    QFontMetricsF metrics;
    qreal height;                                 // pixels, a line's
    mutable QHash<QString, qreal> advances;       // pixels, by text
    mutable QHash<QString, QStaticText> laidOut;  // shaped for painting, by text
  };
  const Face& FaceAt(double points) const;
  qreal Advance(const Face& face, const QString& text) const;
  const QStaticText& LaidOut(const Face& face, const QString& text) const;

  double twipsPerPixel_;
  std::vector<Item> items_;
  mutable std::vector<std::pair<double, Face>> faces_;
  mutable qreal facesDpi_ = 0;  // the resolution the faces were measured at
};

}  // namespace vevedo::ui
