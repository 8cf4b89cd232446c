/*
 * Tests the client side of a COM-PORT-OPTION Telnet line by feeding it far-end bytes and checking
 * the bytes it answers with, the plain data it passes out, its progress and its refusal text.
 * Start offers the options. Once the far end sends DO for the option, Feed sends the requested
 * settings. Each answer is then compared with what was asked: the client becomes ready when baud,
 * data size, parity and stop size have all matched, and refused with a reason at the first
 * mismatch. A ready line stays ready.
 */
#include "line/com_port_client.h"

#include <gtest/gtest.h>

namespace vevedo::line {
namespace {

using namespace telnet;
using Bytes = std::vector<std::uint8_t>;
using Progress = ComPortClient::Progress;

constexpr LineSettings k9600N81{9600, LineSettings::Parity::kNone, 8, 1};

// Wraps a command code and its value in a COM-PORT subnegotiation. The far-end rows use the
// request codes plus 100, as RFC 2217 replies do. The baud value is four bytes, most significant
// first, so 0x00002580 is 9600 and 0x00004B00 is 19200.
Bytes Answer(std::uint8_t code, Bytes value) {
  Bytes payload{code};
  payload.insert(payload.end(), value.begin(), value.end());
  Bytes out;
  AppendSubnegotiation(out, kOptionComPort, payload);
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Bytes kAgree{kIac, kDo, kOptionComPort};
const Bytes kBaud9600 = Answer(101, {0, 0, 0x25, 0x80});
const Bytes kEightBits = Answer(102, {8});
const Bytes kNoParity = Answer(103, {1});
const Bytes kOneStop = Answer(104, {1});

// One far-end script: the bytes fed in at once after Start, the progress expected afterwards, and
// the refusal text, which is empty unless the client refuses.
struct FarEndCase {
  std::string name;
  Bytes farEnd;
  Progress progress;
  std::string refusal;
};

void PrintTo(const FarEndCase& c, std::ostream* out) { *out << c.name; }

class ComPortClientTest : public ::testing::TestWithParam<FarEndCase> {};

TEST_P(ComPortClientTest, ChecksEveryAnsweredSetting) {
  ComPortClient client(k9600N81);
  client.Start();
  Bytes data;
  client.Feed(GetParam().farEnd, data);
  EXPECT_EQ(client.State(), GetParam().progress);
  EXPECT_EQ(client.Refusal(), GetParam().refusal);
}

// In OtherStopSize a matching stop size was already seen before the mismatch, and it still
// refuses. A two-byte baud value is refused as malformed rather than read. Bytes that are only
// data leave the client negotiating.
INSTANTIATE_TEST_SUITE_P(
    FarEnds, ComPortClientTest,
    ::testing::Values(
        FarEndCase{"AllAnsweredAsSet", Join({kAgree, kBaud9600, kEightBits, kNoParity, kOneStop}),
                   Progress::kReady, ""},
        FarEndCase{"AnyOrderAndFlowControlAndStateNotices",
                   Join({kAgree, Answer(107, {0x30}), kOneStop, Answer(105, {1}), kNoParity,
                         kEightBits, Answer(106, {0x60}), kBaud9600}),
                   Progress::kReady, ""},
        FarEndCase{"NotYetAllAnswered", Join({kAgree, kBaud9600, kEightBits, kNoParity}),
                   Progress::kNegotiating, ""},
        FarEndCase{"OtherBaud", Join({kAgree, Answer(101, {0, 0, 0x4B, 0x00}), kEightBits}),
                   Progress::kRefused, "the far port answers 19200 baud, not 9600"},
        FarEndCase{"OtherDataSize", Join({kAgree, kBaud9600, Answer(102, {7})}), Progress::kRefused,
                   "the far port answers 7 data bits, not 8"},
        FarEndCase{"OtherParity", Join({kAgree, kBaud9600, kEightBits, Answer(103, {3})}),
                   Progress::kRefused, "the far port answers even parity, not no parity"},
        FarEndCase{"OtherStopSize", Join({kAgree, kOneStop, Answer(104, {2})}), Progress::kRefused,
                   "the far port answers 2 stop bits, not 1 stop bit"},
        FarEndCase{"MalformedBaud", Join({kAgree, Answer(101, {0x25, 0x80})}), Progress::kRefused,
                   "the far port answers the baud rate malformed"},
        FarEndCase{"NoComPortOption", Bytes{kIac, kDont, kOptionComPort}, Progress::kRefused,
                   "the far end does not take line settings (it refuses the COM-PORT-OPTION)"},
        FarEndCase{"RawBytesOnly", Bytes{'F', 'l', 'o', 'w', 0x0D}, Progress::kNegotiating, ""}));

// Start's bytes are WILL and DO for option 0, so data goes binary both ways, then WILL for option
// 44, the COM-PORT-OPTION.
TEST(ComPortClient, OffersBinaryBothWaysAndTheOption) {
  ComPortClient client(k9600N81);
  EXPECT_EQ(client.Start(), (Bytes{kIac, kWill, 0, kIac, kDo, 0, kIac, kWill, 44}));
}

TEST(ComPortClient, SetsTheLineOnceTheFarEndAgrees) {
  ComPortClient client(k9600N81);
  client.Start();
  Bytes data;
  const Bytes sent = client.Feed(kAgree, data);
  EXPECT_EQ(sent, Join({Answer(1, {0, 0, 0x25, 0x80}), Answer(2, {8}), Answer(3, {1}),
                        Answer(4, {1}), Answer(5, {1})}));
  // Agreeing again is not a new request.
  EXPECT_TRUE(client.Feed(kAgree, data).empty());
}

TEST(ComPortClient, AnswersOtherOptionsOnceAndNeverLoops) {
  ComPortClient client(k9600N81);
  client.Start();
  Bytes data;
  const Bytes offers{
      kIac,  kWill,         1,    kIac, kWill,        kOptionSuppressGoAhead, kIac, kDo, 24, kIac,
      kWill, kOptionBinary, kIac, kDo,  kOptionBinary};
  // Echo (1) is declined, suppress-go-ahead is accepted and terminal type (24) is refused. The
  // binary offers get no reply, matching what Start already offered.
  EXPECT_EQ(client.Feed(offers, data),
            (Bytes{kIac, kDont, 1, kIac, kDo, kOptionSuppressGoAhead, kIac, kWont, 24}));
  EXPECT_TRUE(client.Feed(offers, data).empty());
  EXPECT_TRUE(data.empty());
}

TEST(ComPortClient, InstrumentBytesPassUnchangedBothWays) {
  ComPortClient client(k9600N81);
  client.Start();
  Bytes data;
  client.Feed(Join({kAgree, kBaud9600, kEightBits, kNoParity, kOneStop}), data);
  ASSERT_EQ(client.State(), Progress::kReady);
  const Bytes frame{'F', 'l', 'o', 'w', 0xFF, '1', 0xFF, 0x0D};
  // Outgoing doubles each 0xFF so no data byte is read as IAC. Feeding the escaped bytes back
  // undoes this and leaves the frame unchanged in data.
  EXPECT_EQ(ComPortClient::Outgoing(frame),
            (Bytes{'F', 'l', 'o', 'w', 0xFF, 0xFF, '1', 0xFF, 0xFF, 0x0D}));
  client.Feed(ComPortClient::Outgoing(frame), data);
  EXPECT_EQ(data, frame);
}

TEST(ComPortClient, ALateWrongAnswerDoesNotUndoAnOpenLine) {
  ComPortClient client(k9600N81);
  client.Start();
  Bytes data;
  client.Feed(Join({kAgree, kBaud9600, kEightBits, kNoParity, kOneStop}), data);
  client.Feed(Join({Answer(101, {0, 0, 0x4B, 0x00}), Bytes{kIac, kDont, kOptionComPort}}), data);
  EXPECT_EQ(client.State(), Progress::kReady);
}

}  // namespace
}  // namespace vevedo::line
