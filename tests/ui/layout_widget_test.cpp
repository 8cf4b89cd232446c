// The main window's two layouts on real widgets: sizes and places in pixels, what is shown for
// each kind, the captions, whether every caption fits its control in the face actually used, and
// the window's place in the work area when the display changes.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <optional>
#include <string>
#include <string_view>

#include "layout/layout_main_window.h"
#include "tests/ui/support/main_window_rig.h"
#include "ui/application.h"
#include "ui/form_binder.h"
#include "ui/main_window_widget.h"
#include "ui/startup_dialog_widget.h"

using namespace vevedo;
using vevedo::testing::kWait;
using vevedo::testing::TestPty;

namespace {

constexpr int kPort = 4;

struct Rig : vevedo::testing::MainWindowRig {
  Rig() : pty(folder, kPort) {}
  double Tpp() const { return window->Binder().TwipsPerPixel(); }
  int Px(int twips) const { return qRound(twips / Tpp()); }
  // Sends the kind and waits until the window shows it.
  void BecomeKind(bool meter) {
    pty.WriteFrame(meter ? "Type1" : "Type0");
    auto* frame = window->Binder().Widget("SetPBox");
    QTRY_COMPARE_WITH_TIMEOUT(frame->isHidden(), meter, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(window->Core().link.record.IsMeter, meter, kWait);
  }

  TestPty pty;
};

// Whether a caption fits: the text's advance and line height in the widget's own font against the
// room the widget gives it. Returns a description of each misfit.
QStringList Misfits(QWidget* root) {
  QStringList misfits;
  const auto report = [&](QWidget* widget, const QString& text, int needW, int haveW, int needH,
                          int haveH) {
    if (needW <= haveW && needH <= haveH) return;
    misfits << QString("%1 \"%2\" (%3): needs %4x%5, has %6x%7")
                   .arg(widget->objectName(), text, QFontInfo(widget->font()).family())
                   .arg(needW)
                   .arg(needH)
                   .arg(haveW)
                   .arg(haveH);
  };
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->text().isEmpty()) continue;
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    report(label, label->text(), metrics.horizontalAdvance(label->text()), room.width(),
           metrics.height(), room.height());
  }
  for (QGroupBox* box : root->findChildren<QGroupBox*>()) {
    if (!box->isVisibleTo(root) || box->title().isEmpty()) continue;
    const QFontMetrics metrics(box->font());
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The room is what is left of the box's width once the title's own indent is kept on the
    // right as well, so the title never runs into the frame's far corner.
    report(box, box->title(), metrics.horizontalAdvance(box->title()),
           box->width() - 2 * qMax(0, title.left()), metrics.height(),
           qMin(title.height(), box->height()));
  }
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    const bool option = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    const bool push = qobject_cast<QPushButton*>(button) != nullptr;
    if ((!option && !push) || !button->isVisibleTo(root) || button->text().isEmpty()) continue;
    const QFontMetrics metrics(button->font());
    QStyleOptionButton styleOption;
    styleOption.initFrom(button);
    styleOption.text = button->text();
    QRect room = button->rect().adjusted(4, 2, -4, -2);  // a push button's bevel
    if (option) {
      const QStyle::SubElement contents = qobject_cast<QRadioButton*>(button)
                                              ? QStyle::SE_RadioButtonContents
                                              : QStyle::SE_CheckBoxContents;
      room = button->style()->subElementRect(contents, &styleOption, button);
    }
    report(button, button->text(), metrics.horizontalAdvance(button->text()), room.width(),
           metrics.height(), room.height());
  }
  return misfits;
}

// Every caption-bearing widget is drawn in the face the binding chose for the design's face.
QStringList WrongFaces(QWidget* root) {
  QStringList wrong;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    const bool captioned = qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                           qobject_cast<QAbstractButton*>(widget) ||
                           qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget);
    // Qt's own parts (the menu bar's overflow button) are not controls of the form.
    if (!captioned || widget->objectName().isEmpty() || widget->objectName().startsWith("qt_")) {
      continue;
    }
    const QString expected = widget->objectName().compare("TMlbl", Qt::CaseInsensitive) == 0
                                 ? "Liberation Serif"
                                 : "Liberation Sans";
    const QString family = QFontInfo(widget->font()).family();
    if (family != expected) wrong << widget->objectName() + ": " + family;
  }
  return wrong;
}

