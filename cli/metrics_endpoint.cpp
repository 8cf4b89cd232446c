/*
 * Publishes one instrument's metrics over HTTP. InstrumentMeter subscribes to the link on
 * construction and feeds the state at each Flow reply to a Totalizer with a steady-clock time. It
 * unsubscribes on destruction, so it must not outlive the link. Metrics copies state and counters
 * on demand, and MetricsEndpoint routes /metrics to a callback run at each scrape.
 */
#include "cli/metrics_endpoint.h"

#include <QHttpServerResponse>
#include <QTcpServer>
#include <chrono>

#include "cli/exit_codes.h"
#include "cli/host_address.h"

namespace vevedo::cli {

InstrumentMeter::InstrumentMeter(InstrumentLink& link) : link_(link) {
  listening_ =
      link.Listen([this](const protocol::Reply&, std::optional<protocol::Command> command) {
        if (command != protocol::Command::Flow) return;
        // Seconds on the monotonic clock, so clock changes cannot make an interval between
        // readings negative.
        const std::chrono::duration<double> now =
            std::chrono::steady_clock::now().time_since_epoch();
        totalizer_.Add(now.count(), link_.State());
      });
}

InstrumentMeter::~InstrumentMeter() { link_.Unlisten(listening_); }

record::InstrumentMetrics InstrumentMeter::Metrics(bool linkUp) const {
  record::InstrumentMetrics metrics;
  metrics.state = link_.State();
  metrics.rejectedFrames = link_.RejectedFrames();
  metrics.linkUp = linkUp;
  metrics.delivered = totalizer_.DeliveredByQuantity();
  return metrics;
}

int MetricsEndpoint::Serve(const ListenAddress& address, std::function<std::string()> text,
                           std::ostream& err) {
  const std::optional<QHostAddress> host = HostAddress(address.host);
  if (!host) {
    err << "vevedo-cli: " << address.host << ": not an IP address\n";
    return kExitUsage;
  }
  // The callback is moved into the route and run for each request, so every scrape sees the
  // current text.
  server_.route("/metrics", [text = std::move(text)] {
    return QHttpServerResponse(QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
                               QByteArray::fromStdString(text()));
  });
  // Listening on a server of our own keeps the system's reason when the address is taken.
  auto* tcp = new QTcpServer;
  if (!tcp->listen(*host, static_cast<quint16>(address.port))) {
    err << "vevedo-cli: cannot listen on " << address.host << ":" << address.port << ": "
        << tcp->errorString().toStdString() << '\n';
    // Not yet bound, so nothing else owns it on this path.
    delete tcp;
    return kExitUsage;
  }
  // Read back from the socket, so that a requested port 0 is shown as the port the system chose.
  const quint16 port = tcp->serverPort();
  server_.bind(tcp);  // the HTTP server takes it over
  err << "vevedo-cli: serving http://" << ShownHostPort(*host, port) << "/metrics\n";
  err.flush();
  return kExitSuccess;
}

}  // namespace vevedo::cli
