// The live readouts as the operator sees them: the main window on real widgets, fed by replies
// written to a pseudo-terminal that stands in for the instrument.
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <string>

#include "tests/ui/support/main_window_rig.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/readout_widget.h"

using namespace vevedo;
using vevedo::testing::kWait;
using vevedo::testing::PickEntry;
using vevedo::testing::TestPty;

namespace {

constexpr int kPort = 3;

// The main window on port 3, which is a pseudo-terminal the test answers on.
struct Rig : vevedo::testing::MainWindowRig {
  Rig() : pty(folder, kPort) { Load(kPort); }

  TestPty pty;
};

// Pixels that are not the box's white background.
int InkPixels(const QImage& image, QRect* bounds = nullptr) {
  int count = 0;
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.red() < 200 || colour.green() < 200 || colour.blue() < 200) {
        ++count;
        box = box.united(QRect(x, y, 1, 1));
      }
    }
  }
  if (bounds != nullptr) *bounds = box;
  return count;
}

QImage Grab(QWidget* widget) { return widget->grab().toImage(); }

// Counts the events of one kind a widget receives.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget* watched, QEvent::Type type) : type_(type) {
    watched->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) ++count;
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
};

// Width in twips of a text in the readout box's face, measured here rather than by the program.
double TwipsWide(const ui::ReadoutWidget* box, const QString& text, double points,
                 double twipsPerPixel) {
  QFont font = box->font();
  font.setPointSizeF(points);
  font.setBold(false);
  return QFontMetricsF(font, box).horizontalAdvance(text) * twipsPerPixel;
}

double TwipsHigh(const ui::ReadoutWidget* box, double points, double twipsPerPixel) {
  QFont font = box->font();
  font.setPointSizeF(points);
  return QFontMetricsF(font, box).height() * twipsPerPixel;
}

}  // namespace

class ReadoutsWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void flowReplyShowsFormattedValueUnitsAndGas_data();
  void flowReplyShowsFormattedValueUnitsAndGas();
  void refreshCycleRedrawsOneBoxEveryThirdFlow();
  void valveNameIsCentredInItsBox_data();
  void valveNameIsCentredInItsBox();
  void unitsFollowTheUnitBox_data();
  void unitsFollowTheUnitBox();
  void overWideValueStartsAtLeftEdge();
  void textIsPaintedOnlyOnceThereIsAReading();
  void paintedTextIsWhatThePainterDrawsAtTheBaseline();
  void readingsLeaveUnchangedBoxesAndTheFrameAlone();
};

void ReadoutsWidgetTest::flowReplyShowsFormattedValueUnitsAndGas_data() {
  QTest::addColumn<QString>("reply");
  QTest::addColumn<QString>("shown");
  QTest::newRow("two decimals") << "Flow12.5"
                                << "12.50";
  QTest::newRow("three decimals") << "Flow3.14159"
                                  << "3.142";
  QTest::newRow("one decimal") << "Flow250"
                               << "250.0";
  QTest::newRow("whole") << "Flow1234.7"
                         << "1235";
  QTest::newRow("negative") << "Flow-2.5"
                            << "-2.500";
  QTest::newRow("rounds up a pattern") << "Flow9.9996"
                                       << "10.000";
}

void ReadoutsWidgetTest::flowReplyShowsFormattedValueUnitsAndGas() {
  QFETCH(QString, reply);
  QFETCH(QString, shown);
  Rig rig;
  rig.pty.WriteFrame("Unti17");
  rig.pty.WriteFrame("Gasi8");
  rig.pty.WriteFrame(reply.toStdString());
  const QString expected = shown + " sl/m \nNitrogen";
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("MassFlowScr"), expected, kWait);

  const auto& items = rig.Readout("MassFlowScr")->Items();
  QCOMPARE(items.size(), std::size_t{3});
  QCOMPARE(items[0].text, shown);
  QCOMPARE(items[0].points, 18.0);
  QCOMPARE(items[1].text, QString("sl/m "));
  QCOMPARE(items[1].points, 10.0);
  QCOMPARE(items[2].text, QString("Nitrogen"));
  QCOMPARE(items[2].points, 10.0);
  // The unit stands right after the value, 120 twips below its top; the gas a line lower.
  const double tpp = rig.window->Binder().TwipsPerPixel();
  const ui::ReadoutWidget* box = rig.Readout("MassFlowScr");
  QVERIFY(qAbs(items[1].x - (items[0].x + TwipsWide(box, shown, 18, tpp))) < 1);
  QCOMPARE(items[1].y, 120.0);
  QVERIFY(qAbs(items[2].y - (120 + TwipsHigh(box, 10, tpp) + 30)) < 1);
}