struct Placed {
  const char* name;
  const char* container;  // "" for the window's client area
  std::optional<QRect> meter;
  QRect controller;
  bool combo = false;
};

// Template rectangles in twips, with the container each control sits in.
const Placed kPlaced[] = {
    {"UserFrame", "", QRect(240, 120, 9735, 4335), QRect(120, 120, 11055, 5415)},
    {"MassFlowScr", "UserFrame", QRect(1080, 720, 1815, 735), QRect(480, 720, 1815, 735)},
    {"FullScaleLbl", "UserFrame", QRect(3840, 360, 2055, 375), QRect(8400, 360, 2055, 375)},
    {"SetpointScr", "UserFrame", std::nullopt, QRect(3000, 720, 2295, 735)},
    {"IdFrame", "UserFrame", QRect(6960, 480, 2175, 3495), QRect(8520, 1680, 2175, 3495)},
    {"PasswordBox", "IdFrame", QRect(720, 600, 735, 405), QRect(600, 600, 735, 405)},
    {"MaxFSLbl", "IdFrame", QRect(120, 1200, 1935, 255), QRect(120, 1200, 1935, 255)},
    {"SerialNumberLabel", "IdFrame", QRect(120, 1920, 1815, 255), QRect(240, 1920, 1695, 255)},
    {"ChangeFrame", "", QRect(600, 1920, 6255, 2055), QRect(600, 1920, 7695, 3135)},
    {"CBoxUnitNames", "ChangeFrame", QRect(960, 720, 975, 315), QRect(720, 1560, 975, 315), true},
    {"FullScaleBox", "ChangeFrame", QRect(2880, 1440, 1095, 420), QRect(5400, 1560, 1095, 420)},
    {"ChangePasswordBox", "ChangeFrame", QRect(4920, 1440, 735, 420), QRect(3120, 2400, 735, 420)},
    {"TMlbl", "ChangeFrame", QRect(4320, 480, 255, 135), QRect(6720, 480, 255, 135)},
    {"SetPBox", "ChangeFrame", std::nullopt, QRect(720, 720, 1095, 420)},
};

}  // namespace

class LayoutWidgetTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startsInControllerLayout();
  void kindLayout_data();
  void kindLayout();
  void switchingBackShowsAndPlacesTheControlsAgain();
  void maxFullScaleCaptionResetByLayout();
  void typeReplyRelaysOutAtOnceAndOnTheNextTick();
  void captionsFitTheirControls_data();
  void captionsFitTheirControls();
  void realisticMaxFullScaleFits_data();
  void realisticMaxFullScaleFits();
  void startupDialogCaptionsFit();
  void displayChangeMovesTheWindow_data();
  void displayChangeMovesTheWindow();
};

void LayoutWidgetTest::initTestCase() {
  // The binding's stand-ins for the design's faces must be the ones installed here.
  QCOMPARE(ui::FormBinder::SubstituteFace("MS Sans Serif"), QString("Liberation Sans"));
  QCOMPARE(QFontInfo(QFont("Liberation Sans")).family(), QString("Liberation Sans"));
  QCOMPARE(QFontInfo(QFont("Liberation Serif")).family(), QString("Liberation Serif"));
}

void LayoutWidgetTest::startsInControllerLayout() {
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  QCOMPARE(rig.window->centralWidget()->size(), QSize(rig.Px(11760), rig.Px(6120)));
  for (std::string_view name : layout::kSetpointAndValveControls) {
    QVERIFY2(rig.Widget(name)->isVisible(), std::string(name).c_str());
  }
  QCOMPARE(rig.window->Binder().Action("ZeroMeter")->text(), QString("Zero Flow Controller"));
  // The start's own layout has replaced the design's frame caption already.
  QCOMPARE(qobject_cast<QGroupBox*>(rig.Widget("UserFrame"))->title(), QString("Mass Flow Meter"));
}

