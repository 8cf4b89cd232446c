/*
 * Runs a set point profile on one instrument. RunProgram reads and parses the profile, opens the
 * link and reads the configuration, then checks password, meter, range, set point source and valve
 * mode before anything is sent. SetpointProgram then drives the run in its own event loop: Tick
 * sends rows as the Schedule makes them due, SendSetpoint queues each one in pending_, and OnReply
 * matches the instrument's answers to that queue in send order while flow readings are recorded
 * and totalized. MaybeFinish decides the end: an optional stop set point, then one reading after
 * the last confirmation, then Finish quits the loop, and Summary prints the counts.
 */
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/changes.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/instrument_link.h"
#include "cli/json_text.h"
#include "cli/profile.h"
#include "cli/record_status.h"
#include "cli/schedule.h"
#include "cli/session.h"
#include "cli/stop_signal.h"
#include "protocol/choice_names.h"
#include "protocol/command_set.h"
#include "protocol/format_reading.h"
#include "protocol/password_rule.h"
#include "record/csv_recorder.h"
#include "record/totalizer.h"

namespace vevedo::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A profile is a few lines a person writes; anything this large is not one.
constexpr std::streamsize kMaxProfileBytes = 1 << 20;
// The status line is redrawn at most this often, however fast readings arrive.
constexpr std::chrono::milliseconds kStatusInterval{250};

// The set point as the window shows it and as the program sends it: "." as decimal mark, at most
// the digits the instrument shows.
std::string SetpointText(double value) { return protocol::FormatReading(value, '.'); }

// Reads one byte past the limit, so a file of exactly 1 MiB passes while a larger one is caught
// without reading all of it. A short file sets eof and fail but not bad, so only bad counts as a
// read error, and gcount gives the real length.
bool ReadProfile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot be read";
    return false;
  }
  std::string content(static_cast<std::size_t>(kMaxProfileBytes) + 1, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (file.bad()) {
    error = "cannot be read";
    return false;
  }
  content.resize(static_cast<std::size_t>(file.gcount()));
  if (static_cast<std::streamsize>(content.size()) > kMaxProfileBytes) {
    error = "is larger than 1 MiB; a profile is a few lines";
    return false;
  }
  text = std::move(content);
  return true;
}

std::string Seconds(double seconds) { return protocol::FormatFixed(seconds, 1, 3, '.'); }

// One set point on its way: sent, waiting for the instrument's "Sinv" or "Uerr".
struct Pending {
  ScheduledSend send;  // row past the profile's rows for the stop set point
  Change change;
  // What the last reply of another set point showed, while its verdict waits: see OnReply.
  std::optional<std::string> differed = std::nullopt;
};

// The largest size_t, never a valid row index; it marks the --on-stop send for Where and
// ShowStatus.
constexpr std::size_t kStopRow = static_cast<std::size_t>(-1);

