/*
 * Drives the near end of a Telnet session that sets a device server's serial port. Start offers
 * binary mode both ways and the COM-PORT-OPTION. Feed hands incoming bytes to the decoder and
 * sorts its events: Negotiated answers option talk and sends the four settings plus no flow
 * control once the far end says DO for the option, and Answered checks each setting the far end
 * echoes against the wanted ones. Progress starts at negotiating and moves once: to ready when
 * four distinct settings are confirmed, or to refused at the first mismatch, malformed answer or
 * DONT for the option.
 */
#include "line/com_port_client.h"

namespace vevedo::line {
namespace {

using namespace telnet;

// The option's codes for the settings.
constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kParityOdd = 2;
constexpr std::uint8_t kParityEven = 3;
constexpr std::uint8_t kNoFlowControl = 1;

// Maps the wanted parity to the option's code. kNone, and any value outside the three cases, gives
// 1.
std::uint8_t ParityCode(LineSettings::Parity parity) {
  switch (parity) {
    case LineSettings::Parity::kOdd:
      return kParityOdd;
    case LineSettings::Parity::kEven:
      return kParityEven;
    case LineSettings::Parity::kNone:
      break;
  }
  return kParityNone;
}

// Names a parity code for refusal texts. Codes 4 and 5 are covered because the far port may answer
// with mark or space even though the near end only asks for 1 to 3. Any other code is shown as its
// number.
std::string ParityName(std::uint8_t code) {
  switch (code) {
    case 1:
      return "no parity";
    case 2:
      return "odd parity";
    case 3:
      return "even parity";
    case 4:
      return "mark parity";
    case 5:
      return "space parity";
    default:
      return "parity code " + std::to_string(code);
  }
}

// Stop size codes as the option numbers them, where 3 means 1.5 stop bits: a far answer of 3
// against a wanted 2 reads "the far port answers 1.5 stop bits, not 2 stop bits".
std::string StopName(std::uint8_t code) {
  switch (code) {
    case 1:
      return "1 stop bit";
    case 2:
      return "2 stop bits";
    case 3:
      return "1.5 stop bits";
    default:
      return "stop size code " + std::to_string(code);
  }
}

}  // namespace

std::vector<std::uint8_t> ComPortClient::Start() {
  std::vector<std::uint8_t> out;
  // Binary both ways: otherwise a Telnet end may treat the frames' 0x0D as a line end.
  AppendNegotiation(out, kWill, kOptionBinary);
  AppendNegotiation(out, kDo, kOptionBinary);
  AppendNegotiation(out, kWill, kOptionComPort);
  return out;
}

std::vector<std::uint8_t> ComPortClient::Outgoing(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  // The reservation is only a first guess; the vector grows if escaping adds more than two bytes.
  out.reserve(data.size() + 2);
  AppendEscaped(out, data);
  return out;
}

std::vector<std::uint8_t> ComPortClient::Feed(std::span<const std::uint8_t> input,
                                              std::vector<std::uint8_t>& data) {
  std::vector<Event> events;
  decoder_.Feed(input, data, events);
  std::vector<std::uint8_t> reply;
  for (const Event& event : events) {
    // Negotiations may add replies. Subnegotiations count only when they are for the
    // COM-PORT-OPTION and carry at least the setting byte, which Answered reads without checking.
    if (const auto* negotiation = std::get_if<Negotiation>(&event)) {
      Negotiated(*negotiation, reply);
    } else if (const auto& sub = std::get<Subnegotiation>(event);
               sub.option == kOptionComPort && !sub.payload.empty()) {
      Answered(sub.payload);
    }
  }
  return reply;
}

void ComPortClient::Negotiated(const Negotiation& negotiation, std::vector<std::uint8_t>& reply) {
  const std::uint8_t option = negotiation.option;
  // A request is answered once: answering the answer to an answer is how Telnet avoids loops.
  const bool first = repliedTo_.insert({negotiation.verb, option}).second;
  switch (negotiation.verb) {
    case kDo:
      if (option == kOptionComPort) {
        // The settings go out once per client, however often the far end repeats DO.
        if (settingsSent_) return;
        settingsSent_ = true;
        // The baud rate goes most significant byte first: 9600 is 0x00002580, sent as 0, 0, 0x25,
        // 0x80.
        const std::uint8_t baud[] = {kSetBaudRate, static_cast<std::uint8_t>(wanted_.baud >> 24),
                                     static_cast<std::uint8_t>(wanted_.baud >> 16),
                                     static_cast<std::uint8_t>(wanted_.baud >> 8),
                                     static_cast<std::uint8_t>(wanted_.baud)};
        AppendSubnegotiation(reply, kOptionComPort, baud);
        const std::uint8_t size[] = {kSetDataSize, static_cast<std::uint8_t>(wanted_.dataBits)};
        AppendSubnegotiation(reply, kOptionComPort, size);
        const std::uint8_t parity[] = {kSetParity, ParityCode(wanted_.parity)};
        AppendSubnegotiation(reply, kOptionComPort, parity);
        const std::uint8_t stop[] = {kSetStopSize, static_cast<std::uint8_t>(wanted_.stopBits)};
        AppendSubnegotiation(reply, kOptionComPort, stop);
        // The instrument drives no handshake lines: a far port waiting for them would never send.
        const std::uint8_t control[] = {kSetControl, kNoFlowControl};
        AppendSubnegotiation(reply, kOptionComPort, control);
      } else if (option != kOptionBinary && first) {
        AppendNegotiation(reply, kWont, option);
      }
      return;
    case kDont:
      if (option == kOptionComPort) {
        // Refuse only acts while still negotiating, so a DONT that comes after the settings are
        // confirmed leaves the client ready.
        Refuse("the far end does not take line settings (it refuses the COM-PORT-OPTION)");
      }
      return;
    case kWill:
      if (option != kOptionBinary && first) {
        // Suppress-go-ahead is accepted. Binary was already requested with DO in Start. Every
        // other option the far end offers is declined once.
        AppendNegotiation(reply, option == kOptionSuppressGoAhead ? kDo : kDont, option);
      }
      return;
    default:
      return;  // WONT: nothing the instrument's bytes need
  }
}

void ComPortClient::Answered(const std::vector<std::uint8_t>& payload) {
  // Answers arrive as the setting's code plus 100, so 101 is the baud rate. Codes of 100 or less
  // are ignored, and so is everything once the client is ready or refused.
  if (progress_ != Progress::kNegotiating || payload[0] <= kServerOffset) return;
  const std::uint8_t setting = static_cast<std::uint8_t>(payload[0] - kServerOffset);
  const std::size_t length = payload.size() - 1;
  switch (setting) {
    case kSetBaudRate: {
      if (length != 4) return Refuse("the far port answers the baud rate malformed");
      // Rebuilt big-endian, the reverse of the request: bytes 0, 0, 0x25, 0x80 give 9600.
      const long baud = (long{payload[1]} << 24) | (long{payload[2]} << 16) |
                        (long{payload[3]} << 8) | long{payload[4]};
      if (baud != wanted_.baud) {
        return Refuse("the far port answers " + std::to_string(baud) + " baud, not " +
                      std::to_string(wanted_.baud));
      }
      break;
    }
    case kSetDataSize:
      if (length != 1) return Refuse("the far port answers the data size malformed");
      if (payload[1] != wanted_.dataBits) {
        return Refuse("the far port answers " + std::to_string(payload[1]) + " data bits, not " +
                      std::to_string(wanted_.dataBits));
      }
      break;
    case kSetParity:
      if (length != 1) return Refuse("the far port answers the parity malformed");
      if (payload[1] != ParityCode(wanted_.parity)) {
        return Refuse("the far port answers " + ParityName(payload[1]) + ", not " +
                      ParityName(ParityCode(wanted_.parity)));
      }
      break;
    case kSetStopSize:
      if (length != 1) return Refuse("the far port answers the stop size malformed");
      if (payload[1] != wanted_.stopBits) {
        return Refuse("the far port answers " + StopName(payload[1]) + ", not " +
                      StopName(static_cast<std::uint8_t>(wanted_.stopBits)));
      }
      break;
    default:
      return;  // flow control, line and modem state: not what the instrument's line depends on
  }
  // Control (5) and other codes returned in the default case, so only the four checked settings
  // reach here. The set ignores a repeated answer, so a size of 4 means each of baud, data size,
  // parity and stop size was confirmed.
  answered_.insert(setting);
  if (answered_.size() == 4) progress_ = Progress::kReady;
}

void ComPortClient::Refuse(std::string why) {
  // Only the first refusal is kept, and a client already ready is never turned to refused.
  if (progress_ != Progress::kNegotiating) return;
  progress_ = Progress::kRefused;
  refusal_ = std::move(why);
}

}  // namespace vevedo::line
