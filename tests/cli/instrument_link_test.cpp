// vevedo-cli's link over a real pseudo-terminal played by the test: what it counts, what it
// applies and whom it tells.
#include "cli/instrument_link.h"

#include <QTest>
#include <QTimer>
#include <sstream>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/session.h"
#include "protocol/frame_crc.h"
#include "tests/ui/support/qt_test_support.h"

using vevedo::cli::InstrumentLink;
using vevedo::cli::PortAddress;
using vevedo::testing::PortsFolder;
using vevedo::testing::TestPty;

namespace {
constexpr int kPort = 11;
constexpr int kWait = 10000;

// The test's end of a pseudo-terminal and the link on its other end, not yet open.
struct Line {
  PortsFolder folder;
  TestPty pty{folder, kPort};
  InstrumentLink link{PortAddress{kPort, {}}};
};
}  // namespace

class InstrumentLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void badCheckValuesAreCountedAndChangeNothing() {
    Line line;
    TestPty& pty = line.pty;
    InstrumentLink& link = line.link;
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
    Line line;
    TestPty& pty = line.pty;
    InstrumentLink& link = line.link;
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

  // A gas name damaged on the line leaves the table short with nothing but a dropped frame to
  // show for it: the configuration is read again until a whole table has come through.
  void aConfigurationWithADamagedGasNameIsAskedForAgain() {
    Line line;
    TestPty& pty = line.pty;
    InstrumentLink& link = line.link;
    QVERIFY(link.Open().Ok());
    // The instrument answers each "?Sync"; the first time its last gas name arrives damaged.
    int answers = 0;
    QTimer instrument;
    QObject::connect(&instrument, &QTimer::timeout, [&] {
      pty.ReadAvailable();
      if (vevedo::testing::DecodeFrames(pty.received).size() <= static_cast<std::size_t>(answers)) {
        return;
      }
      ++answers;
      for (const char* reply :
           {"Idsn0000000000000001", "Vers1.06", "Type0", "Gasm0", "Gasn0Air", "Gasn1Argon"}) {
        pty.WriteFrame(reply);
      }
      std::vector<std::uint8_t> last = vevedo::protocol::BuildFrame("Gasn2Nitrogen");
      if (answers == 1) last[6] ^= 0x20;
      QVERIFY(pty.Write(last));
      for (const char* reply : {"Gasi3", "Unti1", "Outi1", "Fscl100", "Fsmx200", "Sini1", "Sinv25",
                                "Vlvi1", "Xwrd1234", "Flow24.5"}) {
        pty.WriteFrame(reply);
      }
    });
    instrument.start(10);

    std::ostringstream err;
    QCOMPARE(vevedo::cli::ReadConfiguration(link, vevedo::cli::Awaiting::kConfigurationAndReading,
                                            std::chrono::seconds(20), err),
             vevedo::cli::kExitSuccess);
    QCOMPARE(answers, 2);
    QCOMPARE(link.State().gases, (std::vector<std::string>{"Air", "Argon", "Nitrogen"}));
    QCOMPARE(link.State().GasName(), std::optional<std::string>("Nitrogen"));
    QCOMPARE(link.RejectedFrames(), 1LL);
  }
};

QTEST_GUILESS_MAIN(InstrumentLinkTest)
#include "instrument_link_test.moc"
