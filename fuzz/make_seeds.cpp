// Writes the seed inputs of vevedo_fuzz_receive: realistic reply streams (the configuration
// replies, runs of flow readings, the gas table, noise between frames) cut into pieces the way
// the serial port delivers them. Usage: vevedo_fuzz_seeds DIRECTORY

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fuzz/receive_script.h"
#include "protocol/frame_crc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One frame text per configuration reply; the same list also heads the mixed stream.
const std::vector<std::string> kSyncReplies = {"Vers1.06",    "Idsn0000012345678901",
                                               "Gasm0",       "Gasn0Air",
                                               "Gasn1Argon",  "Gasn2Carbon Dioxide",
                                               "Gasn3Helium", "Gasi1",
                                               "Unti17",      "Outi2",
                                               "Fscl100",     "Fsmx200",
                                               "Sini1",       "Sinv50",
                                               "Vlvi1",       "Type0",
                                               "Xwrd1234",    "?Ffs200",
                                               "Uerr1"};

Bytes Line(const std::vector<std::string>& replies) {
  Bytes line;
  for (const std::string& reply : replies) {
    const Bytes frame = vevedo::protocol::BuildFrame(reply);
    line.insert(line.end(), frame.begin(), frame.end());
  }
  return line;
}

// Draws sizes uniformly between smallest and largest and cuts the last to fit, so the pieces
// always sum to length: with length 10 and draws 7 then 9, the pieces are 7 and 3. A length of
// zero gives no pieces.
std::vector<std::size_t> Pieces(std::size_t length, std::size_t smallest, std::size_t largest,
                                std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> size(smallest, largest);
  std::vector<std::size_t> pieces;
  for (std::size_t left = length; left > 0;) {
    const std::size_t piece = std::min(size(random), left);
    pieces.push_back(piece);
    left -= piece;
  }
  return pieces;
}

// Each piece followed by a transmit tick, and another notification before each piece.
Bytes WithTicksAndOtherEvents(const Bytes& line, const std::vector<std::size_t>& pieces) {
  // The raw line comes first, then two bytes per piece, last piece first: the size's low five bits
  // under 0xE0, which loses nothing for sizes up to 24, and the index modulo 13 under 0xC0.
  Bytes input = line;
  for (std::size_t i = pieces.size(); i-- > 0;) {
    input.push_back(static_cast<std::uint8_t>(0xE0 | (pieces[i] & 0x1F)));
    input.push_back(static_cast<std::uint8_t>(0xC0 | (i % 13)));
  }
  return input;
}

// Returns false when the stream fails, as it does if the directory cannot be opened.
bool Write(const std::string& directory, const std::string& name, const Bytes& input) {
  std::ofstream file(directory + "/" + name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(input.data()),
             static_cast<std::streamsize>(input.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  // A fixed seed makes every run write the same piece layouts.
  std::mt19937 random(1106);
  using vevedo::fuzz::WriteScript;

  std::vector<std::string> flows;
  for (const char* value : {"0.000", "12.5", "99.996", "250", "1234.7", "-2.5", "9.9996", "1e3",
                            "  7", "3,5", "100.00", "0"}) {
    flows.push_back(std::string("Flow") + value);
  }
  std::vector<std::string> mixed = kSyncReplies;
  mixed.insert(mixed.end(), flows.begin(), flows.end());
  std::vector<std::string> gasTable = {"Gasm0"};
  // Ten names for indices 0 to 9, then a second name for 9 and an index of 10, so the table has
  // more entries than there are single digits.
  for (int digit = 0; digit <= 9; ++digit) {
    gasTable.push_back("Gasn" + std::to_string(digit) + "Gas " + std::to_string(digit));
  }
  gasTable.push_back("Gasn9Repeated");
  gasTable.push_back("Gasi10");

  const Bytes sync = Line(kSyncReplies);
  const Bytes flowRun = Line(flows);
  const Bytes mixedLine = Line(mixed);
  const Bytes gasLine = Line(gasTable);
  // Junk bytes and an unsealed "Flow1" fragment, each ended by a carriage return, ahead of sealed
  // flow frames.
  Bytes noisy = {0xFF, 0x00, 'x', 0x0D, 'F', 'l', 'o', 'w', '1', 0x12, 0x34, 0x0D};
  noisy.insert(noisy.end(), flowRun.begin(), flowRun.end());
  // Unusual letter case and values far outside the usual ranges, all in sealed frames.
  Bytes lowerCase = Line({"flow12.5", "GASI3", "Type1", "Vlvi70000", "Unti99", "Gasi1e300"});

  // Frames with placeholder check bytes, sealed when read: values the dispatcher must survive.
  Bytes unchecked;
  for (const char* text : {"Flow1e999", "Gasm", "Gasn0Neon", "Gasn0", "Vlvi70000", "?Ffs-2.5",
                           "Sinv1,5", "Unti0", "Fsmx1e308", "Xwrd", "Type-0"}) {
    // Each text gets "xx" in the check position and a carriage return.
    const std::string frame = std::string(text) + "xx\r";
    unchecked.insert(unchecked.end(), frame.begin(), frame.end());
  }

  // More noise than the link keeps without an end mark, then replies.
  Bytes longNoise(1100);
  for (std::size_t i = 0; i < longNoise.size(); ++i) {
    // Values cycle from 0x20 to 0x79, so no byte is a carriage return.
    longNoise[i] = static_cast<std::uint8_t>(0x20 + i % 90);
  }
  longNoise.insert(longNoise.end(), flowRun.begin(), flowRun.end());

  bool ok = true;
  ok &= Write(directory, "sync_replies", WriteScript(sync, Pieces(sync.size(), 1, 24, random)));
  ok &= Write(directory, "flow_run", WriteScript(flowRun, Pieces(flowRun.size(), 1, 24, random)));
  ok &= Write(directory, "mixed_one_byte",
              WriteScript(mixedLine, Pieces(mixedLine.size(), 1, 1, random)));
  // Pieces of 25 to 31 bytes exceed the 24 that one port read hands the receive fuzzer, so part of
  // each piece waits for a later notification.
  ok &= Write(directory, "mixed_large",
              WriteScript(mixedLine, Pieces(mixedLine.size(), 25, 31, random)));
  ok &= Write(directory, "gas_table", WriteScript(gasLine, Pieces(gasLine.size(), 1, 24, random)));
  ok &=
      Write(directory, "noise_then_flow", WriteScript(noisy, Pieces(noisy.size(), 1, 24, random)));
  ok &= Write(directory, "odd_replies",
              WriteScript(lowerCase, Pieces(lowerCase.size(), 1, 24, random)));
  // Written as the bare stream, without WriteScript framing.
  ok &= Write(directory, "plain_capture", mixedLine);
  ok &= Write(directory, "sync_ticks_events",
              WithTicksAndOtherEvents(sync, Pieces(sync.size(), 1, 24, random)));
  ok &= Write(directory, "long_noise",
              WriteScript(longNoise, Pieces(longNoise.size(), 24, 24, random)));
  ok &= Write(directory, "sealed_odd_values",
              WriteScript(unchecked, Pieces(unchecked.size(), 1, 24, random), true));
  return ok ? 0 : 1;
}
