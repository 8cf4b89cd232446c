/*
 * Checks the Prometheus-style text that HubMetricsText renders from a HubCore. It has a
 * client-count gauge, then four dropped-frame counters per client, one per reason, and a count of
 * that client's frames that reached the line. Clients are added with AddClient and fed raw bytes
 * through FromClient. They are then drained by NextForLine, whose pacing decides how many frames
 * reach the line. After RemoveClient, every line labelled with that client is gone.
 */
#include "cli/hub_metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/frame_crc.h"

namespace vevedo::cli {
namespace {

// Hands the string's bytes to the hub unchanged as client input, so a test can mix whole frames
// with loose bytes.
void Send(HubCore& hub, int id, const std::string& bytes) {
  hub.FromClient(id, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Wraps the text in a complete frame through BuildFrame, the way a client would send it.
std::string Whole(std::string_view text) {
  const protocol::Frame frame = protocol::BuildFrame(text);
  return {frame.begin(), frame.end()};
}

TEST(HubMetricsText, CountsClientsAndEachClientsDroppedFramesByReason) {
  HubCore hub;
  const int flooder = hub.AddClient("127.0.0.1:40000", false, OutputOverflow::kDisconnect);
  const int watcher = hub.AddClient("Comm Port 5", true, OutputOverflow::kDropOldest);
  // The expected output counts 6 of these 70 frames as queue drops, so 64 stayed queued for the
  // line.
  for (int i = 0; i < 70; ++i) Send(hub, flooder, Whole("?Ffs"));
  // The loose "noise\r" between two whole frames is the watcher's one garbage drop. For this
  // client, added with true, the expected counts show one read_only drop, while its ?Sync query
  // reaches the line.
  Send(hub, watcher, Whole("Zero") + "noise\r" + Whole("?Sync"));
  const auto now = HubCore::Clock::now();
  ASSERT_TRUE(hub.NextForLine(now));                   // the flooder's first
  // A second frame leaves only a kPace later, and it comes from the other client, so each client
  // ends with exactly one line frame.
  ASSERT_TRUE(hub.NextForLine(now + HubCore::kPace));  // then the watcher's query
  EXPECT_EQ(HubMetricsText(hub),
            "# HELP vevedo_hub_clients Programs connected to the hub: TCP clients and shared "
            "Comm Ports held open.\n"
            "# TYPE vevedo_hub_clients gauge\n"
            "vevedo_hub_clients 2\n"
            "# HELP vevedo_hub_dropped_frames_total Frames of a client that went nowhere, by "
            "reason.\n"
            "# TYPE vevedo_hub_dropped_frames_total counter\n"
            "vevedo_hub_dropped_frames_total{client=\"127.0.0.1:40000\",reason=\"queue\"} 6\n"
            "vevedo_hub_dropped_frames_total{client=\"127.0.0.1:40000\",reason=\"garbage\"} 0\n"
            "vevedo_hub_dropped_frames_total{client=\"127.0.0.1:40000\",reason=\"read_only\"} 0\n"
            "vevedo_hub_dropped_frames_total{client=\"127.0.0.1:40000\",reason=\"output\"} 0\n"
            "vevedo_hub_dropped_frames_total{client=\"Comm Port 5\",reason=\"queue\"} 0\n"
            "vevedo_hub_dropped_frames_total{client=\"Comm Port 5\",reason=\"garbage\"} 1\n"
            "vevedo_hub_dropped_frames_total{client=\"Comm Port 5\",reason=\"read_only\"} 1\n"
            "vevedo_hub_dropped_frames_total{client=\"Comm Port 5\",reason=\"output\"} 0\n"
            "# HELP vevedo_hub_line_frames_total Frames of a client that went on to the "
            "instrument.\n"
            "# TYPE vevedo_hub_line_frames_total counter\n"
            "vevedo_hub_line_frames_total{client=\"127.0.0.1:40000\"} 1\n"
            "vevedo_hub_line_frames_total{client=\"Comm Port 5\"} 1\n");
  hub.RemoveClient(flooder);
  // Removing a client takes away its count in the gauge and every series labelled with its name.
  EXPECT_NE(HubMetricsText(hub).find("vevedo_hub_clients 1\n"), std::string::npos);
  EXPECT_EQ(HubMetricsText(hub).find("40000"), std::string::npos);
}

}  // namespace
}  // namespace vevedo::cli
