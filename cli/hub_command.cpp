/*
 * Checks the hub's options, then builds and runs the hub until a stop is requested. Checks that
 * depend only on the options come first; then listening sockets and shared Comm Ports are opened,
 * and the instrument line is opened only after them. With --metrics, an endpoint is served whose
 * text joins the instrument's series and the hub's.
 */
#include <QEventLoop>
#include <QPair>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/host_address.h"
#include "cli/hub_metrics.h"
#include "cli/hub_server.h"
#include "cli/metrics_endpoint.h"
#include "cli/stop_signal.h"

namespace vevedo::cli {
namespace {

// One listening address, parsed and ready for HubServer::Listen, with whether its clients may only
// query.
struct Endpoint {
  QHostAddress host;
  quint16 port = 0;
  bool readOnly = false;
};

}  // namespace

int RunHub(const Options& options, std::ostream& /*out*/, std::ostream& err) {
  const HubOptions& hub = options.hub;
  std::vector<QPair<QHostAddress, int>> ranges;
  for (const std::string& text : hub.allow) {
    const QPair<QHostAddress, int> range = QHostAddress::parseSubnet(QString::fromStdString(text));
    // Qt's subnet parser reports a text it cannot read with a negative prefix length.
    if (range.second < 0) {
      return UsageError(Subcommand::kHub, err,
                        "--allow " + text + ": expected a range such as 192.168.1.0/24");
    }
    ranges.push_back(range);
  }
  std::vector<Endpoint> endpoints;
  // Both listen lists are walked alike, each with its read-only flag and the option name used in
  // messages.
  for (const auto& [addresses, readOnly, option] :
       {std::tuple{&hub.listen, false, "--listen "},
        std::tuple{&hub.listenReadOnly, true, "--listen-read-only "}}) {
    for (const ListenAddress& address : *addresses) {
      const std::optional<QHostAddress> host = HostAddress(address.host);
      const std::string shown = option + address.host + ":" + std::to_string(address.port);
      if (!host) return UsageError(Subcommand::kHub, err, shown + ": not an IP address");
      // An instrument open to a whole network is a decision, not a default.
      if (!host->isLoopback() && ranges.empty()) {
        return UsageError(Subcommand::kHub, err,
                          shown +
                              ": not a loopback address; name the clients it may serve with "
                              "--allow CIDR, or listen on 127.0.0.1 and reach it through an SSH "
                              "tunnel");
      }
      endpoints.push_back({*host, static_cast<quint16>(address.port), readOnly});
    }
  }

  // Checked before anything opens, so a bad metrics address fails with a usage code and no socket
  // bound.
  if (hub.metrics && !HostAddress(hub.metrics->host)) {
    return UsageError(Subcommand::kHub, err,
                      "--metrics " + hub.metrics->host + ": not an IP address");
  }

  // The instrument is the first port in the options, so that list must not be empty here.
  HubServer server(options.ports.front(), err);
  server.Allow(ranges);
  std::string error;
  for (const Endpoint& endpoint : endpoints) {
    if (!server.Listen(endpoint.host, endpoint.port, endpoint.readOnly, error)) {
      err << "vevedo-cli: " << error << '\n';
      return kExitUsage;
    }
  }
  for (const auto& [numbers, readOnly] :
       {std::pair{&hub.share, false}, std::pair{&hub.shareReadOnly, true}}) {
    for (int number : *numbers) {
      if (!server.Share(number, readOnly, error)) {
        err << "vevedo-cli: " << error << '\n';
        return kExitUsage;
      }
    }
  }

  // Last, so that a Comm Port refused or an address taken costs the instrument nothing.
  if (const int code = server.OpenInstrument(); code != kExitSuccess) return code;
  // Declared outside the branch so the endpoint, and the meter it reads, live as long as the event
  // loop runs.
  MetricsEndpoint endpoint;
  std::unique_ptr<InstrumentMeter> meter;
  if (hub.metrics) {
    meter = std::make_unique<InstrumentMeter>(server.Line().Link());
    const int code = endpoint.Serve(
        *hub.metrics,
        [&] {
          const record::InstrumentMetrics instrument[] = {
              meter->Metrics(server.Line().Watch().Up())};
          return record::MetricsText(instrument) + HubMetricsText(server.Core());
        },
        err);
    if (code != kExitSuccess) return code;
    // The series carry the instrument's serial number and gas: ask for them now rather than
    // wait for a client to.
    server.Line().Link().Send(protocol::CommandText(protocol::Command::Sync));
  }

  QEventLoop loop;
  QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop, &QEventLoop::quit);
  // A stop requested before the connect had already sent its signal, so it is checked here rather
  // than waiting for a signal that will not come.
  if (!StopSignal::Instance().Requested()) loop.exec();
  err << "vevedo-cli: hub: stopped\n";
  return kExitSuccess;
}

}  // namespace vevedo::cli
