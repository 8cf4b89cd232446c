#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/host_address.h"
#include "cli/instrument_link.h"
#include "cli/link_watch.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "record/metrics_text.h"
#include "record/totalizer.h"

namespace vevedo::cli {
namespace {

struct Served {
  std::unique_ptr<InstrumentLink> link;
  std::unique_ptr<LinkWatch> watch;
  // What went through since the process started, for vevedo_delivered_total.
  std::unique_ptr<record::Totalizer> totalizer = std::make_unique<record::Totalizer>();
};

}  // namespace

int RunServe(const Options& options, std::ostream& /*out*/, std::ostream& err) {
  const std::optional<QHostAddress> host = HostAddress(options.listen.host);
  if (!host) {
    return UsageError(Subcommand::kServe, err,
                      "--listen " + options.listen.host + ": not an IP address");
  }
  std::vector<Served> served;
  for (const PortAddress& address : options.ports) {
    Served entry{std::make_unique<InstrumentLink>(address), nullptr};
    if (const int code = OpenLink(*entry.link, err); code != kExitSuccess) return code;
    entry.link->Listen([link = entry.link.get(), totalizer = entry.totalizer.get()](
                           const protocol::Reply&, std::optional<protocol::Command> command) {
      if (command != protocol::Command::Flow) return;
      const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
      totalizer->Add(now.count(), link->State());
    });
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
  if (StopSignal::Instance().Requested()) return kExitSuccess;

  const bool several = served.size() > 1;
  QHttpServer server;
  server.route("/metrics", [&] {
    std::vector<record::InstrumentMetrics> instruments;
    for (const Served& entry : served) {
      record::InstrumentMetrics metrics;
      if (several) {
        const PortAddress& address = entry.link->Address();
        metrics.port = address.number > 0 ? std::to_string(address.number) : address.device;
      }
      metrics.state = entry.link->State();
      metrics.rejectedFrames = entry.link->RejectedFrames();
      metrics.linkUp = entry.watch->Up();
      metrics.delivered = entry.totalizer->DeliveredByQuantity();
      instruments.push_back(std::move(metrics));
    }
    return QHttpServerResponse(QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
                               QByteArray::fromStdString(record::MetricsText(instruments)));
  });
  // Listening on a server of our own keeps the system's reason when the address is taken.
  auto* tcp = new QTcpServer;
  if (!tcp->listen(*host, static_cast<quint16>(options.listen.port))) {
    err << "vevedo-cli: cannot listen on " << options.listen.host << ":" << options.listen.port
        << ": " << tcp->errorString().toStdString() << '\n';
    delete tcp;
    return kExitUsage;
  }
  const quint16 port = tcp->serverPort();
  server.bind(tcp);  // the HTTP server takes it over
  const QString shownHost = host->protocol() == QAbstractSocket::IPv6Protocol
                                ? "[" + host->toString() + "]"
                                : host->toString();
  err << "vevedo-cli: serving http://" << shownHost.toStdString() << ":" << port << "/metrics\n";
  err.flush();

  QEventLoop loop;
  QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop, &QEventLoop::quit);
  if (!StopSignal::Instance().Requested()) loop.exec();
  return kExitSuccess;
}

}  // namespace vevedo::cli