// Meant for one run: Exec installs the listeners, drives the run to its end and removes them
// again. The link and options are held by reference and must outlive the program.
class SetpointProgram {
 public:
  SetpointProgram(InstrumentLink& link, Schedule schedule, record::CsvRecorder* recorder,
                  const Options& options, std::ostream& out, std::ostream& err)
      : link_(link),
        schedule_(std::move(schedule)),
        recorder_(recorder),
        options_(options),
        out_(out),
        err_(err),
        status_(StatusToTerminal()) {
    sendTimer_.setSingleShot(true);
    // A precise timer keeps sends close to their scheduled times; the answer timer always times
    // the oldest set point still unanswered.
    sendTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sendTimer_, &QTimer::timeout, [this] { Tick(); });
    answerTimer_.setSingleShot(true);
    QObject::connect(&answerTimer_, &QTimer::timeout, [this] { NoAnswer(); });
  }

  int Exec() {
    listener_ =
        link_.Listen([this](const protocol::Reply& reply,
                            std::optional<protocol::Command> command) { OnReply(reply, command); });
    link_.onLost = [this](const std::string& reason) { Lost(reason); };
    QObject::connect(&StopSignal::Instance(), &StopSignal::stopRequested, &loop_,
                     [this] { Stop(); });
    // The start is taken just before the first Tick, so a row at 0 s goes out at once.
    start_ = Clock::now();
    next_ = schedule_.First();
    Tick();
    // When a stop was requested before the loop could start, Stop begins the stop sequence and the
    // second exec waits for its answers.
    if (!finished_ && !StopSignal::Instance().Requested()) loop_.exec();
    if (!finished_) Stop();
    if (!finished_) loop_.exec();
    // The callbacks capture `this`, and the link outlives the program, so they are removed before
    // returning.
    link_.Unlisten(listener_);
    link_.onLost = nullptr;
    ClearStatus();
    Summary();
    return exitCode_;
  }

 private:
  double Elapsed(Clock::time_point when) const {
    return std::chrono::duration<double>(when - start_).count();
  }
  double Now() const { return Elapsed(Clock::now()); }

  // Sends what is due and sleeps until the next send can be due.
  void Tick() {
    // No more rows are sent once the schedule is exhausted or a stop has begun.
    if (!next_ || stopping_) return;
    const double now = Now();
    if (const std::optional<ScheduledSend> due = schedule_.Due(*next_, now, lastSentAt_)) {
      // Lateness is how far behind its scheduled time each send went out; Summary reports its
      // median and worst.
      lateness_.push_back(now - due->at);
      lastSentAt_ = now;
      SendSetpoint(*due);
      next_ = schedule_.After(*due);
      if (!next_) {
        // The last row's value is out; the run ends once it is confirmed.
        MaybeFinish();
        return;
      }
    }
    const double wait = schedule_.WakeAt(*next_, lastSentAt_) - Now();
    // Rounded up to whole milliseconds so the timer never wakes before WakeAt: 0.0004 s waits 1
    // ms, and a wait already past fires on the next loop pass.
    sendTimer_.start(std::max(0, static_cast<int>(std::ceil(wait * 1000.0))));
  }

  void SendSetpoint(const ScheduledSend& send) {
    // The same change `set setpoint=...` makes, so it goes out and is judged the same way.
    auto planned =
        PlanChange({ChangeKey::kSetpoint, "setpoint", SetpointText(send.setpoint)}, link_.State());
    if (const std::string* error = std::get_if<std::string>(&planned)) {
      // Checked profiles give plain decimals only; should one slip through, it counts as refused.
      ++refused_;
      ClearStatus();
      err_ << "vevedo-cli: " << *error << Where(send) << ": not sent\n";
      return;
    }
    // The timer starts only for the first item in an empty queue; later ones get their own full
    // timeout when ConfirmFront makes them the front.
    if (pending_.empty()) answerTimer_.start(static_cast<int>(options_.timeout.count()));
    pending_.push_back({send, std::get<Change>(planned)});
    link_.Send(pending_.back().change.commandText);
    // Kept for the status line, which shows the row now in force.
    current_ = send;
    ++sent_;
  }

  void OnReply(const protocol::Reply& reply, std::optional<protocol::Command> command) {
    // A flow reading is totalized, recorded and shown; once the last row is awaited, the first
    // reading written after the final confirmation ends the run.
    if (command == protocol::Command::Flow) {
      totalizer_.Add(Now(), link_.State());
      Record();
      ShowStatus();
      if (awaitingLastRow_ && rowSinceConfirmation_) Finish(exitAfterLastRow_);
      return;
    }
    // A "Sinv" nobody asked for (the instrument's own panel, say) confirms nothing.
    if (pending_.empty()) return;
    const Verdict verdict = Judge(pending_.front().change, reply);
    // The reply does not settle the front set point yet.
    if (verdict == Verdict::kPending) return;
    if (verdict == Verdict::kDiffers) {
      // The instrument answers set points in the order they went out, so a reply that confirms a
      // later one says the earlier ones had their answers already and held something else.
      const auto later =
          std::find_if(pending_.begin() + 1, pending_.end(), [&reply](const Pending& pending) {
            return Judge(pending.change, reply) == Verdict::kConfirmed;
          });
      if (later == pending_.end()) {
        // Another set point may be another program's "?Sync" being answered on a line the hub
        // shares, before this one's answer: it decides only when the answer timer runs out.
        pending_.front().differed = HeldValue(pending_.front().change, link_.State());
        return;
      }
      // Every entry before the confirmed one is settled as differing: with A, B, C pending and a
      // reply confirming C, A and B are reported as different and C as confirmed.
      for (auto skipped = later - pending_.begin(); skipped > 0; --skipped) {
        ConfirmFront(Verdict::kDiffers);
      }
      ConfirmFront(Verdict::kConfirmed);
      return;
    }
    ConfirmFront(verdict);
  }

  void ConfirmFront(Verdict verdict) {
    // Copied, since pop_front would leave a reference dangling.
    const Pending pending = pending_.front();
    pending_.pop_front();
    if (pending_.empty()) {
      answerTimer_.stop();
    } else {
      answerTimer_.start(static_cast<int>(options_.timeout.count()));
    }
    Confirm(pending, verdict);
  }

  void Confirm(const Pending& pending, Verdict verdict) {
    // Reset so the closing reading must be one taken after this confirmation.
    rowSinceConfirmation_ = false;
    const protocol::InstrumentState& state = link_.State();
    const std::string asked = AskedValue(pending.change, state);
    // The value seen when the front first differed is preferred, since later replies may have
    // changed the state since then.
    const std::string held = verdict == Verdict::kDiffers && pending.differed
                                 ? *pending.differed
                                 : HeldValue(pending.change, state);
    if (verdict == Verdict::kConfirmed) {
      confirmed_ = held;
      ++confirmedCount_;
    } else {
      ++refused_;
      ClearStatus();
      if (verdict == Verdict::kRefused) {
        err_ << "vevedo-cli: the instrument refused the set point " << asked << Where(pending.send)
             << " (Uerr); it holds " << held << '\n';
      } else {
        err_ << "vevedo-cli: asked for the set point " << asked << Where(pending.send)
             << ", the instrument holds " << held << '\n';
      }
    }
    MaybeFinish();
  }

  std::string Where(const ScheduledSend& send) const {
    if (send.row == kStopRow) return " (on stop)";
    return " (line " + std::to_string(schedule_.Rows()[send.row].line) + ", at " +
           Seconds(send.at) + " s)";
  }

  // Once everything sent is answered: at the end of the program, or after a stop.
  void MaybeFinish() {
    // Nothing happens while answers are outstanding, or once the run is finished or waiting for
    // its last reading.
    if (!pending_.empty() || finished_ || awaitingLastRow_) return;
    // The program goes on while rows remain and no stop was asked for.
    if (!stopping_ && next_) return;
    if (options_.onStop && !stopSent_) {
      // The stop set point goes out only once; stopping_ keeps Tick from sending further rows, and
      // its answer brings the run back here.
      stopSent_ = true;
      stopping_ = true;
      sendTimer_.stop();
      SendSetpoint({0.0, *options_.onStop, kStopRow, 0});
      return;
    }
    if (!options_.onStop) {
      ClearStatus();
      err_ << "vevedo-cli: the instrument keeps the set point "
           << (confirmed_ ? *confirmed_ : std::string("it held before the run")) << '\n';
    }
    const bool recordingFailed = recorder_ && recorder_->Failed();
    // A refusal outranks a recording failure in the exit code.
    const int code = refused_ > 0 ? kExitRefused : recordingFailed ? kExitUsage : kExitSuccess;
    // A recording shows where the program left the instrument: it ends with a reading taken
    // after the last set point was confirmed, even when the last row came at the very end.
    if (recorder_ && !recorder_->Failed() && !rowSinceConfirmation_) {
      // The run waits for one more reading, limited by the answer timeout; OnReply finishes on it,
      // or NoAnswer does when none comes.
      awaitingLastRow_ = true;
      exitAfterLastRow_ = code;
      answerTimer_.start(static_cast<int>(options_.timeout.count()));
      return;
    }
    Finish(code);
  }

  void Stop() {
    // Asked to stop while waiting for the last row: the set points are all answered already.
    if (awaitingLastRow_ && !finished_) return Finish(exitAfterLastRow_);
    // Repeated stop requests do nothing.
    if (stopping_ || finished_) return;
    stopping_ = true;
    sendTimer_.stop();
    ClearStatus();
    err_ << "vevedo-cli: stopped at " << Seconds(Now()) << " s of " << Seconds(schedule_.Duration())
         << " s\n";
    // Finishes once set points still pending are answered, or sends the --on-stop value first.
    MaybeFinish();
  }

  // The answer timer fired, either for the final reading or for the front set point.
  void NoAnswer() {
    if (finished_) return;
    if (awaitingLastRow_) {
      ClearStatus();
      err_ << "vevedo-cli: no reading from the instrument on " << link_.Describe() << " within "
           << static_cast<double>(options_.timeout.count()) / 1000.0
           << " s after the last set point: the recording ends before it\n";
      // A refusal code from the run is kept over the no-answer code.
      Finish(exitAfterLastRow_ == kExitSuccess ? kExitNoAnswer : exitAfterLastRow_);
      return;
    }
    if (pending_.empty()) return;
    // A reply that differed is already waiting, so the timeout settles it as differing rather than
    // as no answer.
    if (pending_.front().differed) return ConfirmFront(Verdict::kDiffers);
    ClearStatus();
    err_ << "vevedo-cli: no answer from the instrument on " << link_.Describe()
         << " to the set point " << AskedValue(pending_.front().change, link_.State())
         << Where(pending_.front().send) << " within "
         << static_cast<double>(options_.timeout.count()) / 1000.0 << " s" << LastConfirmed()
         << '\n';
    // The run ends here; later set points are not waited for.
    Finish(kExitNoAnswer);
  }

  // The link reported the device gone; the run ends with the last confirmed value named.
  void Lost(const std::string& reason) {
    if (finished_) return;
    ClearStatus();
    err_ << "vevedo-cli: the device on " << link_.Describe() << " vanished (" << reason << ")"
         << LastConfirmed() << '\n';
    Finish(kExitNoAnswer);
  }

  std::string LastConfirmed() const {
    if (!confirmed_) return "; no set point was confirmed";
    return "; the last confirmed set point is " + *confirmed_;
  }

  // The only place that sets finished_ and quits the loop; both timers stop so neither fires
  // afterwards.
  void Finish(int code) {
    finished_ = true;
    exitCode_ = code;
    sendTimer_.stop();
    answerTimer_.stop();
    loop_.quit();
  }

  void Record() {
    if (!recorder_ || recorder_->Failed()) return;
    if (recorder_->Write(
            record::ReadingOf(link_.State(), std::chrono::system_clock::now(), Now()))) {
      // Set only on a successful write, so a failed write cannot count as the closing reading.
      rowSinceConfirmation_ = true;
    } else {
      // The instrument goes on following the program whether or not it is written down.
      ClearStatus();
      // The failure is reported here, and MaybeFinish takes it into account for the exit code.
      err_ << "vevedo-cli: recording stopped: " << recorder_->Error() << '\n';
    }
  }

  void ShowStatus() {
    if (!status_) return;
    const auto now = Clock::now();
    // Throttled to kStatusInterval whatever the reading rate.
    if (lastStatus_ && now - *lastStatus_ < kStatusInterval) return;
    lastStatus_ = now;
    const protocol::InstrumentState& state = link_.State();
    std::ostringstream line;
    // Rows are shown from 1: row index 0 of 5 reads "row 1/5"; the stop send fails the bound check
    // and reads "on stop".
    if (current_ && current_->row < schedule_.Rows().size()) {
      line << "row " << current_->row + 1 << '/' << schedule_.Rows().size() << " (line "
           << schedule_.Rows()[current_->row].line << ")";
    } else {
      line << "on stop";
    }
    // Numbers as the window shows them.
    line << "  set point " << (state.setpoint ? SetpointText(*state.setpoint) : "-");
    line << "  flow " << (state.flow ? SetpointText(*state.flow) : "-");
    if (const auto unit = protocol::NameAt(protocol::kUnitEntries, state.unit)) {
      line << ' ' << *unit;
    }
    // Time left is rounded up, so 12.2 s left shows "0:13" and the line never says "0:00" early.
    line << "  left " << ElapsedText(std::ceil(std::max(0.0, schedule_.Duration() - Elapsed(now))));
    err_ << '\r' << line.str() << "\x1b[K" << std::flush;
    statusShown_ = true;
  }

  // Each message to err_ calls this first, so no message lands in the middle of the status line.
  void ClearStatus() {
    if (!statusShown_) return;
    err_ << "\r\x1b[K" << std::flush;
    statusShown_ = false;
  }

  void Summary() {
    out_ << "set points sent: " << sent_ << ", confirmed: " << confirmedCount_
         << ", refused or different: " << refused_;
    if (!lateness_.empty()) {
      std::vector<double> sorted = lateness_;
      // For an even count the upper middle is used: lateness 0.01, 0.02, 0.05, 0.3 gives a median
      // of 0.05 and a worst of 0.3.
      std::sort(sorted.begin(), sorted.end());
      out_ << ", lateness median " << Seconds(sorted[sorted.size() / 2]) << " s, worst "
           << Seconds(sorted.back()) << " s";
    }
    out_ << ", delivered " << record::TotalsText(totalizer_.Totals()) << '\n';
  }

  InstrumentLink& link_;
  Schedule schedule_;
  record::CsvRecorder* recorder_;
  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  // Fixed at construction from whether standard error is a terminal.
  const bool status_;

  QEventLoop loop_;
  QTimer sendTimer_;
  QTimer answerTimer_;
  // The id Listen returned, needed to remove the listener in Exec.
  int listener_ = 0;
  Clock::time_point start_;
  std::optional<ScheduledSend> next_;
  std::optional<ScheduledSend> current_;
  // Empty until the first send; it is passed to the Schedule to pace later sends.
  std::optional<double> lastSentAt_;
  std::deque<Pending> pending_;
  std::optional<std::string> confirmed_;  // as the instrument reported it
  std::vector<double> lateness_;
  record::Totalizer totalizer_;
  // True once a row has been written after the latest confirmation.
  bool rowSinceConfirmation_ = false;
  // Set when only the closing reading is still awaited; exitAfterLastRow_ holds the code to end
  // with.
  bool awaitingLastRow_ = false;
  int exitAfterLastRow_ = kExitSuccess;
  std::optional<Clock::time_point> lastStatus_;
  bool statusShown_ = false;
  bool stopping_ = false;
  bool stopSent_ = false;
  bool finished_ = false;
  int exitCode_ = kExitSuccess;
  long long sent_ = 0;
  long long confirmedCount_ = 0;
  long long refused_ = 0;
};

