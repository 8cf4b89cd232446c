/*
 * Turns an operator's key=value text into an instrument command and judges the instrument's
 * replies to it. ParseAssignment checks the key and splits off the value. PlanChange resolves that
 * value against the instrument's gas table, a fixed choice list or the entry-number rules, and
 * fills in the command text, the reply name and one of position, number or text. OrderChanges puts
 * a batch into the order of kKeys. Judge compares each reply with what was asked, while HeldValue
 * and AskedValue render both sides for the operator through the same name lookup.
 */
#include "cli/changes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "cli/json_text.h"
#include "protocol/choice_names.h"
#include "protocol/entry_text.h"
#include "protocol/leading_number.h"

namespace vevedo::cli {
namespace {

// Links an operator's key name to its ChangeKey; the entry's index in kKeys is the rank
// OrderChanges sorts by.
struct KeyInfo {
  ChangeKey key;
  std::string_view name;
};

// The order here is the order changes go out in.
constexpr std::array<KeyInfo, 9> kKeys{{{ChangeKey::kGas, "gas"},
                                        {ChangeKey::kUnit, "unit"},
                                        {ChangeKey::kOutput, "output"},
                                        {ChangeKey::kFullScale, "full-scale"},
                                        {ChangeKey::kSource, "source"},
                                        {ChangeKey::kSetpoint, "setpoint"},
                                        {ChangeKey::kValve, "valve"},
                                        {ChangeKey::kZero, "zero"},
                                        {ChangeKey::kNewPassword, "new-password"}}};

// ASCII only: bytes outside A-Z pass through unchanged, so names with other characters compare
// exactly in those bytes.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return lower;
}

// Strips only spaces and tabs, not other whitespace.
std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// A name in a list: exactly first, then without regard to case. 1-based.
template <typename Names>
std::optional<int> FindName(const Names& names, std::string_view wanted) {
  // The exact pass runs first so that, with names {"air", "Air"}, wanting "Air" gives 2 rather
  // than the case-blind match 1.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::string_view(names[i]) == wanted) return static_cast<int>(i + 1);
  }
  const std::string lower = Lower(wanted);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (Lower(names[i]) == lower) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

// Joins names with ", " for error messages; an empty list gives an empty string.
template <typename Names>
std::string Choices(const Names& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::string(names[i]);
  }
  return text;
}

// An empty string is not all digits.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the window's entry boxes take: digits and at most one decimal mark, at least one digit.
std::optional<double> EntryNumber(std::string_view text) {
  // The length cap bounds the text; a text made only of marks, such as ".", has no digit and is
  // refused.
  if (text.size() > 16 || !protocol::IsEntryText(text)) return std::nullopt;
  const int marks = protocol::CountMarks(text, '.') + protocol::CountMarks(text, ',');
  if (marks > 1 || static_cast<std::size_t>(marks) == text.size()) return std::nullopt;
  std::string dotted(text);
  // Commas become dots before parsing, so "12,5" reads as 12.5.
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return protocol::LeadingNumber(dotted);
}

// The number of decimals a reply's value text is written with.
int Decimals(std::string_view value) {
  // Counts the digits right after the first '.': "25.00" gives 2, "25" gives 0, "25.0x" gives 1.
  const std::size_t point = value.find('.');
  if (point == std::string_view::npos) return 0;
  int decimals = 0;
  for (std::size_t i = point + 1; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    ++decimals;
  }
  return decimals;
}

// Null for the numeric keys, zero and new-password, which have no choice list.
const protocol::ChoiceSet* ListOf(ChangeKey key) {
  switch (key) {
    case ChangeKey::kGas:
      return &protocol::kGasChoices;
    case ChangeKey::kUnit:
      return &protocol::kUnitChoices;
    case ChangeKey::kOutput:
      return &protocol::kOutputChoices;
    case ChangeKey::kSource:
      return &protocol::kSetpointSourceChoices;
    case ChangeKey::kValve:
      return &protocol::kValveChoices;
    default:
      return nullptr;
  }
}

