/*
 * Turns the simulator's arguments into a CommandLine with CLI11. Each option in kValueOptions gets
 * a callback that passes its text to Apply, which checks it and stores it. When Apply refuses a
 * value it returns the form it expected, and the callback throws that as a ValidationError.
 * ParseCommandLine maps every parse failure, leftover argument and "--chunk=" argument to a kError
 * line through Fail, and sets kHelp only after a successful parse.
 */
#include "sim/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace vevedo::sim {

namespace {

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  // from_chars must consume the whole text, so "12x" is refused at the x. A leading "+" is refused
  // too, and so is a "-" for unsigned types, since from_chars takes neither.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  // from_chars reads "inf" and "nan" for floating point types; refusing them here means no option
  // holds a value that is not finite.
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

bool IsDigits(std::string_view text) {
  // True on empty text; --password tests the length first.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Applies one option with its value; an empty result means it was taken.
std::string Apply(std::string_view name, std::string_view value, CommandLine& line) {
  SimOptions& sim = line.sim;
  const auto fraction = [&](double& field) -> std::string {
    const auto number = ParseNumber<double>(value);
    // The field is written only when the value is accepted, so a refused value leaves the earlier
    // one in place: "1" is taken, "1.01" is not.
    if (!number || *number < 0.0 || *number > 1.0) return "a fraction from 0 to 1";
    field = *number;
    return {};
  };
  if (name == "--kind") {
    if (value == "meter") {
      sim.kind = InstrumentKind::kMeter;
    } else if (value == "controller") {
      sim.kind = InstrumentKind::kController;
    } else {
      return "meter or controller";
    }
  } else if (name == "--port") {
    const auto number = ParseNumber<int>(value);
    if (!number || *number < 1 || *number > 16) return "a port number from 1 to 16";
    sim.portNumber = *number;
  } else if (name == "--flow-rate") {
    const auto number = ParseNumber<double>(value);
    if (!number || *number <= 0.0) return "a number of flow readings a second above 0";
    sim.flowRateHz = *number;
  } else if (name == "--password") {
    if (value.size() < 4 || value.size() > 16 || !IsDigits(value)) return "4 to 16 digits";
    sim.password = std::string(value);
  } else if (name == "--serial") {
    if (value.empty() || value.size() > 32 || !IsPrintable(value)) {
      return "1 to 32 printable characters";
    }
    sim.serialNumber = std::string(value);
  } else if (name == "--seed") {
    const auto number = ParseNumber<std::uint64_t>(value);
    if (!number) return "a whole number from 0";
    sim.seed = *number;
  } else if (name == "--corrupt") {
    return fraction(sim.faults.corruptFraction);
  } else if (name == "--garbage") {
    return fraction(sim.faults.garbageFraction);
  } else if (name == "--drop") {
    return fraction(sim.faults.dropFraction);
  } else if (name == "--hangup") {
    const auto number = ParseNumber<double>(value);
    if (!number || *number <= 0.0) return "a number of seconds above 0";
    sim.faults.hangupAfterSeconds = *number;
  } else if (name == "--ports-dir") {
    if (value.empty()) return "a folder";
    line.portsDir = std::string(value);
  } else if (name == "--setpoint-limit") {
    const auto number = ParseNumber<double>(value);
    if (!number || *number <= 0.0) return "a set point above 0";
    sim.setpointLimit = *number;
  } else if (name == "--log-commands") {
    if (value.empty()) return "a file";
    line.commandLog = std::string(value);
  }
  return {};
}

// The options that take a value; the value comes as the next argument or after "=".
constexpr std::string_view kValueOptions[] = {
    "--kind",      "--port",         "--flow-rate",     "--password", "--serial",
    "--seed",      "--corrupt",      "--garbage",       "--drop",     "--hangup",
    "--ports-dir", "--log-commands", "--setpoint-limit"};

CommandLine Fail(std::string message) {
  // A fresh CommandLine, so values Apply stored before the failure are not returned.
  CommandLine line;
  line.action = CommandLine::Action::kError;
  line.error = std::move(message);
  return line;
}

// The option a parse error of CLI11's names first ("--kind: 1 required TEXT missing").
std::string OptionIn(const CLI::ParseError& error) {
  const std::string text = error.what();
  // With no colon, find gives npos and the whole message is kept.
  return text.substr(0, text.find(':'));
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  bool help = false;
  CLI::App app;
  // The usage text is our own, and anything not understood is reported as an unknown option.
  app.set_help_flag();
  app.allow_extras();
  app.add_flag("-h,--help", help);
  app.add_flag("--chunk", line.sim.faults.chunk);
  for (const std::string_view name : kValueOptions) {
    app.add_option_function<std::string>(
           std::string(name),
           [&line, name](const std::string& value) {
             if (const std::string expected = Apply(name, value, line); !expected.empty()) {
               throw CLI::ValidationError(std::string(name) + " " + value + ": expected " +
                                          expected);
             }
           })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  // A flag given a value is no option of ours, as far as the user can tell.
  for (const std::string_view arg : args) {
    if (arg.starts_with("--chunk=")) return Fail("unknown option " + std::string(arg));
  }
  // CLI11's vector overload of parse reads arguments from the back, so they are reversed to be
  // read in the order given. With TakeLast, "--port 2 --port 3" serves port 3.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& error) {
    // An option left without a value is reported by the name before the first colon of CLI11's
    // message.
    return Fail(OptionIn(error) + " needs a value");
  } catch (const CLI::ParseError& error) {
    // This includes the ValidationError thrown from an option callback, whose message already
    // names the option, its value and the expected form.
    return Fail(error.what());
  }
  // Only the first leftover argument is reported.
  if (!app.remaining().empty()) return Fail("unknown option " + app.remaining().front());
  // Help is reported only once every argument has parsed; an error alongside --help still gives
  // kError.
  if (help) line.action = CommandLine::Action::kHelp;
  return line;
}

std::string UsageText() {
  return "Usage: vevedo-sim [options]\n"
         "Serves a simulated Vevedo flow instrument on a pseudo-terminal, published as the\n"
         "serial port link comN in the port names folder.\n"
         "\n"
         "  --kind meter|controller  instrument kind (controller)\n"
         "  --port N                 port number served, 1 to 16 (1)\n"
         "  --flow-rate HZ           Flow readings a second, at most 60 (10)\n"
         "  --password DIGITS        the instrument's password, 4 or more digits (1234)\n"
         "  --serial TEXT            serial number (SIM0000012345678)\n"
         "  --seed N                 seed of the noise and the faults (1)\n"
         "  --corrupt FRACTION       flip a byte in this fraction of the replies (0)\n"
         "  --chunk                  write in random pieces of 1 to 24 bytes with short gaps\n"
         "  --garbage FRACTION       line noise before this fraction of the replies (0)\n"
         "  --drop FRACTION          leave out this fraction of the replies (0)\n"
         "  --hangup SECONDS         hang up the line after this time\n"
         "  --setpoint-limit VALUE   refuse (Uerr) any set point above VALUE\n"
         "  --ports-dir DIR          publish the link in DIR instead of the port names folder\n"
         "  --log-commands FILE      append every command received to FILE, one line each:\n"
         "                           seconds since the start and the command text\n"
         "  --help                   show this text\n";
}

}  // namespace vevedo::sim
