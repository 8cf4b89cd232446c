/*
 * Tests the info output built from an instrument's state, both as JSON and as aligned key-value
 * text. It also tests the JSON string and number writers that output rests on, and
 * ConfigurationWatch, which tracks which replies have arrived. States come from StateFrom, which
 * takes raw reply texts, or from the ready-made ControllerState. The JSON keeps a fixed key order
 * and writes null for anything not reported, while the human form writes a dash instead.
 */
#include "cli/info_text.h"

#include <gtest/gtest.h>

#include "cli/configuration_watch.h"
#include "cli/json_text.h"
#include "tests/cli/state_builder.h"

namespace vevedo::cli {
namespace {

using testing::ControllerState;
using testing::StateFrom;

TEST(InfoJson, HoldsEveryKeyInOrderWithNumbersAsNumbers) {
  EXPECT_EQ(InfoJson(ControllerState()),
            R"({"serial":"SIM0000012345678","firmware":"02.31","kind":"controller",)"
            R"("gas":"Helium","gases":["Nitrogen","Helium","Carbon Dioxide"],"unit":"sl/m",)"
            R"("output":"0-10VDC/4-20mA","full_scale":100,"max_full_scale":200,)"
            R"("setpoint_source":"Duvoro Module/RS-232","setpoint":25.5,"valve":"Automatic",)"
            R"("flow":25.13})"
            "\n");
}

TEST(InfoJson, NullForWhatWasNotReportedAndNoSetPointOnAMeter) {
  EXPECT_EQ(InfoJson({}),
            R"({"serial":null,"firmware":null,"kind":null,"gas":null,"gases":null,"unit":null,)"
            R"("output":null,"full_scale":null,"max_full_scale":null,"setpoint_source":null,)"
            R"("setpoint":null,"valve":null,"flow":null})"
            "\n");
  // A meter may still send set point replies; they are no part of a meter's configuration.
  const auto meter = StateFrom({"Type1", "Sinv25.00", "Vlvi2", "Sini1", "Gasi7", "Flow40.5"});
  // Set point, its source and valve stay null for a meter even though Sinv, Sini and Vlvi replies
  // arrived. The gas also stays null, since Gasi7 came with no gas names.
  EXPECT_EQ(InfoJson(meter),
            R"({"serial":null,"firmware":null,"kind":"meter","gas":null,"gases":null,"unit":null,)"
            R"("output":null,"full_scale":null,"max_full_scale":null,"setpoint_source":null,)"
            R"("setpoint":null,"valve":null,"flow":40.5})"
            "\n");
}

TEST(InfoJson, NeverShowsThePassword) {
  // Xwrd9876 is a password reply, and the serial 9876X shares its digits, so the checks below must
  // tell the two apart.
  const std::string json = InfoJson(StateFrom({"Xwrd9876", "Idsn9876X"}));
  EXPECT_EQ(json.find("Xwrd"), std::string::npos);
  EXPECT_EQ(json.find("password"), std::string::npos);
  // A leaked password would appear as a string ending in 9876 and a quote, while the serial has
  // 9876 followed by X.
  EXPECT_EQ(json.find("9876\""), std::string::npos);  // only inside the serial "9876X"
  EXPECT_EQ(InfoHuman(StateFrom({"Xwrd9876"})).find("9876"), std::string::npos);
}

TEST(InfoHuman, AlignsKeyValueLines) {
  // Keys are padded to 17 characters, the length of "setpoint_source:" plus one space. Gases are
  // listed with a 1-based number before each name.
  EXPECT_EQ(InfoHuman(ControllerState()),
            "serial:          SIM0000012345678\n"
            "firmware:        02.31\n"
            "kind:            controller\n"
            "gas:             Helium\n"
            "gases:           1 Nitrogen, 2 Helium, 3 Carbon Dioxide\n"
            "unit:            sl/m\n"
            "output:          0-10VDC/4-20mA\n"
            "full_scale:      100\n"
            "max_full_scale:  200\n"
            "setpoint_source: Duvoro Module/RS-232\n"
            "setpoint:        25.5\n"
            "valve:           Automatic\n"
            "flow:            25.13\n");
  // With nothing reported, each value is a dash. The 17 key characters, the dash and a newline
  // make 19, and the next 5 begin the firmware line.
  EXPECT_EQ(InfoHuman({}).substr(0, 24), "serial:          -\nfirmw");
}

TEST(InfoHuman, ShowsNoControlCharactersTheInstrumentSent) {
  // Escape and bell bytes inside the serial and a gas name must vanish, while the printable text
  // around them stays.
  const std::string text = InfoHuman(StateFrom({"Idsn\x1b[2Jevil\x07", "Gasm0",
                                                "Gasn0A\x1b"
                                                "B",
                                                "Gasi1"}));
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("evil"), std::string::npos);
}

TEST(JsonString, EscapesQuotesControlsAndBadBytes) {
  EXPECT_EQ(JsonString("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(JsonString(std::string("\x01\n\x7f", 3)), R"("\u0001\u000a\u007f")");
  EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  // Valid UTF-8 passes through as it is. Each byte that fails to decode becomes one U+FFFD, so a
  // lone FF and a lone C3 give two.
  EXPECT_EQ(JsonString("\xFF\xC3"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // An encoded surrogate is rejected byte by byte, which gives three replacements.
  EXPECT_EQ(JsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");  // surrogate
}

TEST(JsonNumber, ShortestTextThatReadsBack) {
  EXPECT_EQ(JsonNumber(25.13), "25.13");
  EXPECT_EQ(JsonNumber(100.0), "100");
  // Negative zero prints as plain 0. The sum 0.1 + 0.2 keeps all 17 digits because any shorter
  // text would read back as 0.3.
  EXPECT_EQ(JsonNumber(-0.0), "0");
  EXPECT_EQ(JsonNumber(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(JsonNumber(std::optional<double>{}), "null");
}

TEST(ConfigurationWatch, CompleteOnceEveryReplyAndAReadingArrived) {
  // kConfigurationAndReading also waits for a Flow reading, while kConfiguration waits only for
  // configuration replies.
  ConfigurationWatch watch(Awaiting::kConfigurationAndReading);
  ConfigurationWatch configurationOnly(Awaiting::kConfiguration);
  protocol::InstrumentState state;
  EXPECT_FALSE(watch.Complete(state));
  using protocol::Command;
  for (Command command : {Command::Idsn, Command::Vers, Command::Type, Command::Gasm, Command::Gasn,
                          Command::Gasi, Command::Unti, Command::Outi, Command::Fscl, Command::Fsmx,
                          Command::Sini, Command::Sinv, Command::Vlvi}) {
    watch.Saw(command);
    configurationOnly.Saw(command);
  }
  // Missing lists the replies not yet seen in a fixed order, here Xwrd before Flow.
  EXPECT_EQ(watch.Missing(state), (std::vector<std::string>{"Xwrd", "Flow"}));
  EXPECT_EQ(configurationOnly.Missing(state), (std::vector<std::string>{"Xwrd"}));
  watch.Saw(Command::Xwrd);
  configurationOnly.Saw(Command::Xwrd);
  // A change needs the configuration only, not a reading.
  EXPECT_TRUE(configurationOnly.Complete(state));
  EXPECT_EQ(watch.Missing(state), (std::vector<std::string>{"Flow"}));
  watch.Saw(Command::Flow);
  EXPECT_TRUE(watch.Complete(state));
  watch.Reset();
  // Reset forgets every reply seen, so SawAnything is false again.
  EXPECT_FALSE(watch.SawAnything());
}

// A gas name lost on the line leaves the table short with only a dropped frame to show for it:
// the table counts once one arrives with nothing dropped between its start and its end.
TEST(ConfigurationWatch, AGasTableWithAFrameLostInItIsNotWhole) {
  ConfigurationWatch watch(Awaiting::kConfigurationAndReading);
  using protocol::Command;
  const protocol::InstrumentState meter = StateFrom({"Type1"});
  for (Command command : {Command::Idsn, Command::Vers, Command::Type, Command::Unti, Command::Outi,
                          Command::Fscl, Command::Fsmx, Command::Xwrd, Command::Flow}) {
    // The second argument is the count compared between a gas table's start and its end. Every
    // fixed reply here carries 2.
    watch.Saw(command, 2);
  }
  watch.Saw(Command::Gasm, 2);
  watch.Saw(Command::Gasn, 2);
  watch.Saw(Command::Gasn, 3);  // one frame was dropped before this name
  watch.Saw(Command::Gasi, 3);
  // Gasm at 2 and Gasi at 3 differ, so the table is not whole and Gasn is still reported missing.
  EXPECT_EQ(watch.Missing(meter), (std::vector<std::string>{"Gasn"}));
  watch.Saw(Command::Gasm, 3);
  watch.Saw(Command::Gasi, 4);  // the last name lost: nothing but the count tells
  EXPECT_EQ(watch.Missing(meter), (std::vector<std::string>{"Gasn"}));
  watch.Saw(Command::Gasi, 5);  // an end without its start proves nothing
  // Gasi at 5 has no Gasm at 5 before it, so it closes no table.
  EXPECT_FALSE(watch.Complete(meter));
  watch.Saw(Command::Gasm, 9);
  watch.Saw(Command::Gasn, 9);
  watch.Saw(Command::Gasi, 9);
  // Gasm, Gasn and Gasi all at 9 make a whole table.
  EXPECT_TRUE(watch.Complete(meter));
}

TEST(ConfigurationWatch, AMeterIsNotWaitedOnForSetPointAndValve) {
  ConfigurationWatch watch(Awaiting::kConfigurationAndReading);
  using protocol::Command;
  for (Command command :
       {Command::Idsn, Command::Vers, Command::Type, Command::Gasm, Command::Gasi, Command::Unti,
        Command::Outi, Command::Fscl, Command::Fsmx, Command::Xwrd, Command::Flow}) {
    watch.Saw(command);
  }
  // A meter (Type1) is complete without Sini, Sinv and Vlvi. It also counts as complete even
  // though this watch never saw Gasn, only Gasm and Gasi.
  EXPECT_TRUE(watch.Complete(StateFrom({"Type1"})));
  // A controller (Type0) still needs those three replies.
  EXPECT_EQ(watch.Missing(StateFrom({"Type0"})),
            (std::vector<std::string>{"Sini", "Sinv", "Vlvi"}));
}

}  // namespace
}  // namespace vevedo::cli