void LayoutWidgetTest::kindLayout_data() {
  QTest::addColumn<bool>("meter");
  QTest::newRow("meter") << true;
  QTest::newRow("controller") << false;
}

void LayoutWidgetTest::kindLayout() {
  QFETCH(bool, meter);
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  // Go the long way round, so the kind asked for is reached by a change.
  rig.BecomeKind(!meter);
  rig.BecomeKind(meter);

  // Window: the template's size is the client area in the model and on the screen.
  const QSize twips = meter ? QSize(10200, 4560) : QSize(11760, 6120);
  const form::Rect& model = rig.window->Core().form.Get("MeterDuderaMain").rect;
  QCOMPARE(model.width, twips.width());
  QCOMPARE(model.height, twips.height());
  QCOMPARE(rig.window->centralWidget()->size(),
           QSize(rig.Px(twips.width()), rig.Px(twips.height())));
  QCOMPARE(rig.window->height(),
           rig.window->centralWidget()->height() + rig.window->menuBar()->height());
  // Centred in the 1024 x 768 work area: half the free width left, a third of the free height
  // above.
  const int left = (15360 - twips.width()) / 2;
  const int top = (11520 - twips.height()) / 3;
  QCOMPARE(model.left, left);
  QCOMPARE(model.top, top);
  QCOMPARE(rig.window->pos(), QPoint(rig.Px(left), rig.Px(top)));

  for (std::string_view name : layout::kSetpointAndValveControls) {
    QVERIFY2(rig.Widget(name)->isVisible() == !meter, std::string(name).c_str());
  }

  for (const Placed& placed : kPlaced) {
    QWidget* widget = rig.Widget(placed.name);
    QVERIFY2(widget != nullptr, placed.name);
    QWidget* container =
        *placed.container == '\0' ? rig.window->centralWidget() : rig.Widget(placed.container);
    QVERIFY2(widget->parentWidget() == container, placed.name);
    if (meter && !placed.meter) continue;
    const QRect t = meter ? *placed.meter : placed.controller;
    const QRect expected(rig.Px(t.left()), rig.Px(t.top()), rig.Px(t.width()),
                         placed.combo ? widget->height() : rig.Px(t.height()));
    QVERIFY2(widget->geometry() == expected, qPrintable(QString("%1: %2,%3 %4x%5")
                                                            .arg(placed.name)
                                                            .arg(widget->x())
                                                            .arg(widget->y())
                                                            .arg(widget->width())
                                                            .arg(widget->height())));
  }
  // A combo box's height follows its font, not the template.
  auto* units = qobject_cast<QComboBox*>(rig.Widget("CBoxUnitNames"));
  QCOMPARE(units->height(), units->sizeHint().height());

  QCOMPARE(qobject_cast<QGroupBox*>(rig.Widget("UserFrame"))->title(), QString("Mass Flow Meter"));
  QCOMPARE(qobject_cast<QGroupBox*>(rig.Widget("ChangeFrame"))->title(),
           QString("Change Meter Parameters"));
  QCOMPARE(rig.window->Binder().Action("ZeroMeter")->text(),
           meter ? QString("Zero Flow Meter") : QString("Zero Flow Controller"));
  QCOMPARE(rig.window->Binder().Action("ReadMeterParameters")->text(), QString("Read Parameters"));
  QCOMPARE(qobject_cast<QLabel*>(rig.Widget("FirmwareHeaderLbl"))->text(),
           QString("Firmware Version:"));
  QVERIFY(rig.Widget("CommCountLabel")->isHidden());
}

