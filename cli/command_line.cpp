/*
 * Turns the argument list into checked Options in two stages. First, CLI11 subcommands write their
 * values straight into Options, or into a Raw holder for values CLI11 cannot check alone. Then
 * TakeRawValues converts and cross-checks those held values. ParseCommandLine rejects an unknown
 * first word itself, parses the rest, picks the subcommand that was parsed and turns every failure
 * into a ParsedCommandLine with exit code 1 and a message carrying the matching usage line; help
 * and version come back as text with exit code 0.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

#include "cli/exit_codes.h"
#include "platform/port_names.h"

namespace vevedo::cli {
namespace {

// Shared by every subcommand that takes --port or --device through AddPorts.
constexpr const char* kPortHelp = "Comm Port number, 1 to 16 (see vevedo-cli ports)";
constexpr const char* kDeviceHelp =
    "instead of --port: a serial device path, or a device server on the network as "
    "tcp://HOST:PORT (raw bytes) or rfc2217://HOST:PORT (Telnet with the line settings)";

// Accepts only a plain fixed-notation number that fills the whole text: no exponent, no trailing
// characters, no leading '+', nothing non-finite. A leading '-' does parse, so callers check the
// sign themselves; "12.5" gives 12.5, while "12.5x" and "1e3" give nothing.
std::optional<double> ParseDecimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

struct Raw {
  std::vector<int> portNumbers;
  std::vector<std::string> devices;
  double timeoutSeconds = 5;
  std::string duration;
  long long count = 0;
  std::string listen = "127.0.0.1:9105";
  std::string onStop;
  std::vector<std::string> hubListen;
  std::vector<std::string> hubListenReadOnly;
  std::string hubMetrics;
};

// With many false, --port and --device each take one value and exclude each other; with many true
// (serve) both may repeat and be mixed.
void AddPorts(CLI::App* sub, Raw& raw, bool many) {
  auto* port = sub->add_option("--port", raw.portNumbers, kPortHelp)
                   ->check(CLI::Range(platform::kFirstPortNumber, platform::kLastPortNumber))
                   ->type_name("N");
  auto* device = sub->add_option("--device", raw.devices, kDeviceHelp)->type_name("PATH|ADDRESS");
  if (!many) {
    port->expected(1);
    device->expected(1);
    port->excludes(device);
  }
}

}  // namespace

// Strips at most one unit suffix, trying "ms" first so that "500ms" is taken as milliseconds, then
// scales to milliseconds and rounds. For example "1.5m" gives 1.5 × 60 × 1000 = 90000 ms, and a
// bare "90" counts as 90 s.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"ms", 0.001}, {"s", 1}, {"m", 60}, {"h", 3600}};
  double scale = 1;
  for (const auto& [suffix, seconds] : kUnits) {
    if (text.size() > suffix.size() && text.ends_with(suffix) &&
        (suffix != "s" || !text.ends_with("ms")) && (suffix != "m" || !text.ends_with("ms"))) {
      text.remove_suffix(suffix.size());
      scale = seconds;
      break;
    }
  }
  const std::optional<double> number = ParseDecimal(text);
  // Zero and negative amounts are refused, so "0s" gives nothing.
  if (!number || *number <= 0) return std::nullopt;
  // Rounding can bring a tiny amount to zero: "0.0004s" is 0.4 ms, rounds to 0 and is refused by
  // the test below.
  const double millis = std::round(*number * scale * 1000.0);
  // Beyond a century is a typing error, and would overflow the timers.
  if (millis < 1 || millis > 100.0 * 365 * 24 * 3600 * 1000) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(millis));
}

// Splits at the last colon so a bracketed IPv6 host works: "[::1]:9105" gives host "::1" and port
// 9105. An empty host (":9105") or a port outside 0 to 65535 gives nothing, while port 0 passes.
// The host itself is not checked here.
std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  // Only brackets around at least one character are removed; "[]" stays as it is.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  int port = -1;
  const char* end = portText.data() + portText.size();
  const auto [stop, error] = std::from_chars(portText.data(), end, port);
  if (portText.empty() || error != std::errc{} || stop != end || port < 0 || port > 65535) {
    return std::nullopt;
  }
  return ListenAddress{std::string(host), port};
}

std::string UsageLine(Subcommand subcommand) {
  switch (subcommand) {
    case Subcommand::kPorts:
      return "Usage: vevedo-cli ports [--json]";
    case Subcommand::kInfo:
      return "Usage: vevedo-cli info (--port N | --device PATH|ADDRESS) [--json] [--timeout "
             "SECONDS]";
    case Subcommand::kRecord:
      return "Usage: vevedo-cli record (--port N | --device PATH|ADDRESS) [--output FILE] "
             "[--duration 90s|15m|2h] [--count K] [--total] [--timeout SECONDS]";
    case Subcommand::kSet:
      return "Usage: vevedo-cli set (--port N | --device PATH|ADDRESS) --password PPPP [--yes] "
             "[--timeout SECONDS] KEY=VALUE ...";
    case Subcommand::kServe:
      return "Usage: vevedo-cli serve (--port N | --device PATH|ADDRESS)... [--listen HOST:PORT] "
             "[--timeout SECONDS]";
    case Subcommand::kRun:
      return "Usage: vevedo-cli run (--port N | --device PATH|ADDRESS) --password PPPP --profile "
             "FILE "
             "[--output FILE.csv] [--ramp-step SECONDS] [--on-stop SETPOINT] [--force] "
             "[--timeout SECONDS]";
    case Subcommand::kHub:
      return "Usage: vevedo-cli hub (--port N | --device PATH|ADDRESS) [--listen HOST:PORT]... "
             "[--listen-read-only HOST:PORT]... [--share N]... [--share-read-only N]... "
             "[--allow CIDR]... [--metrics HOST:PORT]";
  }
  // Reached only for a value outside the listed subcommands, which gets the general usage line.
  return UsageLine();
}

// Writes the subcommand's usage line and then the message, and returns kExitUsage for the caller
// to use as the exit code.
int UsageError(Subcommand subcommand, std::ostream& err, const std::string& message) {
  err << UsageLine(subcommand) << "\nvevedo-cli: " << message << '\n';
  return kExitUsage;
}

std::string UsageLine() {
  return "Usage: vevedo-cli ports|info|record|set|serve|run|hub [options]";
}

namespace {

// `hub` and its options.
CLI::App* DeclareHub(CLI::App& app, Options& options, Raw& raw) {
  CLI::App* hub = app.add_subcommand(
      "hub",
      "share one instrument with many programs: each client's whole frames go to the line in "
      "turn, one every 100 ms, and every frame from the instrument goes to every client. Ends "
      "on Ctrl+C or SIGTERM, removing its Comm Port mappings.");
  hub->footer(
      "The window on Comm Port 5 while a recording and Prometheus run on the same instrument:\n"
      "  vevedo-cli hub --port 1 --share 5 --share-read-only 6 --listen 127.0.0.1:9200 \\\n"
      "      --metrics 127.0.0.1:9105 &\n"
      "  vevedo                                   # choose Comm Port 5\n"
      "  vevedo-cli record --port 6 --output flow.csv &\n"
      "  vevedo-cli set --device tcp://127.0.0.1:9200 --password 1234 --yes setpoint=12\n"
      "From another machine, through an SSH tunnel rather than an open port:\n"
      "  ssh -N -L 9200:127.0.0.1:9200 lab-pc &\n"
      "  vevedo-cli record --device tcp://127.0.0.1:9200 --output flow.csv");
  // One instrument only: a single --port or a single --device.
  AddPorts(hub, raw, false);
  hub->add_option("--listen", raw.hubListen,
                  "a TCP endpoint speaking the instrument's frames (repeatable; port 0: any)")
      ->type_name("HOST:PORT");
  hub->add_option("--listen-read-only", raw.hubListenReadOnly,
                  "the same for clients that may only watch: their changes get \"Uerr\"")
      ->type_name("HOST:PORT");
  // Share numbers go straight into options.hub, while listen and metrics addresses wait in raw for
  // TakeHubValues to parse them.
  hub->add_option("--share", options.hub.share,
                  "publish a pseudo-terminal as Comm Port N for the window or any serial program")
      ->check(CLI::Range(platform::kFirstPortNumber, platform::kLastPortNumber))
      ->type_name("N");
  hub->add_option("--share-read-only", options.hub.shareReadOnly,
                  "the same, for programs that may only watch")
      ->check(CLI::Range(platform::kFirstPortNumber, platform::kLastPortNumber))
      ->type_name("N");
  hub->add_option("--allow", options.hub.allow,
                  "clients a non-loopback endpoint accepts, e.g. 192.168.1.0/24 (repeatable); "
                  "use an SSH tunnel to a loopback endpoint rather than an open port")
      ->type_name("CIDR");
  hub->add_option("--metrics", raw.hubMetrics,
                  "serve the Prometheus text of serve at /metrics, with the hub's counters")
      ->type_name("HOST:PORT");
  return hub;
}

// The subcommands and their options; what CLI11 cannot check alone is left in `raw`.
std::map<CLI::App*, Subcommand> DeclareSubcommands(CLI::App& app, Options& options, Raw& raw) {
  CLI::App* ports = app.add_subcommand(
      "ports",
      "list Comm Port 1 to 16, where each leads and whether it opens (a network mapping in the "
      "ports folder: whether its device server answers)");
  ports->add_flag("--json", options.json, "one JSON array on standard output");

  CLI::App* info = app.add_subcommand("info", "read and print the instrument's configuration");
  AddPorts(info, raw, false);
  info->add_flag("--json", options.json, "one JSON object on standard output");

  CLI::App* record = app.add_subcommand("record", "write a CSV row for every flow reading");
  AddPorts(record, raw, false);
  record->add_option("--output", options.output, "append to FILE instead of standard output")
      ->type_name("FILE");
  record->add_option("--duration", raw.duration, "stop after this long (90s, 15m, 2h)")
      ->type_name("TIME");
  record->add_option("--count", raw.count, "stop after K rows")
      ->check(CLI::PositiveNumber)
      ->type_name("K");
  record->add_flag("--total", options.total,
                   "add the quantity delivered since the start (columns total,total_unit)");

  CLI::App* set = app.add_subcommand(
      "set",
      "change the configuration and confirm each change.\nKeys: gas (name or position), unit, "
      "output, source, valve (automatic, closed, purge), full-scale, setpoint, new-password "
      "(four digits), and the word zero. purge and zero also need --yes.");
  AddPorts(set, raw, false);
  set->add_option("--password", options.password, "the instrument's password")
      ->required()
      ->type_name("PPPP");
  set->add_flag("--yes", options.yes, "confirm purge and zero");
  set->add_option("changes", options.assignments, "KEY=VALUE, or zero")
      ->required()
      ->type_name("KEY=VALUE");

  CLI::App* serve = app.add_subcommand("serve", "serve Prometheus metrics at /metrics");
  // serve alone accepts several ports.
  AddPorts(serve, raw, true);
  serve->add_option("--listen", raw.listen, "address to listen on (127.0.0.1:9105)")
      ->type_name("HOST:PORT");

  CLI::App* run = app.add_subcommand(
      "run",
      "run a set point program: a CSV profile of seconds,setpoint or seconds,setpoint,ramp "
      "lines, each set point sent on time and confirmed, optionally recorded as record does");
  AddPorts(run, raw, false);
  run->add_option("--password", options.password, "the instrument's password")
      ->required()
      ->type_name("PPPP");
  run->add_option("--profile", options.profile, "the set point program")
      ->required()
      ->type_name("FILE");
  run->add_option("--output", options.output, "record to FILE as record does (appended)")
      ->type_name("FILE.csv");
  run->add_option("--ramp-step", options.rampStep,
                  "seconds between the set points sent along a ramp (1, at least 0.1)")
      ->check(CLI::Range(0.1, 86400.0))
      ->type_name("SECONDS");
  run->add_option("--on-stop", raw.onStop, "set point to send at the end or on Ctrl+C")
      ->type_name("SETPOINT");
  run->add_flag("--force", options.force,
                "run even if the set point source or the valve mode will not follow");

  CLI::App* hub = DeclareHub(app, options, raw);

  // Neither ports nor hub gets --timeout, so for them raw.timeoutSeconds stays at its default of
  // 5.
  for (CLI::App* sub : {info, record, set, serve, run}) {
    sub->add_option("--timeout", raw.timeoutSeconds,
                    "seconds to wait for the instrument's answer (5)")
        ->check(CLI::Range(0.1, 3600.0))
        ->type_name("SECONDS");
  }
  // Maps each CLI::App back to its Subcommand, so the one CLI11 marks as parsed can be named.
  return {{ports, Subcommand::kPorts}, {info, Subcommand::kInfo},   {record, Subcommand::kRecord},
          {set, Subcommand::kSet},     {serve, Subcommand::kServe}, {run, Subcommand::kRun},
          {hub, Subcommand::kHub}};
}

// "ports, info, record, set, serve or run": the subcommands in the order they were declared.
std::string SubcommandList(const CLI::App& app) {
  // The filter accepts every subcommand, so all declared ones are listed whether parsed or not,
  // hub included.
  const std::vector<const CLI::App*> subs = app.get_subcommands(
      std::function<bool(const CLI::App*)>([](const CLI::App*) { return true; }));
  std::string list;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    // With three names, i = 1 adds ", " and i = 2, the last, adds " or ", giving "a, b or c".
    if (i > 0) list += i + 1 == subs.size() ? " or " : ", ";
    list += subs[i]->get_name();
  }
  return list;
}

// The hub's checks: its addresses read, each Comm Port shared once, something to serve.
std::optional<std::string> TakeHubValues(const Raw& raw, HubOptions& hub) {
  // The first text that does not read as HOST:PORT ends the check with its option named.
  const auto readAddresses = [](const std::vector<std::string>& texts, const char* option,
                                std::vector<ListenAddress>& into) -> std::optional<std::string> {
    for (const std::string& text : texts) {
      const std::optional<ListenAddress> address = ParseListenAddress(text);
      if (!address) return std::string(option) + " " + text + ": expected HOST:PORT";
      into.push_back(*address);
    }
    return std::nullopt;
  };
  if (auto fault = readAddresses(raw.hubListen, "--listen", hub.listen)) return fault;
  if (auto fault = readAddresses(raw.hubListenReadOnly, "--listen-read-only", hub.listenReadOnly)) {
    return fault;
  }
  if (!raw.hubMetrics.empty()) {
    hub.metrics = ParseListenAddress(raw.hubMetrics);
    if (!hub.metrics) return "--metrics " + raw.hubMetrics + ": expected HOST:PORT";
  }
  // Both share lists are merged and sorted so that a number given twice, in one list or across
  // both, sits next to its copy; --share 5 --share-read-only 5 sorts to 5, 5 and is refused.
  std::vector<int> shared = hub.share;
  shared.insert(shared.end(), hub.shareReadOnly.begin(), hub.shareReadOnly.end());
  std::sort(shared.begin(), shared.end());
  if (const auto twice = std::adjacent_find(shared.begin(), shared.end()); twice != shared.end()) {
    // Appended: GCC 12 at -O3 misreads a literal joined to a temporary (-Wrestrict).
    std::string message = platform::CommPortCaption(*twice);
    message += " is shared twice";
    return message;
  }
  // --metrics alone is not enough: the hub needs at least one listening endpoint or shared Comm
  // Port.
  if (shared.empty() && hub.listen.empty() && hub.listenReadOnly.empty()) {
    return "nothing to serve: give --listen HOST:PORT or --share N";
  }
  return std::nullopt;
}

// The checks CLI11 cannot make: the values in `raw` turned into options. An error message, or
// nothing when all is well.
std::optional<std::string> TakeRawValues(const Raw& raw, Options& options) {
  // Port numbers become entries with an empty device; devices follow as entries with number 0,
  // each kind in the order given.
  for (int number : raw.portNumbers) options.ports.push_back({number, {}});
  for (const std::string& device : raw.devices) {
    if (device.empty()) return "--device needs a path or an address";
    std::string error;
    // ParseLineAddress decides whether the device text is usable and supplies the reason when it
    // is not.
    if (!line::ParseLineAddress(device, &error)) return "--device " + device + ": " + error;
    options.ports.push_back({0, device});
  }
  // Only ports works without an instrument.
  if (options.subcommand != Subcommand::kPorts && options.ports.empty()) {
    return "name the instrument's port with --port N or --device PATH|ADDRESS";
  }
  // Seconds to whole milliseconds, rounded: 0.1 gives 100 ms and 2.5 gives 2500 ms. The CLI11
  // range check has already bounded the value to 0.1 through 3600.
  options.timeout =
      std::chrono::milliseconds(static_cast<long long>(std::round(raw.timeoutSeconds * 1000)));
  if (!raw.duration.empty()) {
    options.duration = ParseDuration(raw.duration);
    if (!options.duration) {
      return "--duration " + raw.duration + ": expected a time such as 90s, 15m or 2h";
    }
  }
  // A count of 0 means --count was absent, since CLI11 accepts only a positive one.
  if (raw.count > 0) options.count = raw.count;
  // Only serve uses options.listen; the hub's --listen goes into raw.hubListen and is read by
  // TakeHubValues.
  if (options.subcommand == Subcommand::kServe) {
    const std::optional<ListenAddress> listen = ParseListenAddress(raw.listen);
    if (!listen) return "--listen " + raw.listen + ": expected HOST:PORT";
    options.listen = *listen;
  }
  if (options.subcommand == Subcommand::kHub) {
    if (auto fault = TakeHubValues(raw, options.hub)) return fault;
  }
  // The set point must be a non-negative decimal: "0" and "12.5" pass, "-1" does not.
  if (!raw.onStop.empty()) {
    options.onStop = ParseDecimal(raw.onStop);
    if (!options.onStop || *options.onStop < 0) {
      return "--on-stop " + raw.onStop + ": expected a set point such as 0 or 12.5";
    }
  }
  return std::nullopt;
}

}  // namespace

// options and raw are bound by reference to the declared options, so they stay alive through the
// parse.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  Options options;
  Raw raw;
  CLI::App app{
      "vevedo-cli: read, record, change and monitor a Vevedo flow instrument without a window.\n"
      "Exit codes: 0 success, 1 usage error, 2 port cannot be opened, 3 no answer from the\n"
      "instrument, 4 the instrument refused a change or holds another value than asked.",
      "vevedo-cli"};
  // Exactly one subcommand is required; giving none raises a CLI11 error that becomes a usage
  // error below.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("vevedo-cli ") + VEVEDO_VERSION);
  const std::map<CLI::App*, Subcommand> kinds = DeclareSubcommands(app, options, raw);

  // Uses the parsed subcommand, if there is one, for its own usage line and --help hint, and
  // otherwise the general ones. An exit code of 1 equals kExitUsage.
  const auto usageError = [&](const std::string& message) {
    ParsedCommandLine result;
    result.exitCode = 1;
    std::string help = "vevedo-cli --help";
    std::string usage = UsageLine();
    for (const auto& [sub, kind] : kinds) {
      if (!sub->parsed()) continue;
      help = "vevedo-cli " + sub->get_name() + " --help";
      usage = UsageLine(kind);
    }
    result.err = usage + "\nvevedo-cli: " + message + "\nRun '" + help + "' for more.\n";
    return result;
  };

  // An unknown first word is caught here so the message can list the subcommands by name. Words
  // starting with '-', such as --help or --version, are left to CLI11.
  if (!arguments.empty() && !arguments.front().starts_with("-") &&
      std::none_of(kinds.begin(), kinds.end(), [&](const auto& entry) {
        return entry.first->get_name() == arguments.front();
      })) {
    return usageError("unknown subcommand '" + arguments.front() + "': expected " +
                      SubcommandList(app));
  }
  // CLI11's vector overload of parse expects the arguments in reverse order and consumes them from
  // the back.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // Help and version requests arrive as exceptions with exit code 0. app.exit writes their text
    // into out, which is returned with no options and exit code 0.
    if (error.get_exit_code() == 0) {
      std::ostringstream out;
      std::ostringstream err;
      app.exit(error, out, err);
      ParsedCommandLine result;
      result.out = out.str();
      return result;
    }
    return usageError(error.what());
  }

  // require_subcommand(1) leaves exactly one parsed subcommand, so this loop finds a single match.
  for (const auto& [sub, kind] : kinds) {
    if (sub->parsed()) options.subcommand = kind;
  }
  if (const std::optional<std::string> error = TakeRawValues(raw, options)) {
    return usageError(*error);
  }
  ParsedCommandLine result;
  result.options = options;
  return result;
}

}  // namespace vevedo::cli
