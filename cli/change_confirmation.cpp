#include "cli/change_confirmation.h"

#include "cli/session.h"

namespace vevedo::cli {

ChangeOutcome SendAndConfirm(InstrumentLink& link, const Change& change,
                             std::chrono::milliseconds timeout) {
  ChangeOutcome outcome;
  const int id = link.Listen([&](const protocol::Reply& reply, std::optional<protocol::Command>) {
    if (outcome.verdict != Verdict::kPending) return;
    outcome.verdict = Judge(change, reply);
  });
  link.Send(change.commandText);
  WaitForReplies(
      link, [&] { return outcome.verdict != Verdict::kPending; }, timeout);
  link.Unlisten(id);
  outcome.held = HeldValue(change, link.State());
  return outcome;
}

}  // namespace vevedo::cli
