/*
 * Registers a reply listener before the command goes out and removes it only after the wait, so no
 * reply in between is missed. Replies are judged only until the first verdict. The held value is
 * read from the link's state once the wait ends.
 */
#include "cli/change_confirmation.h"

#include "cli/session.h"

namespace vevedo::cli {

ChangeOutcome SendAndConfirm(InstrumentLink& link, const Change& change,
                             std::chrono::milliseconds timeout) {
  ChangeOutcome outcome;
  const std::string before = HeldValue(change, link.State());
  bool repeatedBefore = false;
  const int id = link.Listen([&](const protocol::Reply& reply, std::optional<protocol::Command>) {
    if (outcome.verdict != Verdict::kPending) return;
    const Verdict verdict = Judge(change, reply);
    // The state is read after this reply is applied, so it still matching `before` means the reply
    // only repeated the old value.
    if (verdict == Verdict::kDiffers && HeldValue(change, link.State()) == before) {
      repeatedBefore = true;
      return;
    }
    outcome.verdict = verdict;
  });
  link.Send(change.commandText);
  WaitForReplies(
      link, [&] { return outcome.verdict != Verdict::kPending; }, timeout);
  link.Unlisten(id);
  if (outcome.verdict == Verdict::kPending && repeatedBefore) outcome.verdict = Verdict::kDiffers;
  outcome.held = HeldValue(change, link.State());
  return outcome;
}

}  // namespace vevedo::cli
