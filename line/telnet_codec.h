#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace vevedo::line::telnet {

// The Telnet bytes this program uses.
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

// WILL, WONT, DO or DONT and the option it is about.
struct Negotiation {
  std::uint8_t verb = 0;
  std::uint8_t option = 0;
  friend bool operator==(const Negotiation&, const Negotiation&) = default;
};

// IAC SB option ... IAC SE, with the doubled 0xFF of its payload made single again.
struct Subnegotiation {
  std::uint8_t option = 0;
  std::vector<std::uint8_t> payload;
  friend bool operator==(const Subnegotiation&, const Subnegotiation&) = default;
};

using Event = std::variant<Negotiation, Subnegotiation>;

// Splits a Telnet byte stream into the data it carries and the commands between them. It keeps
// its place between pieces, so a command cut anywhere by the network reads the same as one that
// arrived whole. IAC IAC is one 0xFF data byte; the other two-byte commands (NOP, GA, ...) carry
// nothing this program needs and are dropped.
class Decoder {
 public:
  // A far end that opens a subnegotiation and never ends it cannot make it grow without bound:
  // past this many bytes its payload is dropped, and the subnegotiation with it.
  static constexpr std::size_t kMaxPayload = 64;

  void Feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& data,
            std::vector<Event>& events);

 private:
  enum class State { kData, kIac, kVerb, kSbOption, kSb, kSbIac };

  void AfterIac(std::uint8_t byte, std::vector<std::uint8_t>& data);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  Subnegotiation sub_;
  bool overflow_ = false;
};

// Appends data for the Telnet stream: every 0xFF doubled.
void AppendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data);
// Appends IAC verb option.
void AppendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option);
// Appends IAC SB option payload IAC SE, the payload escaped.
void AppendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          std::span<const std::uint8_t> payload);

}  // namespace vevedo::line::telnet