// Gas positions index the instrument's own table, 1-based. An out-of-range position shows as its
// number, so gases {"Air", "Argon"} at 3 give "3"; no position gives "-".
std::string ListName(ChangeKey key, std::optional<int> position,
                     const protocol::InstrumentState& state) {
  if (key == ChangeKey::kGas) {
    if (!position || *position < 1 || static_cast<std::size_t>(*position) > state.gases.size()) {
      return position ? std::to_string(*position) : std::string("-");
    }
    return state.gases[static_cast<std::size_t>(*position) - 1];
  }
  const protocol::ChoiceSet* list = ListOf(key);
  if (list == nullptr) return "-";
  const std::optional<std::string_view> name = protocol::NameAt(list->entries, position);
  if (name) return std::string(*name);
  return position ? std::to_string(*position) : std::string("-");
}

}  // namespace

// Without '=', substr(0, npos) takes the whole text as the key. The key is lowered, while the
// value keeps its case.
std::variant<Assignment, std::string> ParseAssignment(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::string keyName = Lower(Trim(text.substr(0, equals)));
  const std::string value =
      equals == std::string_view::npos ? std::string() : Trim(text.substr(equals + 1));
  const auto known = std::find_if(kKeys.begin(), kKeys.end(),
                                  [&](const KeyInfo& info) { return info.name == keyName; });
  if (known == kKeys.end()) {
    return "unknown key '" + keyName +
           "': expected gas, unit, output, source, valve, full-scale, setpoint, new-password or "
           "zero";
  }
  // Zero refuses any '=', even an empty "zero=".
  if (known->key == ChangeKey::kZero) {
    if (equals != std::string_view::npos) return std::string("zero takes no value");
    return Assignment{known->key, keyName, {}};
  }
  if (equals == std::string_view::npos || value.empty()) {
    return keyName + " needs a value: " + keyName + "=VALUE";
  }
  return Assignment{known->key, keyName, value};
}

std::variant<Change, std::string> PlanChange(const Assignment& assignment,
                                             const protocol::InstrumentState& state) {
  Change change;
  change.key = assignment.key;
  change.keyName = assignment.keyName;
  const std::string& value = assignment.value;
  const std::string what = assignment.keyName + "=" + value + ": ";
  using protocol::Command;
  // The command is built from the operator's text as typed, while the parsed number is kept for
  // Judge to compare against.
  const auto numberChange = [&](Command command) -> std::variant<Change, std::string> {
    const std::optional<double> number = EntryNumber(value);
    if (!number) return what + "expected a number such as 12.5 (digits and one decimal mark)";
    change.number = number;
    change.commandText = protocol::CommandText(command, value);
    change.replyName = std::string(protocol::Mnemonic(command));
    return change;
  };
  switch (assignment.key) {
    case ChangeKey::kGas: {
      // The name lookup wins, so a gas named "2" is picked before position 2. Digits are read as a
      // position only when no name matches, and at most three of them keep stoi in range.
      std::optional<int> position = FindName(state.gases, value);
      if (!position && AllDigits(value) && value.size() <= 3) {
        const int at = std::stoi(value);
        if (at >= 1 && static_cast<std::size_t>(at) <= state.gases.size()) position = at;
      }
      if (!position) {
        return what + "not in the instrument's gas table (" + Choices(state.gases) +
               ", or a position from 1 to " + std::to_string(state.gases.size()) + ")";
      }
      change.position = position;
      break;
    }
    case ChangeKey::kUnit:
    case ChangeKey::kOutput:
    case ChangeKey::kSource:
    case ChangeKey::kValve: {
      const protocol::ChoiceSet& list = *ListOf(assignment.key);
      change.position = FindName(list.entries, value);
      if (!change.position) return what + "expected one of " + Choices(list.entries);
      // Only the purge valve code asks for the operator's yes.
      change.needsYes =
          assignment.key == ChangeKey::kValve && *change.position == protocol::kPurgeValveCode;
      break;
    }
    case ChangeKey::kFullScale:
      return numberChange(Command::Fscl);
    case ChangeKey::kSetpoint:
      return numberChange(Command::Sinv);
    case ChangeKey::kNewPassword:
      if (value.size() != 4 || !AllDigits(value)) return what + "expected four digits 0-9";
      change.text = value;
      change.commandText = protocol::CommandText(Command::Xwrd, value);
      change.replyName = std::string(protocol::Mnemonic(Command::Xwrd));
      return change;
    case ChangeKey::kZero:
      change.commandText = protocol::CommandText(Command::Zero);
      change.replyName = std::string(protocol::Mnemonic(Command::Zero));
      change.needsYes = true;
      return change;
  }
  // Reached only from the gas and choice-list cases, each of which has set a position. For gas,
  // the mnemonic comes from kGasChoices while the position comes from the instrument's table.
  const protocol::ChoiceSet& list = *ListOf(assignment.key);
  change.commandText = protocol::ChoiceCommand(list.mnemonic, *change.position);
  change.replyName = std::string(list.mnemonic);
  return change;
}

