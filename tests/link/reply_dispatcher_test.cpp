/*
 * Checks how DeviceLink acts on a reply that has passed its check. The first four characters name
 * the reply, and only exact-case names act. The rest of the reply is parsed as a value, shown with
 * four significant digits in the stored decimal mark, and applied to the InstrumentRecord, the
 * form's texts and lists, and the window hooks. The table-driven test builds an expected record
 * and form from the actual ones before the reply, applies only what the row names, and compares
 * everything, so any change the row does not name fails. Other tests cover the flow-reply cycle,
 * the gas table, out-of-range positions and locale independence.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "link/device_link.h"
#include "link_test_support.h"
#include "protocol/frame_crc.h"

namespace vevedo::link {
namespace {

using protocol::BuildFrame;
using protocol::FrameCrc;
using protocol::kEndOfFrame;

using link_test::Bytes;
using link_test::Describe;
using link_test::EventLog;

// Each test gets a fresh LinkFixture, whose port hands out at most 24 bytes per read.
class DispatchReply : public ::testing::Test, public link_test::LinkFixture {};

// One reply's effect: the replies that set the scene, the reply itself, and everything it is to
// change. Whatever a row does not name must stay as it was.
struct ReplyEffect {
  std::string label;
  // Replies received before the measured one, whose hook calls are cleared from the log.
  std::vector<std::string> before;
  std::string reply;
  // Edits the expected record; nullptr means the reply must leave the record unchanged.
  std::function<void(InstrumentRecord&)> record;
  // Control texts the reply must set; every other control must keep its text.
  std::vector<std::pair<std::string, std::string>> texts;
  // The exact hook calls the reply must make, in order.
  EventLog hooks;
  // Lists the reply must replace; defaults to none, so most rows can omit it.
  std::vector<std::pair<std::string, std::vector<std::string>>> lists = {};
};

// Prints the reply text as the parameter's name in failure output.
void PrintTo(const ReplyEffect& row, std::ostream* out) { *out << row.reply; }

class ReplyEffects : public DispatchReply, public ::testing::WithParamInterface<ReplyEffect> {};

TEST_P(ReplyEffects, ChangeExactlyWhatTheNameSays) {
  const ReplyEffect& row = GetParam();
  for (const std::string& text : row.before) ReceiveReply(text);
  // Only the measured reply's hook calls are compared, not those of the setup replies.
  log.clear();

  // Starts from the record as the setup replies left it, so only the row's own changes differ.
  InstrumentRecord expected = link.record;
  if (row.record) row.record(expected);
  // A second form of the same layout receives every control's current text and list, so a change
  // to any unnamed control shows up as a difference.
  form::Form expectedForm;
  form::BuildMeterDuderaMain(expectedForm);
  for (const auto& control : form.Controls()) {
    expectedForm.SetText(control->name, control->text);
    expectedForm.SetList(control->name, control->list);
  }
  for (const auto& [name, text] : row.texts) expectedForm.SetText(name, text);
  for (const auto& [name, list] : row.lists) expectedForm.SetList(name, list);

  // Sent as a built frame, so it takes the same read, cut and check path as real input.
  ReceiveReply(row.reply);

  // Describe() compares field by field, so a failure names the field that differs.
  EXPECT_EQ(Describe(link.record), Describe(expected));
  EXPECT_EQ(Describe(form), Describe(expectedForm));
  EXPECT_EQ(log, row.hooks);
}

// The hook calls a unit change makes, in the order they are expected.
const EventLog kThreeReadouts = {"ShowSetpointScr", "ShowValveScr", "ShowFullScaleScr"};

// Values are shown with four significant digits: 12.5 becomes "12.50", 100 becomes "100.0" and 5
// becomes "5.000". Unit positions start at 1 in the 30-entry unit list, so Unti17 shows the 17th
// entry, "sl/m", and Unti5 shows "Ncc/m". Sini1 shows the set point in SetPBox, and Sini2 and
// Sini3 do not. Names in the wrong case, and unknown names, change nothing at all.
INSTANTIATE_TEST_SUITE_P(
    ByName, ReplyEffects,
    ::testing::Values(
        ReplyEffect{"Flow",
                    {},
                    "Flow12.5",
                    [](InstrumentRecord& r) { r.FlowText = "12.50"; },
                    {},
                    {"ShowMassFlowScr"}},
        ReplyEffect{"Fscl",
                    {},
                    "Fscl100",
                    [](InstrumentRecord& r) { r.FullScaleText = "100.0"; },
                    {{"FullScaleBox", "100.0"}},
                    {"ShowFullScaleScr"}},
        ReplyEffect{"Fsmx",
                    {"Unti17"},
                    "Fsmx100",
                    nullptr,
                    {{"MaxFSLbl", "Max Full Scale 100.0 sl/m"}},
                    {}},
        ReplyEffect{
            "FsmxBeforeUnit", {}, "Fsmx5", nullptr, {{"MaxFSLbl", "Max Full Scale 5.000 "}}, {}},
        ReplyEffect{"SinvDigitalSource",
                    {"Sini1"},
                    "Sinv4.6",
                    [](InstrumentRecord& r) { r.SetpointText = "4.600"; },
                    {{"SetPBox", "4.600"}},
                    {"ShowSetpointScr"}},
        ReplyEffect{"SinvAnalogueSource",
                    {"Sini2"},
                    "Sinv4.6",
                    [](InstrumentRecord& r) { r.SetpointText = "4.600"; },
                    {},
                    {"ShowSetpointScr"}},
        ReplyEffect{"Vlvi",
                    {},
                    "Vlvi2",
                    [](InstrumentRecord& r) { r.valveIndex = 2; },
                    {},
                    {"CBoxValveNames_Change", "ShowValveScr"}},
        ReplyEffect{"Xwrd",
                    {},
                    "Xwrd0042",
                    [](InstrumentRecord& r) { r.InstrumentPassword = "0042"; },
                    {},
                    {"ApplyPasswordLock"}},
        ReplyEffect{"Vers", {}, "VersV2.1b7", nullptr, {{"FirmwareLabel", "V2.1b7"}}, {}},
        ReplyEffect{
            "Idsn", {}, "IdsnSN12A-0007 ", nullptr, {{"SerialNumberLabel", "SN12A-0007 "}}, {}},
        ReplyEffect{"Gasi",
                    {},
                    "Gasi3",
                    [](InstrumentRecord& r) { r.GasIndex = r.InstrumentGasIndex = 3; },
                    {},
                    {"CBoxGasNames_Change", "ShowSetpointScr", "ShowValveScr", "ShowFullScaleScr"}},
        ReplyEffect{"Unti",
                    {},
                    "Unti17",
                    [](InstrumentRecord& r) { r.UnitIndex = 17; },
                    {{"CBoxUnitNames", "sl/m"}},
                    kThreeReadouts},
        ReplyEffect{"Outi",
                    {},
                    "Outi2",
                    [](InstrumentRecord& r) { r.OutputIndex = 2; },
                    {},
                    {"CBoxOutputNames_Change"}},
        ReplyEffect{"SiniDigitalSource",
                    {"Sinv4.6"},
                    "Sini1",
                    [](InstrumentRecord& r) { r.SetpointSourceIndex = 1; },
                    {{"SetPBox", "4.600"}},
                    {"CBoxSetpointNames_Change"}},
        ReplyEffect{"SiniAnalogueSource",
                    {"Sinv4.6"},
                    "Sini3",
                    [](InstrumentRecord& r) { r.SetpointSourceIndex = 3; },
                    {},
                    {"CBoxSetpointNames_Change"}},
        ReplyEffect{"Gasm", {}, "Gasm0", nullptr, {}, {}, {{"CBoxGasNames", {}}}},
        ReplyEffect{"TypeMeter",
                    {},
                    "Type1",
                    [](InstrumentRecord& r) { r.IsMeter = r.RelayoutPending = true; },
                    {},
                    {"LayoutMainWindow"}},
        ReplyEffect{"TypeController",
                    {"Type1"},
                    "Type0",
                    [](InstrumentRecord& r) {
                      // Type1 in the setup already set RelayoutPending, so both fields are set
                      // explicitly here.
                      r.IsMeter = false;
                      r.RelayoutPending = true;
                    },
                    {},
                    {"LayoutMainWindow"}},
        ReplyEffect{"Uerr", {}, "Uerr3", nullptr, {}, {}},
        ReplyEffect{"Ffs",
                    {"Unti5"},
                    "?Ffs250",
                    nullptr,
                    {{"MaxFSLbl", "Max Full Scale 250.0 Ncc/m"}},
                    {"ShowFullScaleScr"}},
        ReplyEffect{"UnknownName", {}, "Zero0", nullptr, {}, {}},
        ReplyEffect{"LowerCaseName", {}, "flow12.5", nullptr, {}, {}},
        ReplyEffect{"UpperCaseName", {}, "GASI3", nullptr, {}, {}},
        ReplyEffect{"MixedCaseName", {}, "TYpe1", nullptr, {}, {}}),
    [](const ::testing::TestParamInfo<ReplyEffect>& info) { return info.param.label; });

// The two earlier flow replies move the counters off their start, so an unwanted reset would also
// show up as a change.
TEST_F(DispatchReply, BadCheckValueChangesNothing) {
  ReceiveReply("Flow1");
  ReceiveReply("Flow2");
  const std::string before = State();
  log.clear();

  // Changes a value digit while keeping the old check bytes.
  Bytes corruptValue = BuildFrame("Flow12.5");
  corruptValue[5] = '3';
  Bytes corruptCheck = BuildFrame("Flow12.5");
  // Flips one bit in the byte just before the end mark.
  corruptCheck[corruptCheck.size() - 2] ^= 0x40;
  Bytes corruptName = BuildFrame("Vers1.0");
  // Changes the first letter of the name; like the other two, this makes the check fail, so
  // nothing acts.
  corruptName[0] = 'W';
  for (const Bytes& frame : {corruptValue, corruptCheck, corruptName}) Receive(frame);

  EXPECT_TRUE(log.empty());
  EXPECT_EQ(State(), before);
}

// Every third flow reply also refreshes one other readout, rotating through set point, valve and
// full scale. The counter wraps at nine, so after 12 replies FlowReplyCount is 12 mod 9 = 3.
TEST_F(DispatchReply, FlowRepliesRefreshTheOtherReadoutsInACycleOfNine) {
  std::vector<EventLog> refreshes;
  for (int reply = 1; reply <= 12; ++reply) {
    log.clear();
    ReceiveReply("Flow" + std::to_string(reply));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "ShowMassFlowScr");
    refreshes.emplace_back(log.begin() + 1, log.end());
  }
  const EventLog none;
  const std::vector<EventLog> expected = {
      none, none, {"ShowSetpointScr"},  none, none, {"ShowValveScr"},
      none, none, {"ShowFullScaleScr"}, none, none, {"ShowSetpointScr"}};
  EXPECT_EQ(refreshes, expected);
  EXPECT_EQ(link.FlowReplyCount, 3);
}

// The first reply leaves the label as it was. From the second on, it rotates through "/", "-" and
// "\\".
TEST_F(DispatchReply, ActivityIndicatorTurnsFromTheSecondFlowReply) {
  form.SetText("RunningLabel", "*");
  std::vector<std::string> captions;
  for (int reply = 0; reply < 7; ++reply) {
    ReceiveReply("Flow5");
    captions.push_back(form.Text("RunningLabel"));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"*", "/", "-", "\\", "/", "-", "\\"}));
}

// The first flow reply changes commCount from 0 to 47 and leaves the label empty.
TEST_F(DispatchReply, FirstFlowReplyOnlyArmsTheIndicator) {
  EXPECT_EQ(link.commCount, 0);
  ReceiveReply("Flow5");
  EXPECT_EQ(link.commCount, 47);
  EXPECT_EQ(form.Text("RunningLabel"), "");
}

// After Gasm0 clears the list, a Gasn entry is appended only when its index equals the current
// list size. A repeated index, a skipped index and a rewrite of index 0 are all ignored, and
// building the table calls no hooks.
TEST_F(DispatchReply, GasTableIsTakenInOrderFromZero) {
  for (const char* reply : {"Gasm0", "Gasn0Air", "Gasn1Argon"}) ReceiveReply(reply);
  const std::vector<std::string> airAndArgon = {"Air", "Argon"};
  EXPECT_EQ(form.Get("CBoxGasNames").list, airAndArgon);

  ReceiveReply("Gasn1Helium");
  ReceiveReply("Gasn3Neon");
  ReceiveReply("Gasn0Xenon");
  EXPECT_EQ(form.Get("CBoxGasNames").list, airAndArgon);

  ReceiveReply("Gasn2Carbon Dioxide");
  EXPECT_EQ(form.Get("CBoxGasNames").list,
            (std::vector<std::string>{"Air", "Argon", "Carbon Dioxide"}));
  EXPECT_TRUE(log.empty());
}

// The list built by FillChoiceLists has ten entries, and without a preceding Gasm the entry leaves
// it as it is.
TEST_F(DispatchReply, GasEntryWithoutAPrecedingClearIsIgnored) {
  const std::vector<std::string> defaults = form.Get("CBoxGasNames").list;
  ASSERT_EQ(defaults.size(), 10u);
  ReceiveReply("Gasn0Air");
  EXPECT_EQ(form.Get("CBoxGasNames").list, defaults);
}

// Gasn10 would be an eleventh entry and is ignored. Gasn1 has no name and names an index that is
// already filled.
TEST_F(DispatchReply, GasTableHoldsAtMostTenEntries) {
  ReceiveReply("Gasm0");
  for (int digit = 0; digit <= 9; ++digit) {
    ReceiveReply("Gasn" + std::to_string(digit) + "Gas" + std::to_string(digit));
  }
  ReceiveReply("Gasn10Gas10");
  ReceiveReply("Gasn1");
  ASSERT_EQ(form.Get("CBoxGasNames").list.size(), 10u);
  EXPECT_EQ(form.Get("CBoxGasNames").list.back(), "Gas9");
}

// Only source 1 writes SetPBox. Switching to source 1 shows the stored value, and a source-5 reply
// still updates SetpointText but not the box.
TEST_F(DispatchReply, SinvFillsTheSetPointBoxOnlyForTheDigitalSource) {
  ReceiveReply("Sini2");
  ReceiveReply("Sinv4.6");
  EXPECT_EQ(form.Text("SetPBox"), "");
  ReceiveReply("Sini1");
  EXPECT_EQ(form.Text("SetPBox"), "4.600");
  ReceiveReply("Sinv13.7");
  EXPECT_EQ(form.Text("SetPBox"), "13.70");
  ReceiveReply("Sini5");
  ReceiveReply("Sinv2.6");
  EXPECT_EQ(form.Text("SetPBox"), "13.70");
  EXPECT_EQ(link.record.SetpointText, "2.600");
}

// Letters, blanks and dashes pass through unchanged, with no numeric formatting.
TEST_F(DispatchReply, IdentityTextsAreShownExactlyAsReceived) {
  ReceiveReply("Vers1.06b-rc2");
  ReceiveReply("Idsn00A17X 3");
  EXPECT_EQ(form.Text("FirmwareLabel"), "1.06b-rc2");
  EXPECT_EQ(form.Text("SerialNumberLabel"), "00A17X 3");
}

// A position outside its list ends the reply where it fails; what it did before stays done and
// the next reply is handled normally.
struct OutOfRange {
  // The out-of-range reply.
  std::string reply;
  // What that reply still stores before it stops; nullptr means nothing.
  std::function<void(InstrumentRecord&)> kept;
  // A valid reply of the same kind, sent afterwards to show the link still acts.
  std::string next;
  std::function<bool(const InstrumentRecord&)> nextActed;
};

void PrintTo(const OutOfRange& row, std::ostream* out) { *out << row.reply; }

class OutOfRangePositions : public DispatchReply,
                            public ::testing::WithParamInterface<OutOfRange> {};

// Unti17 first gives the unit a valid position, so an unwanted form change would show up in the
// comparison.
TEST_P(OutOfRangePositions, EndTheReplyAndKeepEarlierActions) {
  ReceiveReply("Unti17");
  log.clear();
  InstrumentRecord expected = link.record;
  if (GetParam().kept) GetParam().kept(expected);
  const std::string formBefore = Describe(form);

  ReceiveReply(GetParam().reply);
  EXPECT_EQ(Describe(link.record), Describe(expected));
  EXPECT_EQ(Describe(form), formBefore);
  EXPECT_TRUE(log.empty());

  ReceiveReply(GetParam().next);
  EXPECT_TRUE(GetParam().nextActed(link.record)) << Describe(link.record);
}

// Unit positions 99, 0 and -3 are stored but change no text and call no hooks. The other values
// lie beyond the integer or double range and store nothing at all.
INSTANTIATE_TEST_SUITE_P(
    DispatchReply, OutOfRangePositions,
    ::testing::Values(
        OutOfRange{"Unti99", [](InstrumentRecord& r) { r.UnitIndex = 99; }, "Unti5",
                   [](const InstrumentRecord& r) { return r.UnitIndex == 5; }},
        OutOfRange{"Unti0", [](InstrumentRecord& r) { r.UnitIndex = 0; }, "Unti5",
                   [](const InstrumentRecord& r) { return r.UnitIndex == 5; }},
        OutOfRange{"Unti-3", [](InstrumentRecord& r) { r.UnitIndex = -3; }, "Unti5",
                   [](const InstrumentRecord& r) { return r.UnitIndex == 5; }},
        OutOfRange{"Vlvi70000", nullptr, "Vlvi3",
                   [](const InstrumentRecord& r) { return r.valveIndex == 3; }},
        OutOfRange{"Gasi1e300", nullptr, "Gasi2",
                   [](const InstrumentRecord& r) { return r.InstrumentGasIndex == 2; }},
        OutOfRange{"Outi-1e9", nullptr, "Outi3",
                   [](const InstrumentRecord& r) { return r.OutputIndex == 3; }},
        OutOfRange{"Sini1e999", nullptr, "Sini2",
                   [](const InstrumentRecord& r) { return r.SetpointSourceIndex == 2; }},
        OutOfRange{"Flow1e999", nullptr, "Flow7",
                   [](const InstrumentRecord& r) { return r.FlowText == "7.000"; }}));

// State() includes FlowReplyCount and commCount, so an unparsable flow must not advance the cycle
// or the indicator.
TEST_F(DispatchReply, FlowBeyondDoubleRangeLeavesTheCycleAlone) {
  ReceiveReply("Flow1");
  const std::string before = State();
  log.clear();
  ReceiveReply("Flow-1e999");
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(log.empty());
}

// The valve list has three entries, yet position 9 is stored and the hooks are still called.
TEST_F(DispatchReply, PositionOutsideTheListStillStoresAndCallsTheShowOperations) {
  // The show-current operations and readouts decide what an unknown position looks like.
  ReceiveReply("Vlvi9");
  EXPECT_EQ(link.record.valveIndex, 9);
  EXPECT_EQ(log, (EventLog{"CBoxValveNames_Change", "ShowValveScr"}));
}

// Before any unit reply, the unit name is empty and only the trailing blank remains. The label is
// built only by Fsmx, so a later unit change does not rewrite it. Position 30 is the last unit,
// "lb/h".
TEST_F(DispatchReply, MaxFullScaleNamesTheUnitAtTheTimeOfTheReply) {
  ReceiveReply("Fsmx100");
  EXPECT_EQ(form.Text("MaxFSLbl"), "Max Full Scale 100.0 ");
  ReceiveReply("Unti30");
  EXPECT_EQ(form.Text("MaxFSLbl"), "Max Full Scale 100.0 ");
  ReceiveReply("Fsmx1500");
  EXPECT_EQ(form.Text("MaxFSLbl"), "Max Full Scale 1500 lb/h");
}

// Parsing skips leading blanks and stops at the first character that cannot continue the number.
// "abc" reads as 0, and "2.0" gives position 2, shown as "scc/m".
TEST_F(DispatchReply, NumericValueIgnoresLeadingBlanksAndTrailingText) {
  ReceiveReply("Flow  3.14159 sl/m");
  EXPECT_EQ(link.record.FlowText, "3.142");
  ReceiveReply("Fsclabc");
  EXPECT_EQ(link.record.FullScaleText, "0.000");
  ReceiveReply("Unti2.0");
  EXPECT_EQ(link.record.UnitIndex, 2);
  EXPECT_EQ(form.Text("CBoxUnitNames"), "scc/m");
}

// The separator changes only the displayed text; replies are still read with '.'.
TEST_F(DispatchReply, DisplayUsesTheStoredDecimalMark) {
  link.SetDecimalSeparator(',');
  ReceiveReply("Flow12.5");
  ReceiveReply("Fscl1.5");
  EXPECT_EQ(link.record.FlowText, "12,50");
  EXPECT_EQ(form.Text("FullScaleBox"), "1,500");
}

// Restores the C locale whatever the test does.
class CLocaleGuard {
 public:
  // Resets both the C locale and the C++ global locale, even when the test skips or fails.
  ~CLocaleGuard() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
};

// Tries several common names for a locale with a decimal comma and skips if none is installed.
// Under that locale "1,5" still stops at the comma and reads as 1.000, so parsing does not follow
// the C locale.
TEST_F(DispatchReply, NumericValueIgnoresACommaLocale) {
  CLocaleGuard guard;
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");

  ReceiveReply("Flow12.5");
  ReceiveReply("Sinv1,5");
  EXPECT_EQ(link.record.FlowText, "12.50");
  EXPECT_EQ(link.record.SetpointText, "1.000");
}

// A comma as the C++ global locale's decimal point, available on every machine.
class CommaPoint : public std::numpunct<char> {
 protected:
  // A comma for the decimal point and a dot between groups of three, so 1235 would print as
  // "1.235" if the global locale were used.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(DispatchReply, NumericValueIgnoresTheGlobalStreamLocale) {
  CLocaleGuard guard;
  // The global locale takes ownership of the facet.
  std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  ReceiveReply("Flow1234.5");
  ReceiveReply("Fscl12.5");
  // 1234.5 rounds to four significant digits as "1235", with no grouping dot.
  EXPECT_EQ(link.record.FlowText, "1235");
  EXPECT_EQ(link.record.FullScaleText, "12.50");
}

TEST_F(DispatchReply, FrameShorterThanEightBytesIsNotLookedAt) {
  // The end index is consistent at 6, but the frame is 7 bytes, under the 8-byte minimum.
  link.replyFrame = BuildFrame("Type");
  link.replyCrIndex = 6;
  link.DispatchReply();
  EXPECT_TRUE(log.empty());
}

TEST_F(DispatchReply, InconsistentEndIndexIsIgnored) {
  link.replyFrame = BuildFrame("Type1");
  // An end index past the frame and a negative one are both rejected before the reply is read, so
  // Type1 never sets RelayoutPending.
  link.replyCrIndex = 40;
  link.DispatchReply();
  link.replyCrIndex = -1;
  link.DispatchReply();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(link.record.RelayoutPending);
}

}  // namespace
}  // namespace vevedo::link
