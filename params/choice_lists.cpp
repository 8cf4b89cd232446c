/*
 * Links the five choice boxes to the instrument record. Fill appends a list's names to its box. A
 * click turns the position picked into a code counted from 1, stores it in the record, queues the
 * choice command and shows the entry. A Change call redraws the box from the record's code. The
 * boxes mirror the record, which replies from the instrument also write, so the record decides
 * what each box shows.
 */
#include "params/choice_lists.h"

#include "params/parameter_changes.h"

namespace vevedo::params {

void ParameterChanges::Fill(const ChoiceList& list) {
  for (std::string_view entry : list.entries) form_.AddItem(list.box, std::string(entry));
}

// Writes the record before any reply arrives, so the box shows the pick at once; a later reply
// from the instrument overwrites the field.
void ParameterChanges::Choose(const ChoiceList& list, int& code, int listIndex) {
  // A pick can only name an entry the box holds; anything else (no selection, a list the
  // instrument has shortened since) would send a code the instrument cannot know.
  if (form_.ListEntry(list.box, listIndex) == nullptr) return;
  // Box position 0 is code 1: picking the third entry (listIndex 2) stores and sends 3.
  code = listIndex + 1;
  link_.SendPacket(ChoiceCommand(list.mnemonic, code));
  ShowCurrent(list, code);
}

void ParameterChanges::ShowCurrent(const ChoiceList& list, int code) {
  // An unset code 0 asks for position -1, which has no entry, so the box is emptied.
  const std::string* entry = form_.ListEntry(list.box, static_cast<long long>(code) - 1);
  form_.SetText(list.box, entry != nullptr ? *entry : std::string());
}

void ParameterChanges::FillGasList() { Fill(kGasList); }
void ParameterChanges::FillUnitList() { Fill(kUnitList); }
void ParameterChanges::FillOutputList() { Fill(kOutputList); }
void ParameterChanges::FillSetpointSourceList() { Fill(kSetpointSourceList); }
void ParameterChanges::FillValveList() { Fill(kValveList); }

void ParameterChanges::CBoxGasNames_Click(int listIndex) {
  Choose(kGasList, link_.record.GasIndex, listIndex);
}

void ParameterChanges::CBoxUnitNames_Click(int listIndex) {
  Choose(kUnitList, link_.record.UnitIndex, listIndex);
}

void ParameterChanges::CBoxOutputNames_Click(int listIndex) {
  Choose(kOutputList, link_.record.OutputIndex, listIndex);
}

void ParameterChanges::CBoxSetpointNames_Click(int listIndex) {
  Choose(kSetpointSourceList, link_.record.SetpointSourceIndex, listIndex);
}

void ParameterChanges::CBoxValveNames_Click(int listIndex) {
  // Checked before the purge test so that a pick outside the list never raises the prompt.
  if (form_.ListEntry(kValveList.box, listIndex) == nullptr) return;
  // Only purge needs the operator's OK; the other valve modes go straight to Choose.
  if (listIndex + 1 == protocol::kPurgeValveCode &&
      messageBoxes_.Show("Purge Flow Controller?", "Valve Control",
                         platform::MsgButtons::OkCancel) != platform::MsgAnswer::Ok) {
    // The box already shows "Purge"; put back the mode the instrument is really in.
    CBoxValveNames_Change();
    return;
  }
  Choose(kValveList, link_.record.valveIndex, listIndex);
}

// The Change handlers take their code from the link's record, never from the box's own text.
void ParameterChanges::CBoxGasNames_Change() { ShowCurrent(kGasList, link_.record.GasIndex); }
void ParameterChanges::CBoxUnitNames_Change() { ShowCurrent(kUnitList, link_.record.UnitIndex); }
void ParameterChanges::CBoxOutputNames_Change() {
  ShowCurrent(kOutputList, link_.record.OutputIndex);
}
void ParameterChanges::CBoxSetpointNames_Change() {
  ShowCurrent(kSetpointSourceList, link_.record.SetpointSourceIndex);
}
void ParameterChanges::CBoxValveNames_Change() { ShowCurrent(kValveList, link_.record.valveIndex); }

}  // namespace vevedo::params
