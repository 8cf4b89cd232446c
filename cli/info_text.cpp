/*
 * Turns an InstrumentState into the `info` output. Fields builds one ordered list of entries that
 * both forms walk, so the human lines and the JSON keys come out in the same order. Each entry
 * holds its display text and, for numbers, the raw double as well. InfoHuman pads and cleans the
 * texts, and InfoJson writes typed values; each form writes the gas table its own way.
 */
#include "cli/info_text.h"

#include <optional>
#include <utility>
#include <vector>

#include "cli/json_text.h"
#include "protocol/choice_names.h"

namespace vevedo::cli {
namespace {

// Copies the table name for `at` into an owned string, or gives nullopt whenever NameAt gives
// none; both forms show that as missing.
std::optional<std::string> Name(std::span<const std::string_view> names, std::optional<int> at) {
  const std::optional<std::string_view> name = protocol::NameAt(names, at);
  if (!name) return std::nullopt;
  return std::string(*name);
}

// isMeter has three states: unknown gives no kind at all, rather than "controller".
std::optional<std::string> Kind(const protocol::InstrumentState& state) {
  if (!state.isMeter) return std::nullopt;
  return std::string(*state.isMeter ? "meter" : "controller");
}

// A meter has no set point and no valve, whatever it may have sent.
bool HasValve(const protocol::InstrumentState& state) { return state.isMeter != true; }

// For number fields `text` holds ShortNumber's text for the human form, and `number` keeps the
// double for JSON; `isNumber` picks which of the two InfoJson writes.
struct Field {
  std::string key;
  std::optional<std::string> text;  // for the human form and JSON strings
  std::optional<double> number;     // JSON number when set
  bool isNumber = false;
};

std::vector<Field> Fields(const protocol::InstrumentState& state) {
  const auto text = [](std::string key, std::optional<std::string> value) {
    return Field{std::move(key), std::move(value), std::nullopt, false};
  };
  const auto number = [](std::string key, std::optional<double> value) {
    return Field{std::move(key), value ? std::optional(ShortNumber(*value)) : std::nullopt, value,
                 true};
  };
  // An unknown kind counts as having a valve (isMeter != true), so only a known meter loses
  // setpoint_source, setpoint and valve.
  const bool valve = HasValve(state);
  return {
      text("serial", state.serial),
      text("firmware", state.firmware),
      text("kind", Kind(state)),
      text("gas", state.GasName()),
      text("gases", std::nullopt),  // filled by each form
      text("unit", Name(protocol::kUnitEntries, state.unit)),
      text("output", Name(protocol::kOutputEntries, state.output)),
      number("full_scale", state.fullScale),
      number("max_full_scale", state.maxFullScale),
      text("setpoint_source",
           valve ? Name(protocol::kSetpointSourceEntries, state.setpointSource) : std::nullopt),
      number("setpoint", valve ? state.setpoint : std::nullopt),
      text("valve", valve ? Name(protocol::kValveEntries, state.valve) : std::nullopt),
      number("flow", state.flow),
  };
}

}  // namespace

std::string InfoHuman(const protocol::InstrumentState& state) {
  std::vector<Field> fields = Fields(state);
  std::string gases;
  // Entries are numbered from 1, so {"Air", "N2"} gives "1 Air, 2 N2".
  for (std::size_t i = 0; i < state.gases.size(); ++i) {
    if (i > 0) gases += ", ";
    gases += std::to_string(i + 1) + " " + state.gases[i];
  }
  std::size_t width = 0;
  // The widest key sets the column. "setpoint_source" has 15 characters, so "gas:" is followed by
  // 13 spaces and every value starts in column 17.
  for (const Field& field : fields) width = std::max(width, field.key.size());
  std::string out;
  for (const Field& field : fields) {
    std::string value = field.key == "gases" ? gases : field.text.value_or("");
    // push_back, not = "-": GCC 12 at -O3 misreads the inlined assignment as an overlapping
    // copy (-Wrestrict).
    if (value.empty()) value.push_back('-');
    // Texts come from the line: a control character could rewrite the operator's terminal.
    for (char& c : value) {
      // Bytes from 0x80 up pass unchanged; only C0 controls and DEL become '?'.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    out += field.key + ":" + std::string(width - field.key.size() + 1, ' ') + value + "\n";
  }
  return out;
}

std::string InfoJson(const protocol::InstrumentState& state) {
  std::string out = "{";
  bool first = true;
  for (const Field& field : Fields(state)) {
    if (!first) out += ",";
    first = false;
    out += JsonString(field.key) + ":";
    if (field.key == "gases") {
      // A table that has started arriving but is still empty prints [], not null; null means no
      // table was reported at all.
      if (!state.gasTableStarted && state.gases.empty()) {
        out += "null";
        continue;
      }
      out += "[";
      for (std::size_t i = 0; i < state.gases.size(); ++i) {
        if (i > 0) out += ",";
        out += JsonString(state.gases[i]);
      }
      out += "]";
    } else if (field.isNumber) {
      // Writes null both when nothing was reported and when the value is not finite.
      out += JsonNumber(field.number);
    } else {
      out += JsonOptionalString(field.text);
    }
  }
  out += "}\n";
  return out;
}

}  // namespace vevedo::cli
