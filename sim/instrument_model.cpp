#include "sim/instrument_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "protocol/choice_names.h"
#include "protocol/command_set.h"
#include "protocol/format_reading.h"
#include "protocol/frame_crc.h"
#include "protocol/leading_number.h"

namespace vevedo::sim {

namespace {

constexpr std::array<std::string_view, 8> kGasNames = {
    "Nitrogen", "Helium", "Hydrogen", "Oxygen", "Argon", "Air", "Carbon Dioxide", "Methane"};

// A command frame is a few tens of bytes; a longer run without 0x0D is noise, not a command.
constexpr std::size_t kLongestCommand = 256;

// A meter's flow wanders slowly and within bounds around this value.
constexpr double kMeterFlow = 40.0;
constexpr double kMeterDriftDeviation = 1.0;
constexpr double kMeterDriftLimit = 3.0;
constexpr double kMeterDriftSeconds = 5.0;
// Sensor noise, as a fraction of full scale, at most twice this either way.
constexpr double kNoiseFraction = 0.0005;

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Plain decimal text as the program sends it: an optional sign, digits, at most one ".",
// at least one digit, nothing else.
bool IsDecimal(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return !(whole.empty() && fraction.empty()) && digitsOnly(whole) && digitsOnly(fraction);
}

double Hundredths(double x) { return std::round(x * 100.0) / 100.0; }

}  // namespace

InstrumentModel::InstrumentModel(const SimOptions& options)
    : kind_(options.kind),
      serialNumber_(options.serialNumber),
      password_(options.password),
      faults_(options.faults),
      setpointLimit_(options.setpointLimit),
      noise_(options.seed),
      faultDice_(options.seed ^ 0x9E3779B97F4A7C15ULL) {
  SetFlowRate(options.flowRateHz);
}

std::span<const std::string_view> InstrumentModel::GasNames() { return kGasNames; }

double InstrumentModel::SetFlowRate(double hz) {
  flowRateHz_ = std::isnan(hz) ? kMinFlowRateHz : std::clamp(hz, kMinFlowRateHz, kMaxFlowRateHz);
  flowBase_ = now_;
  flowCount_ = 0;
  return flowRateHz_;
}

double InstrumentModel::NextFlowTime() const {
  // Counted from a base rather than summed, so that ten ticks of 0.1 s end exactly on 1.0.
  return flowBase_ + static_cast<double>(flowCount_ + 1) / flowRateHz_;
}

double InstrumentModel::NextEventTime() const {
  if (hungUp_) return std::numeric_limits<double>::infinity();
  const double flow = NextFlowTime();
  const double hangup = faults_.hangupAfterSeconds;
  return hangup > 0.0 ? std::min(flow, std::max(hangup, now_)) : flow;
}

void InstrumentModel::Receive(std::span<const std::uint8_t> bytes) {
  if (hungUp_) return;
  for (std::uint8_t byte : bytes) {
    if (byte != protocol::kEndOfFrame) {
      if (received_.size() >= kLongestCommand) received_.clear();
      received_.push_back(byte);
      continue;
    }
    received_.push_back(byte);
    if (protocol::FrameCheckHolds(received_)) {
      const std::string_view text(reinterpret_cast<const char*>(received_.data()),
                                  received_.size() - 3);
      if (onCommand) onCommand(text);
      HandleCommand(text);
    }
    received_.clear();
  }
}

std::vector<std::uint8_t> InstrumentModel::AdvanceTo(double seconds) {
  if (hungUp_) return {};
  double until = std::isnan(seconds) ? now_ : std::max(seconds, now_);
  const double hangup = faults_.hangupAfterSeconds;
  const bool hangsUp = hangup > 0.0 && hangup <= until;
  if (hangsUp) until = std::max(hangup, now_);

  for (double next = NextFlowTime(); next <= until; next = NextFlowTime()) {
    StepPhysicsTo(next);
    now_ = next;
    EmitNumber("Flow", FlowReading());
    ++flowCount_;
  }
  StepPhysicsTo(until);
  now_ = until;
  hungUp_ = hangsUp;

  std::vector<std::uint8_t> bytes;
  bytes.swap(output_);
  return bytes;
}

void InstrumentModel::StepPhysicsTo(double seconds) {
  const double dt = seconds - physicsTime_;
  if (dt <= 0.0) return;
  physicsTime_ = seconds;
  double target = setpoint_;
  if (valveIndex_ == kValveClosed) target = 0.0;
  if (valveIndex_ == protocol::kPurgeValveCode) target = fullScale_;
  // The exact solution of the first-order lag, so the result does not depend on the step size.
  trueFlow_ += (target - trueFlow_) * (1.0 - std::exp(-dt / kLagSeconds));
}

double InstrumentModel::FlowReading() {
  double flow = trueFlow_;
  if (kind_ == InstrumentKind::kMeter) {
    const double decay = std::exp(-1.0 / (flowRateHz_ * kMeterDriftSeconds));
    meterDrift_ = meterDrift_ * decay +
                  kMeterDriftDeviation * std::sqrt(1.0 - decay * decay) * noise_.Normal();
    meterDrift_ = std::clamp(meterDrift_, -kMeterDriftLimit, kMeterDriftLimit);
    flow = kMeterFlow + meterDrift_;
  }
  double noise = 0.0;
  for (int i = 0; i < 4; ++i) noise += noise_.Uniform();
  flow += offset_ + (noise - 2.0) * kNoiseFraction * fullScale_;
  // The instrument shows no flow below zero.
  return std::max(flow, 0.0);
}

void InstrumentModel::HandleCommand(std::string_view text) {
  if (text == "?Sync") {
    SendConfiguration();
    return;
  }
  if (text.size() < 4) return;
  const std::string_view name = text.substr(0, 4);
  const std::string_view value = text.substr(4);
  if (name == "Gasi") {
    SetPosition(name, value, static_cast<int>(kGasNames.size()), gasIndex_);
  } else if (name == "Unti") {
    SetPosition(name, value, kUnitCount, unitIndex_);
  } else if (name == "Outi") {
    SetPosition(name, value, kOutputCount, outputIndex_);
  } else if (name == "Sini") {
    SetPosition(name, value, kSetpointSourceCount, setpointSourceIndex_);
  } else if (name == "Vlvi") {
    SetPosition(name, value, kValveModeCount, valveIndex_);
  } else if (name == "Fscl") {
    SetFullScale(value);
  } else if (name == "Sinv") {
    SetSetpoint(value);
  } else if (name == "Xwrd") {
    SetPassword(value);
  } else if (name == "Zero") {
    Zero();
  }
}

void InstrumentModel::SendConfiguration() {
  Emit("Idsn", serialNumber_);
  Emit("Vers", kFirmwareVersion);
  Emit("Type", kind_ == InstrumentKind::kMeter ? "1" : "0");
  Emit("Gasm", "0");
  for (std::size_t i = 0; i < kGasNames.size(); ++i) {
    // Appended rather than joined with +: GCC 12 at -O3 misreads the inlined joining of two
    // temporaries as an overlapping copy (-Wrestrict).
    std::string entry = std::to_string(i);
    entry += kGasNames[i];
    Emit("Gasn", entry);
  }
  Emit("Gasi", std::to_string(gasIndex_));
  Emit("Unti", std::to_string(unitIndex_));
  Emit("Outi", std::to_string(outputIndex_));
  EmitNumber("Fscl", fullScale_);
  EmitNumber("Fsmx", kMaxFullScale);
  Emit("Sini", std::to_string(setpointSourceIndex_));
  EmitNumber("Sinv", setpoint_);
  Emit("Vlvi", std::to_string(valveIndex_));
  Emit("Xwrd", password_);
}

void InstrumentModel::SetPosition(std::string_view name, std::string_view value, int count,
                                  int& field) {
  // Three digits are more than any list holds and keep the number far from overflow.
  if (!IsDigits(value) || value.size() > 3) return EmitRefusal();
  const int position = std::stoi(std::string(value));
  if (position < 1 || position > count) return EmitRefusal();
  field = position;
  Emit(name, std::to_string(field));
}

void InstrumentModel::SetFullScale(std::string_view value) {
  if (!IsDecimal(value)) return EmitRefusal();
  const double fullScale = Hundredths(std::min(protocol::LeadingNumber(value), kMaxFullScale));
  if (!(fullScale > 0.0)) return EmitRefusal();
  fullScale_ = fullScale;
  EmitNumber("Fscl", fullScale_);
  // The set point never exceeds the range; say so when the new range cut it down.
  if (setpoint_ > fullScale_) {
    setpoint_ = fullScale_;
    EmitNumber("Sinv", setpoint_);
  }
}

void InstrumentModel::SetSetpoint(std::string_view value) {
  if (!IsDecimal(value)) return EmitRefusal();
  if (setpointLimit_ > 0.0 && protocol::LeadingNumber(value) > setpointLimit_) {
    return EmitRefusal();
  }
  setpoint_ = Hundredths(std::clamp(protocol::LeadingNumber(value), 0.0, fullScale_));
  EmitNumber("Sinv", setpoint_);
}

void InstrumentModel::SetPassword(std::string_view value) {
  if (!IsDigits(value) || value.size() < 4 || value.size() > 16) return EmitRefusal();
  password_ = std::string(value);
  Emit("Xwrd", password_);
}

void InstrumentModel::Zero() {
  offset_ = 0.0;
  Emit("Zero", "1");
}

void InstrumentModel::EmitNumber(std::string_view name, double value) {
  Emit(name, protocol::FormatFixed(value, 1, 2, '.'));
}

void InstrumentModel::EmitRefusal() { Emit("Uerr", protocol::kRefusalValue); }

void InstrumentModel::Emit(std::string_view name, std::string_view value) {
  std::string text(name);
  text += value;
  std::vector<std::uint8_t> frame = protocol::BuildFrame(text);
  if (faultDice_.Chance(faults_.dropFraction)) return;
  if (faultDice_.Chance(faults_.garbageFraction)) AppendGarbage();
  if (faultDice_.Chance(faults_.corruptFraction)) Corrupt(frame);
  output_.insert(output_.end(), frame.begin(), frame.end());
}

void InstrumentModel::AppendGarbage() {
  // Line noise ended by 0x0D: it makes one junk frame of its own and leaves the next real frame
  // whole, as noise on an idle line does.
  std::vector<std::uint8_t> junk(static_cast<std::size_t>(faultDice_.Between(1, 12)));
  for (std::uint8_t& byte : junk) {
    byte = static_cast<std::uint8_t>(faultDice_.Between(1, 255));
    if (byte == protocol::kEndOfFrame) byte = '*';
  }
  junk.push_back(protocol::kEndOfFrame);
  if (protocol::FrameCheckHolds(junk)) {
    // Vanishingly rare, but noise must never pass for a reply.
    std::uint8_t& low = junk[junk.size() - 2];
    low = low == 0x01 ? 0x02 : 0x01;
  }
  output_.insert(output_.end(), junk.begin(), junk.end());
}

void InstrumentModel::Corrupt(std::vector<std::uint8_t>& frame) {
  // One byte changed, never the end mark and never into an end mark, so the frame still ends
  // where it did and fails its check instead of splitting in two.
  const int last = static_cast<int>(frame.size()) - 2;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto at = static_cast<std::size_t>(faultDice_.Between(0, last));
    const auto flipped = static_cast<std::uint8_t>(frame[at] ^ faultDice_.Between(1, 255));
    if (flipped == protocol::kEndOfFrame) continue;
    const std::uint8_t original = frame[at];
    frame[at] = flipped;
    // The check's byte adjustment can make two texts share a check value; try another byte.
    if (!protocol::FrameCheckHolds(frame)) return;
    frame[at] = original;
  }
  std::uint8_t& low = frame[frame.size() - 2];
  low = low == 0x01 ? 0x02 : 0x01;
}

}  // namespace vevedo::sim
