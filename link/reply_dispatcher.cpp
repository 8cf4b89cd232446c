#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "form/control_names.h"
#include "link/device_link.h"
#include "protocol/choice_names.h"
#include "protocol/command_set.h"
#include "protocol/format_reading.h"
#include "protocol/leading_number.h"

namespace vevedo::link {
namespace {

using protocol::Command;

// Raised by an action that the instrument's reply makes impossible (a list position outside its
// list, a number that cannot be shown); it ends the reply's handling silently. Nothing else is
// caught here: any other exception is our own mistake.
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
  if (!std::isfinite(value)) throw ReplyActionError("number cannot be shown");
  return protocol::FormatReading(value, decimalSeparator_);
}

void DeviceLink::DispatchReply() {
  if (replyCrIndex < 7 || static_cast<std::size_t>(replyCrIndex) >= replyFrame.size()) return;
  const auto frame = std::span<const std::uint8_t>(replyFrame).first(replyCrIndex + 1U);
  const std::optional<protocol::Reply> reply = protocol::ParseReply(frame);
  if (!reply || !reply->checkValid) return;
  try {
    ApplyReply(*reply);
  } catch (const ReplyActionError&) {
    // Whatever the reply had done before the failure stays done; the next reply is handled
    // normally.
  } catch (const std::exception& error) {
#ifndef NDEBUG
    // A broken invariant or an unknown control is a fault in this program, not in the line:
    // stop where it happened so that the tests see it.
    std::fprintf(stderr, "DispatchReply: %s\n", error.what());
    std::abort();
#else
    // An operator's program keeps running; the reply is dropped like one the line damaged.
    (void)error;
#endif
  }
  if (onReply) onReply(*reply);
}

void DeviceLink::ShowMaxFullScale(double value) {
  const std::string* unit = form_.ListEntry(form::names::CBoxUnitNames, record.UnitIndex - 1LL);
  form_.SetText(form::names::MaxFSLbl,
                "Max Full Scale " + Format(value) + " " + (unit ? *unit : ""));
}

void DeviceLink::ApplyReply(const protocol::Reply& reply) {
  const std::optional<Command> command = protocol::FindReply(reply.name);
  if (!command) return;
  const double v = reply.number;
  const std::string_view value = reply.value;

  switch (*command) {
    case Command::Flow:
      ApplyFlow(v);
      break;
    case Command::Fscl: {
      std::string formatted = Format(v);
      form_.SetText(form::names::FullScaleBox, formatted);
      record.FullScaleText = std::move(formatted);
      hooks_.ShowFullScaleScr();
      break;
    }
    case Command::Fsmx:
      ShowMaxFullScale(v);
      break;
    case Command::Sinv:
      record.SetpointText = Format(v);
      if (record.SetpointSourceIndex == protocol::kDigitalSetpointSourceCode)
        form_.SetText(form::names::SetPBox, record.SetpointText);
      hooks_.ShowSetpointScr();
      break;
    case Command::Vlvi:
      record.valveIndex = ToPosition(v);
      hooks_.CBoxValveNames_Change();
      hooks_.ShowValveScr();
      break;
    case Command::Xwrd:
      record.InstrumentPassword = std::string(value);
      hooks_.ApplyPasswordLock();
      break;
    case Command::Vers:
      form_.SetText(form::names::FirmwareLabel, std::string(value));
      break;
    case Command::Idsn:
      form_.SetText(form::names::SerialNumberLabel, std::string(value));
      break;
    case Command::Gasi:
      record.GasIndex = ToPosition(v);
      record.InstrumentGasIndex = record.GasIndex;
      hooks_.CBoxGasNames_Change();
      ShowSetpointValveFullScale();
      break;
    case Command::Unti:
      ApplyUnit(v);
      break;
    case Command::Outi:
      record.OutputIndex = ToPosition(v);
      hooks_.CBoxOutputNames_Change();
      break;
    case Command::Sini:
      record.SetpointSourceIndex = ToPosition(v);
      if (record.SetpointSourceIndex == protocol::kDigitalSetpointSourceCode)
        form_.SetText(form::names::SetPBox, record.SetpointText);
      hooks_.CBoxSetpointNames_Change();
      break;
    case Command::Gasm:
      form_.ClearList(form::names::CBoxGasNames);
      break;
    case Command::Gasn:
      ApplyGasEntry(value);
      break;
    case Command::Type:
      record.IsMeter = v != 0;
      record.RelayoutPending = true;
      hooks_.LayoutMainWindow();
      break;
    case Command::Uerr:
      // Recognised; the instrument refused a command and nothing changes.
      break;
    case Command::Ffs:
      ShowMaxFullScale(v);
      hooks_.ShowFullScaleScr();
      break;
    case Command::Sync:
    case Command::Zero:
      break;  // never a reply: FindReply does not return them
  }
}

// A reading: the mass flow readout at once, and every third reading one of the other three
// readouts in turn, so that each is refreshed every ninth reading without redrawing all four.
void DeviceLink::ApplyFlow(double value) {
  record.FlowText = Format(value);
  hooks_.ShowMassFlowScr();
  ++FlowReplyCount;
  if (FlowReplyCount == 3) hooks_.ShowSetpointScr();
  if (FlowReplyCount == 6) hooks_.ShowValveScr();
  if (FlowReplyCount == 9) {
    hooks_.ShowFullScaleScr();
    FlowReplyCount = 0;
  }
  if (FlowReplyCount > 10 || FlowReplyCount < 0) FlowReplyCount = 0;
  TurnRunningLabel();
}

// The activity indicator turns one step per reading: "/", "-", "\\" and round again. The first
// reading only sets it going.
void DeviceLink::TurnRunningLabel() {
  if (commCount == kSlash) {
    form_.SetText(form::names::RunningLabel, "/");
    commCount = kHyphen;
  } else if (commCount == kHyphen) {
    form_.SetText(form::names::RunningLabel, "-");
    commCount = kBackslash;
  } else if (commCount == kBackslash) {
    form_.SetText(form::names::RunningLabel, "\\");
    commCount = kSlash;
  } else {
    commCount = kSlash;
  }
}

void DeviceLink::ApplyUnit(double value) {
  record.UnitIndex = ToPosition(value);
  const std::string* unit = form_.ListEntry(form::names::CBoxUnitNames, record.UnitIndex - 1LL);
  if (unit == nullptr) throw ReplyActionError("unit position outside the list");
  form_.SetText(form::names::CBoxUnitNames, *unit);
  ShowSetpointValveFullScale();
}

// Entries are taken only in order, numbered from 0 by their first character.
void DeviceLink::ApplyGasEntry(std::string_view value) {
  const double number = protocol::LeadingNumber(value.substr(0, 1));
  if (number == static_cast<double>(form_.Get(form::names::CBoxGasNames).list.size())) {
    form_.AddItem(form::names::CBoxGasNames, std::string(value.substr(1)));
  }
}

// The three readouts whose third line names the gas and the unit.
void DeviceLink::ShowSetpointValveFullScale() {
  hooks_.ShowSetpointScr();
  hooks_.ShowValveScr();
  hooks_.ShowFullScaleScr();
}

}  // namespace vevedo::link