void OrderChanges(std::vector<Change>& changes) {
  // A change's rank is its key's index in kKeys. The stable sort keeps repeated keys in the
  // operator's order.
  const auto rank = [](const Change& change) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (kKeys[i].key == change.key) return i;
    }
    return kKeys.size();
  };
  std::stable_sort(changes.begin(), changes.end(),
                   [&](const Change& a, const Change& b) { return rank(a) < rank(b); });
}

Verdict Judge(const Change& change, const protocol::Reply& reply) {
  // "Uerr" refuses whatever was asked. Replies of any other name leave the verdict pending, so
  // unrelated replies decide nothing.
  if (reply.name == protocol::Mnemonic(protocol::Command::Uerr)) return Verdict::kRefused;
  if (reply.name != change.replyName) return Verdict::kPending;
  if (change.position) {
    // The reply's number is the chosen position, as in "Gasi3" for position 3.
    return reply.number == static_cast<double>(*change.position) ? Verdict::kConfirmed
                                                                 : Verdict::kDiffers;
  }
  if (change.number) {
    // The instrument writes its numbers to a fixed number of decimals: what was asked for counts
    // as held when it lies within half a step of the last digit reported.
    const double halfStep = 0.5 * std::pow(10.0, -Decimals(reply.value));
    const double slack = 1e-9 * std::max(1.0, std::abs(*change.number));
    return std::abs(reply.number - *change.number) <= halfStep + slack ? Verdict::kConfirmed
                                                                       : Verdict::kDiffers;
  }
  // The password is compared as text, digit for digit.
  if (change.key == ChangeKey::kNewPassword) {
    return reply.value == change.text ? Verdict::kConfirmed : Verdict::kDiffers;
  }
  return Verdict::kConfirmed;  // zeroing: the instrument's "Zero" reply says it is done
}

// The password is never read back from the state, so a confirmed password change shows as
// "changed"; zeroing shows as "done".
std::string HeldValue(const Change& change, const protocol::InstrumentState& state) {
  switch (change.key) {
    case ChangeKey::kGas:
      return ListName(change.key, state.gas, state);
    case ChangeKey::kUnit:
      return ListName(change.key, state.unit, state);
    case ChangeKey::kOutput:
      return ListName(change.key, state.output, state);
    case ChangeKey::kSource:
      return ListName(change.key, state.setpointSource, state);
    case ChangeKey::kValve:
      return ListName(change.key, state.valve, state);
    case ChangeKey::kFullScale:
      return state.fullScale ? ShortNumber(*state.fullScale) : "-";
    case ChangeKey::kSetpoint:
      return state.setpoint ? ShortNumber(*state.setpoint) : "-";
    case ChangeKey::kNewPassword:
      return "changed";
    case ChangeKey::kZero:
      return "done";
  }
  return "-";
}

// The asked password is masked as "****", never echoed.
std::string AskedValue(const Change& change, const protocol::InstrumentState& state) {
  if (change.position) return ListName(change.key, change.position, state);
  if (change.number) return ShortNumber(*change.number);
  return change.key == ChangeKey::kZero ? "zero" : "****";
}

}  // namespace vevedo::cli
