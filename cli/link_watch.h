#pragma once

#include <QObject>
#include <QTimer>
#include <ostream>

#include "cli/instrument_link.h"

namespace vevedo::cli {

// For runs meant to last days (record, serve): the link reopens its port once a second after a
// loss, and the operator is told once when the port goes, once when it is back, once when the
// readings stop although the port is open (the instrument switched off) and once when they come
// again. On the port's return "?Sync" goes out again: the instrument may have been changed
// meanwhile.
class LinkWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSilence{2000};

  LinkWatch(InstrumentLink& link, std::ostream& err, QObject* parent = nullptr);

  // True while readings arrive: the port is open and the last "Flow" came within kSilence.
  bool Up() const;

 private:
  void Check();

  InstrumentLink& link_;
  std::ostream& err_;
  QTimer timer_;
  bool silent_ = false;
};

}  // namespace vevedo::cli
