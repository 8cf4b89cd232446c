#pragma once

#include <QHttpServer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "cli/instrument_link.h"
#include "record/metrics_text.h"
#include "record/totalizer.h"

namespace vevedo::cli {

// One instrument's metrics as `serve` and `hub` publish them: its state and counters from the
// link, and the quantity delivered since the process started, added up as readings arrive.
class InstrumentMeter {
 public:
  explicit InstrumentMeter(InstrumentLink& link);
  ~InstrumentMeter();
  InstrumentMeter(const InstrumentMeter&) = delete;
  InstrumentMeter& operator=(const InstrumentMeter&) = delete;

  // `linkUp`: whether readings arrive (the link's watch knows).
  record::InstrumentMetrics Metrics(bool linkUp) const;

 private:
  InstrumentLink& link_;
  record::Totalizer totalizer_;
  int listening_ = 0;
};

// An HTTP server answering /metrics with Prometheus's text, made by `text` at each scrape.
class MetricsEndpoint {
 public:
  // Listens on `address` and says where on `err` ("serving http://HOST:PORT/metrics"); on
  // failure says why and returns kExitUsage, else kExitSuccess.
  int Serve(const ListenAddress& address, std::function<std::string()> text, std::ostream& err);

 private:
  QHttpServer server_;
};

}  // namespace vevedo::cli