// Reports usage errors under the run subcommand.
int UsageError(std::ostream& err, const std::string& message) {
  return cli::UsageError(Subcommand::kRun, err, message);
}

}  // namespace

int RunProgram(const Options& options, std::ostream& out, std::ostream& err) {
  std::string text;
  std::string error;
  if (!ReadProfile(options.profile, text, error)) {
    return UsageError(err, "the profile " + options.profile + " " + error);
  }
  ProfileParse parsed = ParseProfile(text);
  if (parsed.error) return UsageError(err, options.profile + ": " + parsed.error->Text());
  // A negative --on-stop is refused before anything is opened; the upper bound needs the full
  // scale and comes later.
  if (options.onStop && *options.onStop < 0.0) {
    return UsageError(err, "--on-stop " + ShortNumber(*options.onStop) + " is below 0");
  }

  std::unique_ptr<record::CsvRecorder> recorder;
  if (!OpenOutput(options.output, recorder, err)) return kExitUsage;

  InstrumentLink link(options.ports.front());
  if (const int code = OpenLink(link, err); code != kExitSuccess) return code;
  if (const int code = ReadConfiguration(link, Awaiting::kConfiguration, options.timeout, err);
      code != kExitSuccess) {
    return code;
  }
  const protocol::InstrumentState& state = link.State();
  // Checked only after the configuration is read, since the comparison is against the password the
  // instrument reports.
  if (!protocol::PasswordUnlocks(options.password, state.password.value_or(""))) {
    return UsageError(err, "wrong password: nothing was sent");
  }
  if (state.isMeter.value_or(false)) {
    return UsageError(err, "the instrument on " + link.Describe() +
                               " is a meter: it has no set point to run a program on");
  }
  // A full scale that was not reported counts as 0, so any positive set point is then refused.
  const double fullScale = state.fullScale.value_or(0.0);
  if (const std::optional<ProfileError> range = CheckSetpoints(parsed.rows, fullScale)) {
    return UsageError(err, options.profile + ": " + range->Text());
  }
  if (options.onStop && *options.onStop > fullScale) {
    return UsageError(err, "--on-stop " + ShortNumber(*options.onStop) +
                               " is above the instrument's full scale " + ShortNumber(fullScale));
  }
  // --force skips only the source and valve checks; password, meter and range checks still apply.
  if (!options.force) {
    if (state.setpointSource != protocol::kDigitalSetpointSourceCode) {
      const auto source = protocol::NameAt(protocol::kSetpointSourceEntries, state.setpointSource);
      return UsageError(err, "the set point source is \"" +
                                 std::string(source.value_or("unknown")) + "\", not \"" +
                                 std::string(protocol::kSetpointSourceEntries[0]) +
                                 "\": the instrument will not follow the program (--force runs "
                                 "it anyway)");
    }
    if (state.valve != protocol::kAutomaticValveCode) {
      const auto valve = protocol::NameAt(protocol::kValveEntries, state.valve);
      return UsageError(err, "the valve mode is \"" + std::string(valve.value_or("unknown")) +
                                 "\", not \"" + std::string(protocol::kValveEntries[0]) +
                                 "\": the instrument will not follow the program (--force runs "
                                 "it anyway)");
    }
  }

  SetpointProgram program(link, Schedule(std::move(parsed.rows), options.rampStep), recorder.get(),
                          options, out, err);
  return program.Exec();
}

}  // namespace vevedo::cli
