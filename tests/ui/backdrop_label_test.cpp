// The label that paints its container's picture behind itself: it must look exactly like a plain
// label in the same place, caption after caption, and a new caption must not repaint the frame.
#include "ui/backdrop_label.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <memory>

using vevedo::ui::BackdropLabel;

namespace {

// Counts the frame's own paints.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// A framed box with a caption label inside, as the main window's activity indicator stands.
struct Framed {
  Framed(QWidget* parent, bool backdrop) : box(new QGroupBox("Mass Flow Controller", parent)) {
    box->setFixedSize(240, 160);
    label = backdrop ? new BackdropLabel(box) : new QLabel(box);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font("Liberation Sans");
    font.setPointSizeF(13.5);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(8, 60, 20, 22);
    box->installEventFilter(&counter);
  }
  QImage Picture() const { return box->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QGroupBox* box;
  QLabel* label = nullptr;
  PaintCounter counter;
};

}  // namespace

class BackdropLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void looksLikeAPlainLabelCaptionAfterCaption();
};

void BackdropLabelTest::looksLikeAPlainLabelCaptionAfterCaption() {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  Framed plain(&window, false);
  Framed backdrop(&window, true);
  row->addWidget(plain.box);
  row->addWidget(backdrop.box);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  constexpr const char* kCaptions[] = {"/", "-", "\\", "/", "", "-"};
  // The plain label's frame repaints under every new caption; the other frame is painted once at
  // most, for the picture behind its label.
  QTRY_VERIFY(plain.counter.paints > 0);
  QCoreApplication::processEvents();
  plain.counter.paints = 0;
  backdrop.counter.paints = 0;
  for (const char* caption : kCaptions) {
    const int before = plain.counter.paints;
    plain.label->setText(caption);
    backdrop.label->setText(caption);
    QTRY_VERIFY(plain.counter.paints > before);
    QCoreApplication::processEvents();
  }
  QVERIFY(plain.counter.paints >= 6);
  QVERIFY2(backdrop.counter.paints <= 1, qPrintable(QString::number(backdrop.counter.paints)));

  for (const char* caption : kCaptions) {
    plain.label->setText(caption);
    backdrop.label->setText(caption);
    QCoreApplication::processEvents();
    const QImage expected = plain.Picture();
    QCOMPARE(backdrop.Picture(), expected);
    // The caption is drawn at all: the box differs from one without it.
    if (*caption != '\0') {
      backdrop.label->hide();
      QVERIFY(backdrop.Picture() != expected);
      backdrop.label->show();
    }
  }

  // A frame that changes its look is painted anew behind the label.
  plain.box->setEnabled(false);
  backdrop.box->setEnabled(false);
  plain.label->setText("/");
  backdrop.label->setText("/");
  QCoreApplication::processEvents();
  QCOMPARE(backdrop.Picture(), plain.Picture());
}

QTEST_MAIN(BackdropLabelTest)
#include "backdrop_label_test.moc"
