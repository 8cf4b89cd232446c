#include <cmath>
#include <stdexcept>
#include <string>

#include "link/device_link.h"
#include "link/format_reading.h"
#include "link/frame_crc.h"
#include "link/leading_number.h"

namespace vevedo::link {
namespace {

// Raised by an action that cannot be carried out; it ends the reply's handling silently.
struct ReplyActionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A list position as the instrument reports it: a whole number that fits the record's field.
int ToPosition(double v) {
  const double rounded = std::nearbyint(v);
  if (!std::isfinite(rounded) || rounded < -32768 || rounded > 32767) {
    throw ReplyActionError("position out of range");
  }
  return static_cast<int>(rounded);
}

constexpr int kSlash = 47;
constexpr int kHyphen = 45;
constexpr int kBackslash = 92;

}  // namespace

std::string DeviceLink::Format(double value) const {
  return FormatReading(value, decimalSeparator_);
}

void DeviceLink::DispatchReply() {
  if (replyCrIndex < 7 || static_cast<std::size_t>(replyCrIndex) >= replyFrame.size()) return;
  const auto crIndex = static_cast<std::size_t>(replyCrIndex);
  const unsigned received = replyFrame[crIndex - 2] * 256u + replyFrame[crIndex - 1];
  const std::span<const std::uint8_t> checked(replyFrame.data(), crIndex - 2);
  if (FrameCrc(checked) != received) return;

  const std::string_view text(reinterpret_cast<const char*>(replyFrame.data()), crIndex - 2);
  try {
    ApplyReply(text.substr(0, 4), text.substr(4));
  } catch (const std::exception&) {
    // Whatever the reply had done before the failure stays done; the next reply is handled
    // normally.
  }
}

void DeviceLink::ShowMaxFullScale(double value) {
  const std::string* unit = form_.ListEntry("CBoxUnitNames", record.UnitIndex - 1LL);
  form_.SetText("MaxFSLbl", "Max Full Scale " + Format(value) + " " + (unit ? *unit : ""));
}

void DeviceLink::ApplyReply(std::string_view name, std::string_view value) {
  const double v = LeadingNumber(value);

  if (name == "Flow") {
    record.FlowText = Format(v);
    hooks_.ShowMassFlowScr();
    ++FlowReplyCount;
    if (FlowReplyCount == 3) hooks_.ShowSetpointScr();
    if (FlowReplyCount == 6) hooks_.ShowValveScr();
    if (FlowReplyCount == 9) {
      hooks_.ShowFullScaleScr();
      FlowReplyCount = 0;
    }
    if (FlowReplyCount > 10 || FlowReplyCount < 0) FlowReplyCount = 0;
    if (commCount == kSlash) {
      form_.SetText("RunningLabel", "/");
      commCount = kHyphen;
    } else if (commCount == kHyphen) {
      form_.SetText("RunningLabel", "-");
      commCount = kBackslash;
    } else if (commCount == kBackslash) {
      form_.SetText("RunningLabel", "\\");
      commCount = kSlash;
    } else {
      commCount = kSlash;
    }
  } else if (name == "Fscl") {
    const std::string formatted = Format(v);
    form_.SetText("FullScaleBox", formatted);
    record.FullScaleText = formatted;
    hooks_.ShowFullScaleScr();
  } else if (name == "Fsmx") {
    ShowMaxFullScale(v);
  } else if (name == "Sinv") {
    record.SetpointText = Format(v);
    if (record.SetpointSourceIndex == 1) form_.SetText("SetPBox", record.SetpointText);
    hooks_.ShowSetpointScr();
  } else if (name == "Vlvi") {
    record.valveIndex = ToPosition(v);
    hooks_.CBoxValveNames_Change();
    hooks_.ShowValveScr();
  } else if (name == "Xwrd") {
    record.InstrumentPassword = std::string(value);
    hooks_.ApplyPasswordLock();
  } else if (name == "Vers") {
    form_.SetText("FirmwareLabel", std::string(value));
  } else if (name == "Idsn") {
    form_.SetText("SerialNumberLabel", std::string(value));
  } else if (name == "Gasi") {
    record.GasIndex = ToPosition(v);
    record.InstrumentGasIndex = record.GasIndex;
    hooks_.CBoxGasNames_Change();
    hooks_.ShowSetpointScr();
    hooks_.ShowValveScr();
    hooks_.ShowFullScaleScr();
  } else if (name == "Unti") {
    record.UnitIndex = ToPosition(v);
    const std::string* unit = form_.ListEntry("CBoxUnitNames", record.UnitIndex - 1LL);
    if (unit == nullptr) throw ReplyActionError("unit position outside the list");
    form_.SetText("CBoxUnitNames", *unit);
    hooks_.ShowSetpointScr();
    hooks_.ShowValveScr();
    hooks_.ShowFullScaleScr();
  } else if (name == "Outi") {
    record.OutputIndex = ToPosition(v);
    hooks_.CBoxOutputNames_Change();
  } else if (name == "Sini") {
    record.SetpointSourceIndex = ToPosition(v);
    if (record.SetpointSourceIndex == 1) form_.SetText("SetPBox", record.SetpointText);
    hooks_.CBoxSetpointNames_Change();
  } else if (name == "Gasm") {
    form_.ClearList("CBoxGasNames");
  } else if (name == "Gasn") {
    // Entries are taken only in order, numbered from 0 by their first character.
    const double number = LeadingNumber(value.substr(0, 1));
    if (number == static_cast<double>(form_.Get("CBoxGasNames").list.size())) {
      form_.AddItem("CBoxGasNames", std::string(value.substr(1)));
    }
  } else if (name == "Type") {
    record.IsMeter = v != 0;
    record.RelayoutPending = true;
    hooks_.LayoutMainWindow();
  } else if (name == "Uerr") {
    // Recognised; the instrument refused a command and nothing changes.
  } else if (name == "?Ffs") {
    ShowMaxFullScale(v);
    hooks_.ShowFullScaleScr();
  }
}

}  // namespace vevedo::link
