/*
 * Runs the serve subcommand. It opens every given port and waits for each instrument's
 * configuration and first reading. It then answers each metrics scrape with one text covering all
 * instruments, until a stop signal ends the event loop. A failure while opening, reading or
 * starting the endpoint returns that step's exit code at once.
 */
#include <QEventLoop>
#include <QHostAddress>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/host_address.h"
#include "cli/instrument_link.h"
#include "cli/link_watch.h"
#include "cli/metrics_endpoint.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "record/metrics_text.h"

namespace vevedo::cli {
namespace {

// Per-port state kept for the whole run: the meter is built as soon as the port opens, and the
// watch only once the configuration has arrived.
struct Served {
  std::unique_ptr<InstrumentLink> link;
  std::unique_ptr<LinkWatch> watch;
  std::unique_ptr<InstrumentMeter> meter;
};

}  // namespace

int RunServe(const Options& options, std::ostream& /*out*/, std::ostream& err) {
  if (!HostAddress(options.listen.host)) {
    return UsageError(Subcommand::kServe, err,
                      "--listen " + options.listen.host + ": not an IP address");
  }
  std::vector<Served> served;
  for (const PortAddress& address : options.ports) {
    Served entry{std::make_unique<InstrumentLink>(address), nullptr, nullptr};
    if (const int code = OpenLink(*entry.link, err); code != kExitSuccess) return code;
    entry.meter = std::make_unique<InstrumentMeter>(*entry.link);
    served.push_back(std::move(entry));
  }
  // Every instrument names itself before the first scrape, so no series starts without labels.
  for (Served& entry : served) {
    if (const int code = ReadConfiguration(*entry.link, Awaiting::kConfigurationAndReading,
                                           options.timeout, err);
        code != kExitSuccess) {
      return code;
    }
    entry.watch = std::make_unique<LinkWatch>(*entry.link, err);
  }
  // A stop that came during the reads ends with success before any endpoint is bound.
  if (StopSignal::Instance().Requested()) return kExitSuccess;

  const bool several = served.size() > 1;
  MetricsEndpoint endpoint;
  // The callback runs on every scrape and captures `served` and `several` by reference. `endpoint`
  // is declared after them, so it is destroyed first and the callback never sees a destroyed
  // vector.
  const int code = endpoint.Serve(
      options.listen,
      [&] {
        std::vector<record::InstrumentMetrics> instruments;
        for (const Served& entry : served) {
          record::InstrumentMetrics metrics = entry.meter->Metrics(entry.watch->Up());
          // With a single instrument no port label is set.
          if (several) {
            // Each instrument labelled by its port number, or by its device or network address.
            const PortAddress& address = entry.link->Address();
            // A number of 0 or less means the port is named by its device, so port 3 is labelled
            // "3" and a device port by its device text.
            metrics.port = address.number > 0 ? std::to_string(address.number) : address.device;
          }
          instruments.push_back(std::move(metrics));
        }
        return record::MetricsText(instruments);
      },
      err);
  if (code != kExitSuccess) return code;

  QEventLoop loop;
  QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop, &QEventLoop::quit);
  // Checking here catches a stop that arrived before exec started, which the quit connection could
  // not end.
  if (!StopSignal::Instance().Requested()) loop.exec();
  return kExitSuccess;
}

}  // namespace vevedo::cli
