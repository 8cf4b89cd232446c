/*
 * Checks the ParameterChanges handlers for the gas, unit, output, setpoint source and valve boxes.
 * The fill methods append fixed lists. A click with a zero-based list index stores index + 1 as a
 * code in the instrument record, queues the command with that code and shows the entry. A click
 * outside the list does nothing. The Change handlers put the box text back to the entry at the
 * stored code. Picking Purge needs an Ok in a message box. Parameterised cases drive every box
 * through member pointers to its handler and its record field.
 */
#include "params/choice_lists.h"

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "params_fixture.h"

namespace vevedo::params::testing {
namespace {

using ChoiceListsTest = ParamsTest;
using platform::MsgAnswer;
using platform::MsgButtons;
using Strings = std::vector<std::string>;

// The ParamsTest constructor has already run every fill, so these are the lists the fixture left.
TEST_F(ChoiceListsTest, FillAppendsEveryListInCodeOrder) {
  EXPECT_EQ(form.Get("CBoxGasNames").list,
            (Strings{"Air", "Argon", "Carbon Dioxide", "Carbon Monoxide", "Helium", "Hydrogen",
                     "Methane", "Nitrogen", "Nitrous Oxide", "Oxygen"}));
  // Code = 3 x (quantity - 1) + time base: the quantities in order, each per s, per m, per h.
  Strings units;
  for (const char* quantity : {"scc", "Ncc", "SCF", "NM3", "SM3", "sl", "NL", "g", "kg", "lb"}) {
    for (const char* base : {"/s", "/m", "/h"}) units.push_back(std::string(quantity) + base);
  }
  EXPECT_EQ(form.Get("CBoxUnitNames").list, units);
  EXPECT_EQ(form.Get("CBoxOutputNames").list,
            (Strings{"0-5VDC/4-20mA", "0-10VDC/4-20mA", "1-5VDC/4-20mA"}));
  EXPECT_EQ(form.Get("CBoxSetpointNames").list,
            (Strings{"Duvoro Module/RS-232", "0-5VDC", "0-10VDC", "1-5VDC", "4-20mA"}));
  EXPECT_EQ(form.Get("CBoxValveNames").list, (Strings{"Automatic", "Closed", "Purge"}));
  for (const char* box : {"CBoxGasNames", "CBoxUnitNames", "CBoxOutputNames", "CBoxSetpointNames",
                          "CBoxValveNames"}) {
    // Filling sets only the lists; every box text stays empty.
    EXPECT_EQ(form.Text(box), "") << box;
  }
  // Filling sends nothing to the instrument.
  EXPECT_TRUE(link.commQueue.empty());
}

TEST_F(ChoiceListsTest, FillAppendsWithoutClearing) {
  form.SetList("CBoxOutputNames", {"kept"});
  // The fixture already filled this list once, so a second fill shows the append.
  changes.FillOutputList();
  EXPECT_EQ(form.Get("CBoxOutputNames").list,
            (Strings{"kept", "0-5VDC/4-20mA", "0-10VDC/4-20mA", "1-5VDC/4-20mA"}));
}

using Click = void (ParameterChanges::*)(int);
using Change = void (ParameterChanges::*)();
using Field = int link::InstrumentRecord::*;

// One click case: the box, its click handler, the record field it writes, the zero-based index
// clicked, the command text expected and the entry expected in the box.
struct Pick {
  const char* box;
  Click click;
  Field field;
  int listIndex;
  const char* command;
  const char* shown;
};

// Names each case by box and index in gtest output instead of raw struct bytes.
void PrintTo(const Pick& pick, std::ostream* out) {
  *out << pick.box << " index " << pick.listIndex;
}

class PickSendsCode : public ParamsTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(PickSendsCode, StoresCodeQueuesCommandAndShowsEntry) {
  const Pick& pick = GetParam();
  (changes.*pick.click)(pick.listIndex);
  // Index 2 becomes code 3, which the command carries as "Gasi3".
  EXPECT_EQ(link.record.*pick.field, pick.listIndex + 1);
  EXPECT_EQ(Queued(), Strings{pick.command});
  EXPECT_EQ(form.Text(pick.box), pick.shown);
  // Only Automatic and Closed are picked here, so no valve case reaches the purge confirmation.
  EXPECT_TRUE(boxes.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PickSendsCode,
    ::testing::Values(Pick{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Click,
                           &link::InstrumentRecord::GasIndex, 0, "Gasi1", "Air"},
                      Pick{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Click,
                           &link::InstrumentRecord::GasIndex, 2, "Gasi3", "Carbon Dioxide"},
                      Pick{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Click,
                           &link::InstrumentRecord::GasIndex, 9, "Gasi10", "Oxygen"},
                      Pick{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Click,
                           &link::InstrumentRecord::UnitIndex, 0, "Unti1", "scc/s"},
                      Pick{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Click,
                           &link::InstrumentRecord::UnitIndex, 16, "Unti17", "sl/m"},
                      Pick{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Click,
                           &link::InstrumentRecord::UnitIndex, 29, "Unti30", "lb/h"},
                      Pick{"CBoxOutputNames", &ParameterChanges::CBoxOutputNames_Click,
                           &link::InstrumentRecord::OutputIndex, 0, "Outi1", "0-5VDC/4-20mA"},
                      Pick{"CBoxOutputNames", &ParameterChanges::CBoxOutputNames_Click,
                           &link::InstrumentRecord::OutputIndex, 2, "Outi3", "1-5VDC/4-20mA"},
                      Pick{"CBoxSetpointNames", &ParameterChanges::CBoxSetpointNames_Click,
                           &link::InstrumentRecord::SetpointSourceIndex, 0, "Sini1",
                           "Duvoro Module/RS-232"},
                      Pick{"CBoxSetpointNames", &ParameterChanges::CBoxSetpointNames_Click,
                           &link::InstrumentRecord::SetpointSourceIndex, 4, "Sini5", "4-20mA"},
                      Pick{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Click,
                           &link::InstrumentRecord::valveIndex, 0, "Vlvi1", "Automatic"},
                      Pick{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Click,
                           &link::InstrumentRecord::valveIndex, 1, "Vlvi2", "Closed"}));

class PickOutsideList : public ParamsTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(PickOutsideList, SendsNothing) {
  const Pick& pick = GetParam();
  // A preset of 2 shows whether a rejected click overwrote the field.
  link.record.*pick.field = 2;
  (changes.*pick.click)(pick.listIndex);
  EXPECT_EQ(link.record.*pick.field, 2);
  EXPECT_TRUE(link.commQueue.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

// Each index lies just outside its list: -1 and 10 for ten gases, 30 for thirty units, 5 for five
// setpoint sources, 3 for three valve modes, plus INT_MIN and INT_MAX. The command and shown
// fields are unused.
INSTANTIATE_TEST_SUITE_P(
    Indices, PickOutsideList,
    ::testing::Values(Pick{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Click,
                           &link::InstrumentRecord::GasIndex, -1, "", ""},
                      Pick{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Click,
                           &link::InstrumentRecord::GasIndex, 10, "", ""},
                      Pick{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Click,
                           &link::InstrumentRecord::UnitIndex, 30, "", ""},
                      Pick{"CBoxOutputNames", &ParameterChanges::CBoxOutputNames_Click,
                           &link::InstrumentRecord::OutputIndex, INT_MIN, "", ""},
                      Pick{"CBoxSetpointNames", &ParameterChanges::CBoxSetpointNames_Click,
                           &link::InstrumentRecord::SetpointSourceIndex, 5, "", ""},
                      Pick{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Click,
                           &link::InstrumentRecord::valveIndex, 3, "", ""},
                      Pick{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Click,
                           &link::InstrumentRecord::valveIndex, INT_MAX, "", ""}));

// After the replies Gasm2, Gasn0Xenon and Gasn1Krypton, index 1 picks Krypton and sends code 2.
// Index 2 falls outside that table and sends nothing, leaving the code at 2.
TEST_F(ChoiceListsTest, PickFromInstrumentGasTableUsesItsPositions) {
  Reply("Gasm2");
  Reply("Gasn0Xenon");
  Reply("Gasn1Krypton");
  changes.CBoxGasNames_Click(1);
  changes.CBoxGasNames_Click(2);
  EXPECT_EQ(Queued(), Strings{"Gasi2"});
  EXPECT_EQ(link.record.GasIndex, 2);
  EXPECT_EQ(form.Text("CBoxGasNames"), "Krypton");
}

// Index 2 is Purge, so a confirmation box comes first; Ok lets the pick go on to store code 3 and
// queue Vlvi3.
TEST_F(ChoiceListsTest, PurgeConfirmedWithOkQueuesVlvi3) {
  link.record.valveIndex = 1;
  boxes.answers = {MsgAnswer::Ok};
  changes.CBoxValveNames_Click(2);
  EXPECT_EQ(
      boxes.shown,
      (std::vector<ShownBox>{{"Purge Flow Controller?", "Valve Control", MsgButtons::OkCancel}}));
  EXPECT_EQ(Queued(), Strings{"Vlvi3"});
  EXPECT_EQ(link.record.valveIndex, 3);
  EXPECT_EQ(form.Text("CBoxValveNames"), "Purge");
}

// On Cancel the box text goes back to the entry for the code still in force: code 2 is Closed.
TEST_F(ChoiceListsTest, PurgeCancelledRestoresModeInForceAndSendsNothing) {
  link.record.valveIndex = 2;
  form.SetText("CBoxValveNames", "Purge");  // what the box shows once the entry is picked
  boxes.answers = {MsgAnswer::Cancel};
  changes.CBoxValveNames_Click(2);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(link.commQueue.empty());
  EXPECT_EQ(link.record.valveIndex, 2);
  EXPECT_EQ(form.Text("CBoxValveNames"), "Closed");
}

// Code 0 lies outside the valve codes 1 to 3, so restoring the text after Cancel leaves the box
// empty.
TEST_F(ChoiceListsTest, PurgeCancelledBeforeAnyValveModeShowsNothing) {
  form.SetText("CBoxValveNames", "Purge");
  boxes.answers = {MsgAnswer::Cancel};
  changes.CBoxValveNames_Click(2);
  EXPECT_TRUE(link.commQueue.empty());
  EXPECT_EQ(link.record.valveIndex, 0);
  EXPECT_EQ(form.Text("CBoxValveNames"), "");
}

// One show-current case: the box, its Change handler, the record field read, the stored code and
// the text the box must end up showing.
struct Shown {
  const char* box;
  Change change;
  Field field;
  int code;
  const char* expected;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.box << " code " << shown.code; }

class ShowCurrent : public ParamsTest, public ::testing::WithParamInterface<Shown> {};

// The binding runs the show-current operation on every edit of a box's text, so typing into a
// box is undone at once.
TEST_P(ShowCurrent, TypedTextRevertsToEntryAtCode) {
  const Shown& shown = GetParam();
  // Sets the code directly, as a reply would, before the box is edited.
  link.record.*shown.field = shown.code;
  form.SetText(shown.box, "typed text");
  (changes.*shown.change)();
  EXPECT_EQ(form.Text(shown.box), shown.expected);
  EXPECT_TRUE(link.commQueue.empty());
}

// Codes are one-based: 1 shows the first gas, 10 the last gas, 30 the last unit, and output code 2
// shows the second output entry.
INSTANTIATE_TEST_SUITE_P(
    InList, ShowCurrent,
    ::testing::Values(Shown{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Change,
                            &link::InstrumentRecord::GasIndex, 1, "Air"},
                      Shown{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Change,
                            &link::InstrumentRecord::GasIndex, 10, "Oxygen"},
                      Shown{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Change,
                            &link::InstrumentRecord::UnitIndex, 30, "lb/h"},
                      Shown{"CBoxOutputNames", &ParameterChanges::CBoxOutputNames_Change,
                            &link::InstrumentRecord::OutputIndex, 2, "0-10VDC/4-20mA"},
                      Shown{"CBoxSetpointNames", &ParameterChanges::CBoxSetpointNames_Change,
                            &link::InstrumentRecord::SetpointSourceIndex, 1,
                            "Duvoro Module/RS-232"},
                      Shown{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Change,
                            &link::InstrumentRecord::valveIndex, 3, "Purge"}));

// Code 0, one past each list's size, negative codes and the int extremes all leave the box text
// empty.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeShowsEmpty, ShowCurrent,
    ::testing::Values(Shown{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Change,
                            &link::InstrumentRecord::GasIndex, 0, ""},
                      Shown{"CBoxGasNames", &ParameterChanges::CBoxGasNames_Change,
                            &link::InstrumentRecord::GasIndex, 11, ""},
                      Shown{"CBoxUnitNames", &ParameterChanges::CBoxUnitNames_Change,
                            &link::InstrumentRecord::UnitIndex, 31, ""},
                      Shown{"CBoxOutputNames", &ParameterChanges::CBoxOutputNames_Change,
                            &link::InstrumentRecord::OutputIndex, -1, ""},
                      Shown{"CBoxSetpointNames", &ParameterChanges::CBoxSetpointNames_Change,
                            &link::InstrumentRecord::SetpointSourceIndex, 6, ""},
                      Shown{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Change,
                            &link::InstrumentRecord::valveIndex, INT_MIN, ""},
                      Shown{"CBoxValveNames", &ParameterChanges::CBoxValveNames_Change,
                            &link::InstrumentRecord::valveIndex, INT_MAX, ""}));

TEST_F(ChoiceListsTest, ReportedGasShowsAfterAKeystroke) {
  // Reply Gasi4 stores code 4, the fourth gas, so the stray keystroke is undone back to that name.
  Reply("Gasi4");
  form.SetText("CBoxGasNames", "Carbon Monoxidex");
  changes.CBoxGasNames_Change();
  EXPECT_EQ(form.Text("CBoxGasNames"), "Carbon Monoxide");
}

TEST_F(ChoiceListsTest, LettersTypedIntoUnitBoxLeaveCurrentUnitAndQueueNothing) {
  // Unti17 stores code 17, which shows "sl/m" as worked out above.
  Reply("Unti17");
  for (const char* typed : {"k", "kg", "kg/x"}) {
    form.SetText("CBoxUnitNames", typed);
    changes.CBoxUnitNames_Change();
    EXPECT_EQ(form.Text("CBoxUnitNames"), "sl/m");
  }
  EXPECT_TRUE(link.commQueue.empty());
}

}  // namespace
}  // namespace vevedo::params::testing
