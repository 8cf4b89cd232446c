#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_options.h"
#include "sim/sim_random.h"

namespace vevedo::sim {

// The instrument at the far end of the line, as plain bytes in and bytes out on a clock that the
// caller moves. Command frames are answered at once; "Flow" replies go out on their own at the
// flow rate. Nothing here blocks or reads a real clock, so a test can run hours of instrument
// time in microseconds and get the same bytes for the same seed.
class InstrumentModel {
 public:
  // A "Flow" frame is about 12 bytes, 125 ms of line per ten of them at 9600 baud; above 60 a
  // second the line would have no room left for the answers to commands.
  static constexpr double kMinFlowRateHz = 0.1;
  static constexpr double kMaxFlowRateHz = 60.0;

  static constexpr int kUnitCount = 30;
  static constexpr int kOutputCount = 3;
  static constexpr int kSetpointSourceCount = 5;
  static constexpr int kValveModeCount = 3;
  static constexpr int kValveAuto = 1;
  static constexpr int kValveClosed = 2;

  static constexpr double kDefaultFullScale = 100.0;
  static constexpr double kMaxFullScale = 200.0;
  static constexpr double kDefaultSetpoint = 25.0;
  // The zero offset a fresh instrument shows until it is zeroed.
  static constexpr double kInitialOffset = 0.5;
  static constexpr double kLagSeconds = 0.5;
  static constexpr std::string_view kFirmwareVersion = "02.31";

  explicit InstrumentModel(const SimOptions& options);

  // The instrument's own gas table, in the order of its list positions (from 1).
  static std::span<const std::string_view> GasNames();

  // Command bytes from the line, in pieces of any size, taken at the present clock time; the
  // answers wait for the next AdvanceTo.
  void Receive(std::span<const std::uint8_t> bytes);

  // Moves the clock forward to `seconds` (never back) and returns every reply byte the
  // instrument has put on the line up to then.
  std::vector<std::uint8_t> AdvanceTo(double seconds);

  double Now() const { return now_; }
  // When the instrument next does something of its own accord ("Flow" or hanging up); infinity
  // once it has hung up.
  double NextEventTime() const;
  bool HungUp() const { return hungUp_; }

  // Takes effect from the present time; returns the rate now used, clamped to the line's room.
  double SetFlowRate(double hz);
  double FlowRate() const { return flowRateHz_; }

  // Told of every command frame that passes its check, as its text, before it is acted on (so a
  // test can see what the program sent, and when).
  std::function<void(std::string_view text)> onCommand;

 private:
  void HandleCommand(std::string_view text);
  void SendConfiguration();
  void SetPosition(std::string_view name, std::string_view value, int count, int& field);
  void SetFullScale(std::string_view value);
  void SetSetpoint(std::string_view value);
  void SetPassword(std::string_view value);
  void Zero();

  double NextFlowTime() const;
  void StepPhysicsTo(double seconds);
  double FlowReading();

  void Emit(std::string_view name, std::string_view value);
  void EmitNumber(std::string_view name, double value);
  void EmitRefusal();
  void AppendGarbage();
  void Corrupt(std::vector<std::uint8_t>& frame);

  InstrumentKind kind_;
  std::string serialNumber_;
  std::string password_;
  FaultOptions faults_;
  double setpointLimit_;

  int gasIndex_ = 1;
  int unitIndex_ = 1;
  int outputIndex_ = 1;
  int setpointSourceIndex_ = 1;
  int valveIndex_ = kValveAuto;
  double fullScale_ = kDefaultFullScale;
  double setpoint_ = kDefaultSetpoint;

  double trueFlow_ = kDefaultSetpoint;
  double offset_ = kInitialOffset;
  double meterDrift_ = 0.0;

  double now_ = 0.0;
  double physicsTime_ = 0.0;
  double flowRateHz_ = 10.0;
  double flowBase_ = 0.0;
  std::uint64_t flowCount_ = 0;
  bool hungUp_ = false;

  // Separate streams, so that switching a fault on does not change the flow readings.
  SimRandom noise_;
  SimRandom faultDice_;

  std::vector<std::uint8_t> received_;
  std::vector<std::uint8_t> output_;
};

}  // namespace vevedo::sim