void ReadoutsWidgetTest::refreshCycleRedrawsOneBoxEveryThirdFlow() {
  Rig rig;
  for (const char* reply : {"Unti1", "Gasi1", "Sini1", "Vlvi1", "Sinv25", "Fscl100"}) {
    rig.pty.WriteFrame(reply);
  }
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("FullScaleScr"), QString("100.0 scc/s \nAir"), kWait);
  QCOMPARE(rig.Description("SetpointScr"), QString("25.00 scc/s \nDuvoro Module/RS-232"));
  QCOMPARE(rig.Description("ValveScr"), QString("Automatic"));

  // The operator picks another unit and closes the valve; nothing is redrawn for that until the
  // flow readings come round to each box. The master password opens the lock.
  rig.TypePassword("4817");
  auto* units = qobject_cast<QComboBox*>(rig.window->Binder().Widget("CBoxUnitNames"));
  auto* valve = qobject_cast<QComboBox*>(rig.window->Binder().Widget("CBoxValveNames"));
  QTRY_VERIFY_WITH_TIMEOUT(units->isEnabled(), kWait);
  QVERIFY(PickEntry(units, 16));
  QCOMPARE(units->currentText(), QString("sl/m"));
  QVERIFY(PickEntry(valve, 1));
  QCOMPARE(valve->currentText(), QString("Closed"));
  QCOMPARE(rig.Description("SetpointScr"), QString("25.00 scc/s \nDuvoro Module/RS-232"));
  QCOMPARE(rig.Description("ValveScr"), QString("Automatic"));
  QCOMPARE(rig.Description("FullScaleScr"), QString("100.0 scc/s \nAir"));

  for (int flow = 1; flow <= 9; ++flow) {
    rig.pty.WriteFrame("Flow" + std::to_string(flow) + ".5");
    const QString value = QString::number(flow) + ".500";
    QTRY_COMPARE_WITH_TIMEOUT(rig.Description("MassFlowScr"), value + " sl/m \nAir", kWait);
    QCOMPARE(rig.Description("SetpointScr"), flow >= 3
                                                 ? QString("25.00 sl/m \nDuvoro Module/RS-232")
                                                 : QString("25.00 scc/s \nDuvoro Module/RS-232"));
    QCOMPARE(rig.Description("ValveScr"), flow >= 6 ? QString("Closed") : QString("Automatic"));
    QCOMPARE(rig.Description("FullScaleScr"),
             flow >= 9 ? QString("100.0 sl/m \nAir") : QString("100.0 scc/s \nAir"));
  }

  // A new source reported by the instrument reaches the set point box at the 12th reading.
  rig.pty.WriteFrame("Sini5");
  for (int flow = 10; flow <= 12; ++flow) {
    rig.pty.WriteFrame("Flow" + std::to_string(flow));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Description("MassFlowScr"),
                              QString::number(flow) + ".00 sl/m \nAir", kWait);
    QCOMPARE(rig.Description("SetpointScr"), flow == 12
                                                 ? QString("25.00 sl/m \n4-20mA")
                                                 : QString("25.00 sl/m \nDuvoro Module/RS-232"));
  }
}

void ReadoutsWidgetTest::valveNameIsCentredInItsBox_data() {
  QTest::addColumn<QString>("reply");
  QTest::addColumn<QString>("name");
  QTest::newRow("Automatic") << "Vlvi1"
                             << "Automatic";
  QTest::newRow("Closed") << "Vlvi2"
                          << "Closed";
  QTest::newRow("Purge") << "Vlvi3"
                         << "Purge";
}

