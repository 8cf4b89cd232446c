/*
 * Runs the set subcommand. Every assignment is parsed and checked before the first port is opened.
 * The configuration is then read, the password is checked against it, and each change is planned
 * against the instrument's real state. The changes are ordered, then sent one at a time, each
 * waiting for confirmation. The first change that is refused, differs or gets no answer ends the
 * run with its exit code. Changes confirmed before it stay made and have already been printed.
 */
#include <variant>

#include "cli/change_confirmation.h"
#include "cli/changes.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "protocol/password_rule.h"

namespace vevedo::cli {
namespace {

// Shorthand that fixes the subcommand for usage messages in this file.
int UsageError(std::ostream& err, const std::string& message) {
  return cli::UsageError(Subcommand::kSet, err, message);
}

}  // namespace

int RunSet(const Options& options, std::ostream& out, std::ostream& err) {
  // Everything that can be checked without the instrument is checked before the port is opened.
  std::vector<Assignment> assignments;
  for (const std::string& text : options.assignments) {
    auto parsed = ParseAssignment(text);
    if (const std::string* error = std::get_if<std::string>(&parsed))
      return UsageError(err, *error);
    const Assignment& assignment = std::get<Assignment>(parsed);
    // A key given twice fails on its second occurrence, before anything is sent.
    for (const Assignment& earlier : assignments) {
      if (earlier.key == assignment.key) {
        return UsageError(err, assignment.keyName + " is given more than once");
      }
    }
    // Every key but gas is planned against an empty state here, so range errors and the --yes
    // requirement show before the port opens.
    if (assignment.key != ChangeKey::kGas) {
      auto planned = PlanChange(assignment, protocol::InstrumentState{});
      if (const std::string* error = std::get_if<std::string>(&planned)) {
        return UsageError(err, *error);
      }
      if (std::get<Change>(planned).needsYes && !options.yes) {
        return UsageError(err, text + " changes the flow at once: add --yes to go ahead");
      }
    }
    assignments.push_back(assignment);
  }

  // Only the first given port is used.
  InstrumentLink link(options.ports.front());
  if (const int code = OpenLink(link, err); code != kExitSuccess) return code;
  // The instrument's password and gas table come with its configuration; nothing but the query
  // goes out before the password has been checked against it.
  if (const int code = ReadConfiguration(link, Awaiting::kConfiguration, options.timeout, err);
      code != kExitSuccess) {
    return code;
  }
  // If the configuration holds no password, the given password is checked against an empty string.
  if (!protocol::PasswordUnlocks(options.password, link.State().password.value_or(""))) {
    return UsageError(err, "wrong password: nothing was sent");
  }
  std::vector<Change> changes;
  for (const Assignment& assignment : assignments) {
    // Planned again against the state just read, because the earlier plan only saw an empty state.
    auto planned = PlanChange(assignment, link.State());
    if (const std::string* error = std::get_if<std::string>(&planned)) {
      return UsageError(err, *error + ": nothing was sent");
    }
    changes.push_back(std::get<Change>(planned));
  }
  // Changes go out in the order OrderChanges sets, not in command-line order.
  OrderChanges(changes);

  for (const Change& change : changes) {
    const ChangeOutcome outcome = SendAndConfirm(link, change, options.timeout);
    switch (outcome.verdict) {
      case Verdict::kConfirmed:
        out << change.keyName << ": " << outcome.held << '\n';
        // Flushed per change, so the confirmed lines are already out if a later change fails.
        out.flush();
        break;
      case Verdict::kRefused:
        err << "vevedo-cli: the instrument refused " << change.keyName << " = "
            << AskedValue(change, link.State()) << " (Uerr)\n";
        return kExitRefused;
      case Verdict::kDiffers:
        err << "vevedo-cli: " << change.keyName << ": asked for "
            << AskedValue(change, link.State()) << ", the instrument holds " << outcome.held
            << '\n';
        return kExitRefused;
      case Verdict::kPending:
        // The timeout is shown in seconds, e.g. 2500 ms prints as 2.5.
        err << "vevedo-cli: no answer from the instrument to " << change.keyName << " within "
            << static_cast<double>(options.timeout.count()) / 1000.0 << " s\n";
        return kExitNoAnswer;
    }
  }
  return kExitSuccess;
}

}  // namespace vevedo::cli