void LayoutWidgetTest::switchingBackShowsAndPlacesTheControlsAgain() {
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  QWidget* setp = rig.Widget("SetPBox");
  const QRect controllerPlace = setp->geometry();
  QCOMPARE(controllerPlace, QRect(rig.Px(720), rig.Px(720), rig.Px(1095), rig.Px(420)));
  rig.BecomeKind(true);
  // Hidden, but where the controller layout left it.
  QCOMPARE(setp->geometry(), controllerPlace);
  // Moved out of the way while hidden: the controller layout puts it back.
  setp->move(0, 0);
  rig.BecomeKind(false);
  QVERIFY(setp->isVisible());
  QCOMPARE(setp->geometry(), controllerPlace);
}

void LayoutWidgetTest::maxFullScaleCaptionResetByLayout() {
  Rig rig;
  rig.Load(kPort);
  auto* label = qobject_cast<QLabel*>(rig.Widget("MaxFSLbl"));
  rig.pty.WriteFrame("Unti17");
  rig.pty.WriteFrame("Fsmx100");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale 100.0 sl/m"), kWait);
  rig.pty.WriteFrame("Type1");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale"), kWait);
  // A kind reply lays the window out again on the pump's next tick; a maximum that came in
  // before that would be reset once more.
  QTRY_VERIFY_WITH_TIMEOUT(!rig.window->Core().link.record.RelayoutPending, kWait);
  rig.pty.WriteFrame("?Ffs150");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale 150.0 sl/m"), kWait);
  rig.pty.WriteFrame("Type0");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale"), kWait);
}

void LayoutWidgetTest::typeReplyRelaysOutAtOnceAndOnTheNextTick() {
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  auto* label = qobject_cast<QLabel*>(rig.Widget("MaxFSLbl"));
  rig.window->Timer2().stop();

  // At once: the reply alone lays the window out, with the pump standing still.
  rig.pty.WriteFrame("Type1");
  QTRY_VERIFY_WITH_TIMEOUT(rig.Widget("SetPBox")->isHidden(), kWait);
  QCOMPARE(rig.window->centralWidget()->size(), QSize(rig.Px(10200), rig.Px(4560)));
  QVERIFY(rig.window->Core().link.record.RelayoutPending);

  // Something the layout resets, set after the first layout: it stands until the pump ticks.
  rig.pty.WriteFrame("Fsmx100");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale 100.0 "), kWait);
  QTest::qWait(300);
  QCOMPARE(label->text(), QString("Max Full Scale 100.0 "));

  rig.window->Timer2().start();
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale"), kWait);
  QVERIFY(!rig.window->Core().link.record.RelayoutPending);
  QCOMPARE(rig.window->centralWidget()->size(), QSize(rig.Px(10200), rig.Px(4560)));

  // Only once: later ticks leave a new caption alone.
  rig.pty.WriteFrame("Fsmx120");
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Max Full Scale 120.0 "), kWait);
  QTest::qWait(300);
  QCOMPARE(label->text(), QString("Max Full Scale 120.0 "));
}

void LayoutWidgetTest::captionsFitTheirControls_data() {
  QTest::addColumn<bool>("meter");
  QTest::newRow("meter") << true;
  QTest::newRow("controller") << false;
}

void LayoutWidgetTest::captionsFitTheirControls() {
  QFETCH(bool, meter);
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  rig.BecomeKind(meter);
  const QStringList wrong = WrongFaces(rig.window.get());
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  const QStringList misfits = Misfits(rig.window.get());
  QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
}

void LayoutWidgetTest::realisticMaxFullScaleFits_data() {
  QTest::addColumn<QString>("unitReply");
  QTest::addColumn<QString>("maxReply");
  QTest::addColumn<QString>("caption");
  QTest::newRow("100.0 sl/m") << "Unti17"
                              << "Fsmx100"
                              << "Max Full Scale 100.0 sl/m";
  QTest::newRow("1000 lb/s") << "Unti28"
                             << "Fsmx1000"
                             << "Max Full Scale 1000 lb/s";
  // What the simulator reports out of the box, and the widest unit: the label is narrower than
  // these captions in the template itself, so they are set a little smaller.
  QTest::newRow("200.0 scc/s") << "Unti1"
                               << "Fsmx200"
                               << "Max Full Scale 200.0 scc/s";
  QTest::newRow("200.0 NM3/m") << "Unti11"
                               << "?Ffs200"
                               << "Max Full Scale 200.0 NM3/m";
}

