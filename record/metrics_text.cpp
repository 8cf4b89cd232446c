/*
 * Builds the exposition text family by family. Each Family pairs its HELP and TYPE text with a
 * callback that appends one instrument's sample lines, and MetricsText runs every callback over
 * all instruments before writing that family's header, so the family's samples follow a single
 * header in instrument order. The gauge and oneOfList helpers turn a state field into such a
 * callback. MetricSample and EscapeLabelValue render each line, and Value spells non-finite
 * numbers the way the format does.
 */
#include "record/metrics_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/choice_names.h"
#include "protocol/format_reading.h"

namespace vevedo::record {
namespace {

using Labels = MetricLabels;

// NaN and the infinities get the spellings the text format reads; finite values go through
// ShortestNumber.
std::string Value(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  return protocol::ShortestNumber(value);
}

// The port label appears only when it is set; serial is always present, as an empty string until
// the instrument reports one.
Labels BaseLabels(const InstrumentMetrics& instrument) {
  Labels labels;
  if (instrument.port) labels.emplace_back("port", *instrument.port);
  labels.emplace_back("serial", instrument.state.serial.value_or(""));
  return labels;
}

// Gas and unit are empty strings while unknown: a gas position of 0 or past the table, or a unit
// position for which NameAt finds no name.
Labels FlowLabels(const InstrumentMetrics& instrument) {
  Labels labels = BaseLabels(instrument);
  labels.emplace_back("gas", instrument.state.GasName().value_or(""));
  labels.emplace_back(
      "unit",
      std::string(protocol::NameAt(protocol::kUnitEntries, instrument.state.unit).value_or("")));
  return labels;
}

struct Family {
  std::string_view name;
  std::string_view type;
  std::string_view help;
  // Appends the family's samples for one instrument.
  std::function<void(const InstrumentMetrics&, std::string&)> samples;
};

}  // namespace

// Each character is handled once, so a backslash added here is never escaped again: a"b becomes
// a\"b.
std::string EscapeLabelValue(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string MetricsText(std::span<const InstrumentMetrics> instruments) {
  const auto gauge = [](std::string_view name, auto field) {
    // Only a field with a value gives a line, so an unreported value leaves no sample, and a
    // family with no samples at all gets no header.
    return [name, field](const InstrumentMetrics& instrument, std::string& out) {
      const std::optional<double> value = field(instrument);
      if (value) out += MetricSample(name, FlowLabels(instrument), *value);
    };
  };
  // A controller's choice from one of the lists, as one series per entry: 1 for the one in
  // force. A meter has no valve and no set point source, whatever it sent.
  const auto oneOfList = [](std::string_view name, std::string_view label,
                            std::span<const std::string_view> entries, auto field) {
    return [name, label, entries, field](const InstrumentMetrics& instrument, std::string& out) {
      const std::optional<int> position = field(instrument.state);
      // A position that names no entry drops the whole set rather than writing all zeros.
      if (instrument.state.isMeter == true || !protocol::NameAt(entries, position)) return;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        Labels labels = BaseLabels(instrument);
        labels.emplace_back(label, std::string(entries[i]));
        // Positions count from 1: with position 2 among three modes, the lines read 0, 1, 0.
        out += MetricSample(name, labels, static_cast<int>(i) + 1 == *position ? 1.0 : 0.0);
      }
    };
  };
  // The array's order is the order of the families in the text.
  const std::array<Family, 9> families{{
      {"vevedo_mass_flow", "gauge", "Mass flow, in the instrument's unit.",
       gauge("vevedo_mass_flow", [](const InstrumentMetrics& i) { return i.state.flow; })},
      {"vevedo_setpoint", "gauge", "Set point of a controller, in the instrument's unit.",
       gauge("vevedo_setpoint",
             [](const InstrumentMetrics& i) {
               // A meter's set point is left out, even if it reported one.
               return i.state.isMeter == true ? std::nullopt : i.state.setpoint;
             })},
      {"vevedo_full_scale", "gauge", "Full scale, in the instrument's unit.",
       gauge("vevedo_full_scale", [](const InstrumentMetrics& i) { return i.state.fullScale; })},
      {"vevedo_valve_mode", "gauge", "1 for the valve mode in force, 0 for the others.",
       oneOfList("vevedo_valve_mode", "mode", protocol::kValveEntries,
                 [](const protocol::InstrumentState& state) { return state.valve; })},
      {"vevedo_setpoint_source", "gauge",
       "1 for the set point source in force, 0 for the others (a controller's).",
       oneOfList("vevedo_setpoint_source", "source", protocol::kSetpointSourceEntries,
                 [](const protocol::InstrumentState& state) { return state.setpointSource; })},
      {"vevedo_readings_total", "counter", "Flow readings received.",
       [](const InstrumentMetrics& instrument, std::string& out) {
         out += MetricSample("vevedo_readings_total", BaseLabels(instrument),
                             static_cast<double>(instrument.state.readings));
       }},
      {"vevedo_rejected_frames_total", "counter", "Replies dropped for a bad check value.",
       [](const InstrumentMetrics& instrument, std::string& out) {
         out += MetricSample("vevedo_rejected_frames_total", BaseLabels(instrument),
                             static_cast<double>(instrument.rejectedFrames));
       }},
      // A counter never goes down, so only what went out counts: readings below zero (noise
      // around no flow) take nothing away. Each quantity is its own series from 0.
      {"vevedo_delivered_total", "counter",
       "Quantity delivered since the program started, in the quantity of the instrument's unit.",
       [](const InstrumentMetrics& instrument, std::string& out) {
         // The map gives one series per quantity, in key order.
         for (const auto& [quantity, amount] : instrument.delivered) {
           Labels labels = BaseLabels(instrument);
           labels.emplace_back("unit", quantity);
           out += MetricSample("vevedo_delivered_total", labels, amount);
         }
       }},
      {"vevedo_link_up", "gauge", "1 while readings arrive (one in the last 2 s), else 0.",
       [](const InstrumentMetrics& instrument, std::string& out) {
         out +=
             MetricSample("vevedo_link_up", BaseLabels(instrument), instrument.linkUp ? 1.0 : 0.0);
       }},
  }};
  std::string text;
  for (const Family& family : families) {
    std::string samples;
    for (const InstrumentMetrics& instrument : instruments) family.samples(instrument, samples);
    // An empty span, or a family that no instrument fills, adds nothing, not even its header.
    if (samples.empty()) continue;
    text += MetricFamilyHeader(family.name, family.type, family.help);
    text += samples;
  }
  return text;
}

std::string MetricSample(std::string_view name, const MetricLabels& labels, double value) {
  std::string line(name);
  if (!labels.empty()) {
    line += '{';
    bool first = true;
    // Labels come out in the order they were built, joined by commas, with their values escaped.
    for (const auto& [key, text] : labels) {
      if (!first) line += ',';
      first = false;
      line += key;
      line += "=\"";
      line += EscapeLabelValue(text);
      line += '"';
    }
    line += '}';
  }
  line += ' ';
  line += Value(value);
  line += '\n';
  return line;
}

std::string MetricFamilyHeader(std::string_view name, std::string_view type,
                               std::string_view help) {
  // HELP comes before TYPE, each line naming the family and ending in a line feed.
  std::string text = "# HELP ";
  text += name;
  text += ' ';
  text += help;
  text += "\n# TYPE ";
  text += name;
  text += ' ';
  text += type;
  text += '\n';
  return text;
}

}  // namespace vevedo::record
