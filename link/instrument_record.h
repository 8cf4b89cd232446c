#pragma once

#include <string>

namespace vevedo::link {

// The main window's copy of the instrument's state: the last value reported for each field.
// List positions count from 1; 0 means not known yet.
struct InstrumentRecord {
  std::string FlowText;
  std::string FullScaleText;
  std::string SetpointText;
  int GasIndex = 0;
  int InstrumentGasIndex = 0;  // the gas the instrument last reported; the readouts name it
  int UnitIndex = 0;
  int OutputIndex = 0;
  int SetpointSourceIndex = 0;  // 1 is the digital source "Duvoro Module/RS-232"
  int valveIndex = 0;
  std::string InstrumentPassword;
  bool IsMeter = false;
  bool RelayoutPending = false;
};

}  // namespace vevedo::link