void ReadoutsWidgetTest::valveNameIsCentredInItsBox() {
  QFETCH(QString, reply);
  QFETCH(QString, name);
  Rig rig;
  rig.pty.WriteFrame(reply.toStdString());
  ui::ReadoutWidget* box = rig.Readout("ValveScr");
  QTRY_COMPARE_WITH_TIMEOUT(box->accessibleDescription(), name, kWait);

  const double tpp = rig.window->Binder().TwipsPerPixel();
  const auto& items = box->Items();
  QCOMPARE(items.size(), std::size_t{1});
  QCOMPARE(items[0].points, 18.0);
  QVERIFY(qAbs(items[0].x - (box->ScaleWidth() - TwipsWide(box, name, 18, tpp)) / 2) < 1);
  QVERIFY(qAbs(items[0].y - (box->ScaleHeight() - TwipsHigh(box, 18, tpp)) / 2) < 1);

  // On screen: as much white to the left of the ink as to its right (glyph side bearings allow
  // a couple of pixels), and the ink well inside the box top to bottom.
  QRect ink;
  QVERIFY(InkPixels(Grab(box), &ink) > 0);
  const int left = ink.left();
  const int right = box->width() - 1 - ink.right();
  QVERIFY2(qAbs(left - right) <= 3, qPrintable(QString("left %1 right %2").arg(left).arg(right)));
  QVERIFY(ink.top() > 0 && ink.bottom() < box->height() - 1);
}

void ReadoutsWidgetTest::unitsFollowTheUnitBox_data() {
  QTest::addColumn<QString>("reply");
  QTest::addColumn<QString>("unit");
  QTest::newRow("first") << "Unti1"
                         << "scc/s";
  QTest::newRow("sl/m") << "Unti17"
                        << "sl/m";
  QTest::newRow("last") << "Unti30"
                        << "lb/h";
}

void ReadoutsWidgetTest::unitsFollowTheUnitBox() {
  QFETCH(QString, reply);
  QFETCH(QString, unit);
  Rig rig;
  rig.pty.WriteFrame("Sinv25");
  rig.pty.WriteFrame("Fscl100");
  rig.pty.WriteFrame(reply.toStdString());
  auto* units = qobject_cast<QComboBox*>(rig.window->Binder().Widget("CBoxUnitNames"));
  QTRY_COMPARE_WITH_TIMEOUT(units->currentText(), unit, kWait);
  // The unit reply redraws set point and full scale at once; the mass flow at its next reading.
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("SetpointScr"), "25.00 " + unit + " \n", kWait);
  QCOMPARE(rig.Description("FullScaleScr"), "100.0 " + unit + " \n");
  QCOMPARE(rig.Readout("SetpointScr")->Items()[1].text, unit + " ");
  rig.pty.WriteFrame("Flow7");
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("MassFlowScr"), "7.000 " + unit + " \n", kWait);
  QCOMPARE(rig.Readout("MassFlowScr")->Items()[1].text, unit + " ");
}

void ReadoutsWidgetTest::overWideValueStartsAtLeftEdge() {
  Rig rig;
  rig.pty.WriteFrame("Unti30");
  rig.pty.WriteFrame("Flow12345678");
  ui::ReadoutWidget* box = rig.Readout("MassFlowScr");
  QTRY_COMPARE_WITH_TIMEOUT(box->accessibleDescription(), QString("12345678 lb/h \n"), kWait);
  const double tpp = rig.window->Binder().TwipsPerPixel();
  QVERIFY(TwipsWide(box, "12345678", 18, tpp) + TwipsWide(box, "lb/h ", 10, tpp) >
          box->ScaleWidth());
  QCOMPARE(box->Items()[0].x, 0.0);
  // The units run past the right edge and are cut there: ink reaches both edges of the box.
  QVERIFY(box->Items()[1].x + TwipsWide(box, "lb/h ", 10, tpp) > box->ScaleWidth());
  QRect ink;
  QVERIFY(InkPixels(Grab(box), &ink) > 0);
  QVERIFY2(ink.left() <= 3, qPrintable(QString::number(ink.left())));
  QVERIFY2(ink.right() >= box->width() - 3, qPrintable(QString::number(ink.right())));

  // A narrow value is centred again.
  rig.pty.WriteFrame("Flow1");
  QTRY_COMPARE_WITH_TIMEOUT(box->accessibleDescription(), QString("1.000 lb/h \n"), kWait);
  QVERIFY(box->Items()[0].x > 0);
}

