#include "cli/session.h"

#include <QEventLoop>
#include <QTimer>

#include "cli/exit_codes.h"
#include "cli/stop_signal.h"

namespace vevedo::cli {

int OpenLink(InstrumentLink& link, std::ostream& err) {
  const OpenOutcome outcome = link.Open();
  if (outcome.Ok()) return kExitSuccess;
  err << "vevedo-cli: " << line::OpenFailureText(link.Describe(), outcome) << '\n';
  return kExitPort;
}

bool WaitForReplies(InstrumentLink& link, const std::function<bool()>& done,
                    std::chrono::milliseconds timeout) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);  // a coarse timer may end a wait 5 % early
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop, &QEventLoop::quit);
  // A line that goes while a short command waits will not answer it.
  if (!link.Reopens()) QObject::connect(&link, &InstrumentLink::lineLost, &loop, &QEventLoop::quit);
  const int id = link.Listen([&](const protocol::Reply&, std::optional<protocol::Command>) {
    if (done()) loop.quit();
  });
  deadline.start(static_cast<int>(timeout.count()));
  if (!StopSignal::Instance().Requested()) loop.exec();
  link.Unlisten(id);
  return done();
}

namespace {

// A whole answer to "?Sync" takes well under a second at 9600 baud, a first reading included.
constexpr std::chrono::milliseconds kAskAgainAfter{2000};

}  // namespace

int ReadConfiguration(InstrumentLink& link, Awaiting awaiting, std::chrono::milliseconds timeout,
                      std::ostream& err) {
  ConfigurationWatch watch(awaiting);
  return ReadConfiguration(link, watch, timeout, err);
}

int ReadConfiguration(InstrumentLink& link, ConfigurationWatch& watch,
                      std::chrono::milliseconds timeout, std::ostream& err) {
  const int id = link.Listen([&](const protocol::Reply&, std::optional<protocol::Command> command) {
    watch.Saw(command, link.RejectedFrames());
  });
  const std::string sync = protocol::CommandText(protocol::Command::Sync);
  link.Send(sync);
  // A reply the line damaged is dropped, and the instrument does not send it again by itself:
  // while some of the answer is missing, ask for all of it again now and then. What arrived
  // stays counted.
  QTimer askAgain;
  askAgain.setInterval(kAskAgainAfter);
  QObject::connect(&askAgain, &QTimer::timeout, [&] { link.Send(sync); });
  askAgain.start();
  const bool complete = WaitForReplies(
      link, [&] { return watch.Complete(link.State()); }, timeout);
  askAgain.stop();
  link.Unlisten(id);
  if (complete) return kExitSuccess;
  if (StopSignal::Instance().Requested()) {
    err << "vevedo-cli: interrupted before the instrument had answered\n";
    return kExitNoAnswer;
  }
  if (!link.IsOpen() && !link.Reopens()) {
    err << "vevedo-cli: lost " << link.Describe()
        << " before the instrument had answered: " << link.LastLoss() << '\n';
    return kExitNoAnswer;
  }
  const double seconds = static_cast<double>(timeout.count()) / 1000.0;
  err << "vevedo-cli: no answer from the instrument on " << link.Describe() << " within " << seconds
      << " s";
  if (watch.SawAnything()) {
    err << " (missing:";
    for (const std::string& name : watch.Missing(link.State())) err << ' ' << name;
    err << ')';
  }
  err << '\n';
  return kExitNoAnswer;
}

}  // namespace vevedo::cli
