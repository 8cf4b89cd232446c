#pragma once

#include <cstdint>
#include <string>

namespace vevedo::sim {

enum class InstrumentKind { kMeter, kController };

// Line faults the simulated instrument can inflict on its own replies, to exercise the program's
// receive path. Fractions are probabilities per reply frame, from 0 to 1.
struct FaultOptions {
  double corruptFraction = 0.0;     // one byte flipped; the frame then fails its check
  double dropFraction = 0.0;        // the frame is never sent
  double garbageFraction = 0.0;     // a burst of line noise, ended by 0x0D, before the frame
  bool chunk = false;               // the runner writes in random pieces of 1 to 24 bytes
  double hangupAfterSeconds = 0.0;  // 0: never; otherwise the instrument goes silent for good
};

struct SimOptions {
  InstrumentKind kind = InstrumentKind::kController;
  int portNumber = 1;
  double flowRateHz = 10.0;
  std::string password = "1234";
  std::string serialNumber = "SIM0000012345678";
  std::uint64_t seed = 1;
  // Set points above this are refused ("Uerr"), as by a controller whose set point is limited
  // below its range; 0: no limit but the full scale.
  double setpointLimit = 0.0;
  FaultOptions faults;
};

}  // namespace vevedo::sim