void ReadoutsWidgetTest::textIsPaintedOnlyOnceThereIsAReading() {
  Rig rig;
  ui::ReadoutWidget* box = rig.Readout("MassFlowScr");
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  QCOMPARE(InkPixels(Grab(box)), 0);
  QCOMPARE(InkPixels(Grab(rig.Readout("FullScaleScr"))), 0);

  rig.pty.WriteFrame("Gasi1");
  rig.pty.WriteFrame("Unti17");
  rig.pty.WriteFrame("Flow42.5");
  QTRY_COMPARE_WITH_TIMEOUT(box->accessibleDescription(), QString("42.50 sl/m \nAir"), kWait);
  QRect ink;
  const int pixels = InkPixels(Grab(box), &ink);
  QVERIFY(pixels > 50);
  // The ink starts where the value is printed and stays inside the box.
  const double tpp = rig.window->Binder().TwipsPerPixel();
  QVERIFY(qAbs(ink.left() - box->Items()[0].x / tpp) <= 3);
  QVERIFY(QRect(QPoint(0, 0), box->size()).contains(ink));
  QCOMPARE(QFontInfo(box->font()).family(), QString("Liberation Sans"));
}

// The box draws its texts as laid out once and kept; the pixels must be those of each text drawn
// afresh at its baseline, reading after reading.
void ReadoutsWidgetTest::paintedTextIsWhatThePainterDrawsAtTheBaseline() {
  Rig rig;
  ui::ReadoutWidget* box = rig.Readout("MassFlowScr");
  const double tpp = rig.window->Binder().TwipsPerPixel();
  for (const char* value : {"25.51", "25.47", "25.51", "-2.500", "12345678"}) {
    const std::vector<ui::ReadoutWidget::Item> items = {
        {value, 150, 0, 18}, {"scc/s ", 1350, 120, 10}, {"Nitrogen", 700, 500, 10}};
    box->SetItems(items, QString());
    QImage expected(box->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
      QPainter painter(&expected);
      painter.setPen(Qt::black);
      for (const ui::ReadoutWidget::Item& item : items) {
        QFont font(box->font(), box);
        font.setPointSizeF(item.points);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QPointF(item.x / tpp, item.y / tpp + QFontMetricsF(font, box).ascent()),
                         item.text);
      }
    }
    const QImage shown = Grab(box).convertToFormat(QImage::Format_RGB32);
    QVERIFY(InkPixels(shown) > 50);
    QCOMPARE(shown, expected);
  }
}

// Each reading redraws the mass flow and turns the activity indicator; every few readings one of
// the other boxes is drawn again with what it already shows. None of that may cost more than the
// change itself: a box whose picture stayed the same is not repainted, and a new caption does not
// make the frame around the indicator lay out again.
void ReadoutsWidgetTest::readingsLeaveUnchangedBoxesAndTheFrameAlone() {
  Rig rig;
  for (const char* reply : {"Unti1", "Gasi1", "Sini1", "Vlvi1", "Sinv25", "Fscl100"}) {
    rig.pty.WriteFrame(reply);
  }
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("FullScaleScr"), QString("100.0 scc/s \nAir"), kWait);
  QTRY_COMPARE_WITH_TIMEOUT(rig.Description("ValveScr"), QString("Automatic"), kWait);
  QWidget* indicator = rig.window->Binder().Widget("RunningLabel");
  QVERIFY(indicator != nullptr && indicator->parentWidget() != nullptr);
  const EventCounter layouts(indicator->parentWidget(), QEvent::LayoutRequest);
  const EventCounter valvePaints(rig.Readout("ValveScr"), QEvent::Paint);
  const EventCounter flowPaints(rig.Readout("MassFlowScr"), QEvent::Paint);

  for (int flow = 1; flow <= 9; ++flow) {
    rig.pty.WriteFrame("Flow" + std::to_string(flow) + ".5");
    QTRY_COMPARE_WITH_TIMEOUT(rig.Description("MassFlowScr"),
                              QString::number(flow) + ".500 scc/s \nAir", kWait);
  }
  QTRY_VERIFY_WITH_TIMEOUT(flowPaints.count > 0, kWait);
  QCOMPARE(rig.Description("ValveScr"), QString("Automatic"));  // drawn again at the sixth
  QCOMPARE(valvePaints.count, 0);
  QCOMPARE(layouts.count, 0);
}

QTEST_MAIN(ReadoutsWidgetTest)
#include "readouts_widget_test.moc"
