// vevedo-cli's link over a real pseudo-terminal played by the test: what it counts, what it
// applies and whom it tells.
#include "cli/instrument_link.h"

#include <QTest>
#include <vector>

#include "protocol/frame_crc.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::InstrumentLink;
using vevedo::cli::PortAddress;
using vevedo::testing::PortsFolder;
using vevedo::testing::TestPty;

namespace {
constexpr int kPort = 11;
constexpr int kWait = 10000;
}  // namespace

class InstrumentLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void badCheckValuesAreCountedAndChangeNothing() {
    PortsFolder folder;
    TestPty pty(folder, kPort);
    InstrumentLink link(PortAddress{kPort, {}});
    QVERIFY(link.Open().Ok());
    int told = 0;
    link.Listen([&told](const vevedo::protocol::Reply&, auto) { ++told; });

    std::vector<std::uint8_t> damaged = vevedo::protocol::BuildFrame("Flow99.5");
    damaged[5] ^= 0x10;
    QVERIFY(pty.Write(damaged));
    QVERIFY(pty.Write({'x', 'y', 0x0D}));  // too short to be a reply: not counted
    pty.WriteFrame("Flow12.5");
    QTRY_VERIFY_WITH_TIMEOUT(link.State().flow.has_value(), kWait);
    QCOMPARE(*link.State().flow, 12.5);
    QCOMPARE(link.RejectedFrames(), 1LL);
    QCOMPARE(told, 1);
    QVERIFY(link.LastReading().has_value());
  }

  void aListenerThatLeavesWhileToldHearsNoMoreAndTheOthersStillDo() {
    PortsFolder folder;
    TestPty pty(folder, kPort);
    InstrumentLink link(PortAddress{kPort, {}});
    QVERIFY(link.Open().Ok());
    int once = 0;
    int always = 0;
    int onceId = 0;
    onceId = link.Listen([&](const vevedo::protocol::Reply&, auto) {
      ++once;
      link.Unlisten(onceId);
    });
    link.Listen([&always](const vevedo::protocol::Reply&, auto) { ++always; });
    pty.WriteFrame("Flow1.5");
    pty.WriteFrame("Flow2.5");
    QTRY_COMPARE_WITH_TIMEOUT(always, 2, kWait);
    QCOMPARE(once, 1);
  }
};

QTEST_GUILESS_MAIN(InstrumentLinkTest)
#include "instrument_link_test.moc"