void LayoutWidgetTest::realisticMaxFullScaleFits() {
  QFETCH(QString, unitReply);
  QFETCH(QString, maxReply);
  QFETCH(QString, caption);
  Rig rig;
  rig.Load(kPort);
  auto* label = qobject_cast<QLabel*>(rig.Widget("MaxFSLbl"));
  rig.pty.WriteFrame(unitReply.toStdString());
  rig.pty.WriteFrame(maxReply.toStdString());
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), caption, kWait);
  // The caption must fit entirely, on its one line, in a size that still reads.
  const QRect room = label->contentsRect();
  const QFontMetrics metrics(label->font());
  QVERIFY2(metrics.horizontalAdvance(caption) <= room.width() && metrics.height() <= room.height(),
           qPrintable(QString("needs %1x%2, has %3x%4")
                          .arg(metrics.horizontalAdvance(caption))
                          .arg(metrics.height())
                          .arg(room.width())
                          .arg(room.height())));
  QVERIFY(label->font().pointSizeF() >= 6.0);
}

void LayoutWidgetTest::startupDialogCaptionsFit() {
  vevedo::testing::ApplicationRig rig;
  TestPty pty(rig.folder, kPort);
  ui::StartupDialogWidget* dialog = rig.OpenStartup();
  QVERIFY(dialog != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  // The message the dialog shows for a port that does not open, in its longest form.
  dialog->Form().SetText("MsgLbl", "Port 16 not active");
  const QStringList wrong = WrongFaces(dialog);
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
  const QStringList misfits = Misfits(dialog);
  QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
  QVERIFY(!dialog->findChildren<QRadioButton*>().isEmpty());
}

void LayoutWidgetTest::displayChangeMovesTheWindow_data() {
  QTest::addColumn<bool>("meter");
  QTest::addColumn<QRect>("area");       // twips
  QTest::addColumn<QPoint>("expected");  // twips
  // Room both ways: a third of the free height above, half the free width to the left, from the
  // work area's own corner.
  QTest::newRow("controller, offset area")
      << false << QRect(1500, 600, 13500, 9000) << QPoint(1500 + 870, 600 + 960);
  QTest::newRow("meter, offset area")
      << true << QRect(1500, 600, 13500, 9000) << QPoint(1500 + 1650, 600 + 1480);
  // No room one way or the other: the screen's corner.
  QTest::newRow("controller, too small") << false << QRect(0, 0, 9000, 6000) << QPoint(0, 0);
  QTest::newRow("controller, exactly as wide") << false << QRect(0, 0, 11760, 9000) << QPoint(0, 0);
  QTest::newRow("meter, too low") << true << QRect(300, 300, 15000, 4500) << QPoint(0, 0);
}

void LayoutWidgetTest::displayChangeMovesTheWindow() {
  QFETCH(bool, meter);
  QFETCH(QRect, area);
  QFETCH(QPoint, expected);
  Rig rig;
  rig.Load(kPort);
  QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
  rig.BecomeKind(meter);
  QVERIFY(rig.Activate());

  rig.screen.area = {area.left(), area.top(), area.width(), area.height()};
  rig.window->DisplayChanged();
  const form::Rect& model = rig.window->Core().form.Get("MeterDuderaMain").rect;
  QCOMPARE(QPoint(model.left, model.top), expected);
  QCOMPARE(rig.window->pos(), QPoint(rig.Px(expected.x()), rig.Px(expected.y())));
  // Whatever the active window went through, the layout gives the kind's size back.
  const QSize twips = meter ? QSize(10200, 4560) : QSize(11760, 6120);
  QCOMPARE(QSize(model.width, model.height), twips);
  QCOMPARE(rig.window->centralWidget()->size(),
           QSize(rig.Px(twips.width()), rig.Px(twips.height())));
}

QTEST_MAIN(LayoutWidgetTest)
#include "layout_widget_test.moc"
