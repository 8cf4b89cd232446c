/*
 * Checks MetricsText against whole expositions in the Prometheus text format. Each family is
 * written once, with its HELP and TYPE lines, followed by one series per instrument, in the same
 * fixed family order in every case. Gauges appear only for values the instrument has reported. The
 * readings and rejected counters and the link gauge are always written. A port label is added only
 * when the instrument has a port. Label values go through EscapeLabelValue.
 */
#include "record/metrics_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "protocol/frame_crc.h"
#include "protocol/reply.h"

namespace vevedo::record {
namespace {

// Applies replies in order through parsed, well-formed frames, as a link would.
protocol::InstrumentState StateFrom(std::initializer_list<std::string> replies) {
  protocol::InstrumentState state;
  for (const std::string& text : replies) {
    const protocol::Frame frame = protocol::BuildFrame(text);
    state.Apply(*protocol::ParseReply(frame));
  }
  return state;
}

// A controller that reported everything. The two Flow replies make the readings count 2 and leave
// 25.14 as the flow. Sini4 and Vlvi3 select the fourth set point source and the third valve mode.
const protocol::InstrumentState kController =
    StateFrom({"IdsnSIM1", "Type0", "Gasm0", "Gasn0Nitrogen", "Gasn1Helium", "Gasi2", "Unti17",
               "Fscl100.00", "Sini4", "Sinv25.50", "Vlvi3", "Flow25.13", "Flow25.14"});

// One case: the instruments passed to MetricsText and the exact text expected.
struct MetricsCase {
  std::string name;
  // Each entry holds, in order: optional port, state, rejected frame count, link up, and delivered
  // totals by unit.
  std::vector<InstrumentMetrics> instruments;
  std::string expected;
};

class MetricsTextTest : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(MetricsTextTest, WritesTheExposition) {
  EXPECT_EQ(MetricsText(GetParam().instruments), GetParam().expected);
}

// In "Controller", the totals are given sl first but printed g first, ordered by unit. Each valve
// mode and set point source gets a series, with 1 only on the one in force. In "NothingReported",
// an empty serial is still a label, and with no totals there is no delivered family. In
// "TwoPortsOneMeter", the meter's set point, source and valve are omitted even though it sent
// them. Its unknown gas and unit appear as empty labels, and Flow1e2 reads 100.
INSTANTIATE_TEST_SUITE_P(
    Instruments, MetricsTextTest,
    ::testing::Values(
        MetricsCase{"Controller",
                    {{std::nullopt, kController, 3, true, {{"sl", 12.5}, {"g", 0.25}}}},
                    "# HELP vevedo_mass_flow Mass flow, in the instrument's unit.\n"
                    "# TYPE vevedo_mass_flow gauge\n"
                    "vevedo_mass_flow{serial=\"SIM1\",gas=\"Helium\",unit=\"sl/m\"} 25.14\n"
                    "# HELP vevedo_setpoint Set point of a controller, in the instrument's unit.\n"
                    "# TYPE vevedo_setpoint gauge\n"
                    "vevedo_setpoint{serial=\"SIM1\",gas=\"Helium\",unit=\"sl/m\"} 25.5\n"
                    "# HELP vevedo_full_scale Full scale, in the instrument's unit.\n"
                    "# TYPE vevedo_full_scale gauge\n"
                    "vevedo_full_scale{serial=\"SIM1\",gas=\"Helium\",unit=\"sl/m\"} 100\n"
                    "# HELP vevedo_valve_mode 1 for the valve mode in force, 0 for the others.\n"
                    "# TYPE vevedo_valve_mode gauge\n"
                    "vevedo_valve_mode{serial=\"SIM1\",mode=\"Automatic\"} 0\n"
                    "vevedo_valve_mode{serial=\"SIM1\",mode=\"Closed\"} 0\n"
                    "vevedo_valve_mode{serial=\"SIM1\",mode=\"Purge\"} 1\n"
                    "# HELP vevedo_setpoint_source 1 for the set point source in force, 0 for "
                    "the others (a controller's).\n"
                    "# TYPE vevedo_setpoint_source gauge\n"
                    "vevedo_setpoint_source{serial=\"SIM1\",source=\"Duvoro Module/RS-232\"} 0\n"
                    "vevedo_setpoint_source{serial=\"SIM1\",source=\"0-5VDC\"} 0\n"
                    "vevedo_setpoint_source{serial=\"SIM1\",source=\"0-10VDC\"} 0\n"
                    "vevedo_setpoint_source{serial=\"SIM1\",source=\"1-5VDC\"} 1\n"
                    "vevedo_setpoint_source{serial=\"SIM1\",source=\"4-20mA\"} 0\n"
                    "# HELP vevedo_readings_total Flow readings received.\n"
                    "# TYPE vevedo_readings_total counter\n"
                    "vevedo_readings_total{serial=\"SIM1\"} 2\n"
                    "# HELP vevedo_rejected_frames_total Replies dropped for a bad check value.\n"
                    "# TYPE vevedo_rejected_frames_total counter\n"
                    "vevedo_rejected_frames_total{serial=\"SIM1\"} 3\n"
                    "# HELP vevedo_delivered_total Quantity delivered since the program started, "
                    "in the quantity of the instrument's unit.\n"
                    "# TYPE vevedo_delivered_total counter\n"
                    "vevedo_delivered_total{serial=\"SIM1\",unit=\"g\"} 0.25\n"
                    "vevedo_delivered_total{serial=\"SIM1\",unit=\"sl\"} 12.5\n"
                    "# HELP vevedo_link_up 1 while readings arrive (one in the last 2 s), else "
                    "0.\n"
                    "# TYPE vevedo_link_up gauge\n"
                    "vevedo_link_up{serial=\"SIM1\"} 1\n"},
        // Nothing reported yet: no gauge is invented, the counters and the link say so.
        MetricsCase{"NothingReported",
                    {{std::nullopt, {}, 0, false}},
                    "# HELP vevedo_readings_total Flow readings received.\n"
                    "# TYPE vevedo_readings_total counter\n"
                    "vevedo_readings_total{serial=\"\"} 0\n"
                    "# HELP vevedo_rejected_frames_total Replies dropped for a bad check value.\n"
                    "# TYPE vevedo_rejected_frames_total counter\n"
                    "vevedo_rejected_frames_total{serial=\"\"} 0\n"
                    "# HELP vevedo_link_up 1 while readings arrive (one in the last 2 s), else "
                    "0.\n"
                    "# TYPE vevedo_link_up gauge\n"
                    "vevedo_link_up{serial=\"\"} 0\n"},
        // Several instruments: every series carries its port; a meter has no set point or
        // valve even if it sent them; label values are escaped.
        MetricsCase{"TwoPortsOneMeter",
                    {{"1",
                      StateFrom({"IdsnA\"\\\nB", "Type1", "Sinv3.00", "Vlvi1", "Sini1", "Fscl50.00",
                                 "Flow1e2"}),
                      0, true},
                     {"2", StateFrom({"IdsnC", "Type0", "Vlvi2"}), 1, false}},
                    "# HELP vevedo_mass_flow Mass flow, in the instrument's unit.\n"
                    "# TYPE vevedo_mass_flow gauge\n"
                    "vevedo_mass_flow{port=\"1\",serial=\"A\\\"\\\\\\nB\",gas=\"\",unit=\"\"} 100\n"
                    "# HELP vevedo_full_scale Full scale, in the instrument's unit.\n"
                    "# TYPE vevedo_full_scale gauge\n"
                    "vevedo_full_scale{port=\"1\",serial=\"A\\\"\\\\\\nB\",gas=\"\",unit=\"\"} 50\n"
                    "# HELP vevedo_valve_mode 1 for the valve mode in force, 0 for the others.\n"
                    "# TYPE vevedo_valve_mode gauge\n"
                    "vevedo_valve_mode{port=\"2\",serial=\"C\",mode=\"Automatic\"} 0\n"
                    "vevedo_valve_mode{port=\"2\",serial=\"C\",mode=\"Closed\"} 1\n"
                    "vevedo_valve_mode{port=\"2\",serial=\"C\",mode=\"Purge\"} 0\n"
                    "# HELP vevedo_readings_total Flow readings received.\n"
                    "# TYPE vevedo_readings_total counter\n"
                    "vevedo_readings_total{port=\"1\",serial=\"A\\\"\\\\\\nB\"} 1\n"
                    "vevedo_readings_total{port=\"2\",serial=\"C\"} 0\n"
                    "# HELP vevedo_rejected_frames_total Replies dropped for a bad check value.\n"
                    "# TYPE vevedo_rejected_frames_total counter\n"
                    "vevedo_rejected_frames_total{port=\"1\",serial=\"A\\\"\\\\\\nB\"} 0\n"
                    "vevedo_rejected_frames_total{port=\"2\",serial=\"C\"} 1\n"
                    "# HELP vevedo_link_up 1 while readings arrive (one in the last 2 s), else "
                    "0.\n"
                    "# TYPE vevedo_link_up gauge\n"
                    "vevedo_link_up{port=\"1\",serial=\"A\\\"\\\\\\nB\"} 1\n"
                    "vevedo_link_up{port=\"2\",serial=\"C\"} 0\n"}),
    [](const ::testing::TestParamInfo<MetricsCase>& info) { return info.param.name; });

// The tab is left as it is; only backslash, quote and line feed gain a backslash.
TEST(EscapeLabelValue, EscapesBackslashQuoteAndLineFeedOnly) {
  EXPECT_EQ(EscapeLabelValue("a\\b\"c\nd\te"), "a\\\\b\\\"c\\nd\te");
}

}  // namespace
}  // namespace vevedo::record
