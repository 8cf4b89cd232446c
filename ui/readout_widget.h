#pragma once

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

 private:
  QFont FontAt(double points) const;

  double twipsPerPixel_;
  std::vector<Item> items_;
};

}  // namespace vevedo::ui
