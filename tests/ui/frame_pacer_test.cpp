// Repaints paced to the screen: a repaint after a quiet frame is made at once, one asked for
// within a frame waits for the program's next wake-up after it, and a held one is never lost even
// when nothing else wakes the program. The widget always ends painted with its newest state.
#include "ui/frame_pacer.h"

#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using vevedo::ui::FramePacer;

namespace {

// A child that remembers the value it showed in each of its paints.
class Shown : public QWidget {
 public:
  using QWidget::QWidget;
  int value = 0;
  std::vector<int> painted;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    painted.push_back(value);
    QPainter(this).drawText(rect(), Qt::AlignCenter, QString::number(value));
  }
};

// A window with the pacer on a clock the test moves.
struct Rig {
  explicit Rig(std::chrono::nanoseconds frame) {
    window.resize(200, 80);
    shown = new Shown(&window);
    shown->setGeometry(10, 10, 120, 40);
    new FramePacer(&window, frame, [this] { return now; });
  }
  bool Start() {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    now += 24h;  // long after whatever the start painted, and anything it held is painted now
    WakeUp();
    shown->painted.clear();
    return true;
  }
  void Show(int value) {
    shown->value = value;
    shown->update();
  }
  // One wake-up of the program: an event loop that runs until it would wait, once.
  static void WakeUp() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  }

  QWidget window;
  Shown* shown = nullptr;
  std::chrono::steady_clock::time_point now{};
};

}  // namespace

class FramePacerTest : public QObject {
  Q_OBJECT

 private slots:
  void aRepaintAfterAQuietFrameIsMadeAtOnce();
  void aRepaintWithinAFrameWaitsForTheNextWakeUpAfterIt();
  void aHeldRepaintIsMadeWithNothingElseWakingTheProgram();
};

void FramePacerTest::aRepaintAfterAQuietFrameIsMadeAtOnce() {
  Rig rig(1h);
  QVERIFY(rig.Start());
  rig.Show(1);
  QTRY_COMPARE(rig.shown->painted, std::vector<int>{1});
  rig.now += 1h;
  rig.Show(2);
  QTRY_COMPARE(rig.shown->painted, (std::vector<int>{1, 2}));
}

void FramePacerTest::aRepaintWithinAFrameWaitsForTheNextWakeUpAfterIt() {
  Rig rig(1h);  // the latest paint, two frames on, lies far beyond the test
  QVERIFY(rig.Start());
  rig.Show(1);
  QTRY_COMPARE(rig.shown->painted, std::vector<int>{1});

  rig.now += 10min;
  rig.Show(2);
  rig.Show(3);
  QCoreApplication::processEvents();
  Rig::WakeUp();
  QCOMPARE(rig.shown->painted, std::vector<int>{1});  // held: within the frame

  rig.now += 50min;
  Rig::WakeUp();
  // The newest state, once; the one in between was never on the screen.
  QCOMPARE(rig.shown->painted, (std::vector<int>{1, 3}));
}

void FramePacerTest::aHeldRepaintIsMadeWithNothingElseWakingTheProgram() {
  Rig rig(20ms);  // the clock stands still: only the pacer's own timer can release the paint
  QVERIFY(rig.Start());
  rig.Show(1);
  QTRY_COMPARE(rig.shown->painted, std::vector<int>{1});
  rig.Show(2);
  QCoreApplication::processEvents();
  QTRY_COMPARE(rig.shown->painted, (std::vector<int>{1, 2}));
}

QTEST_MAIN(FramePacerTest)
#include "frame_pacer_test.moc"
