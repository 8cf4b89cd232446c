#pragma once

// Seams for driving a DeviceLink without a serial line or a window: a port that serves scripted
// input and records writes, and WindowHooks that record which operations the link asked for.
// Both write into one event log, so a test can see the order of writes and hook calls.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "form/form.h"
#include "form/main_form_design.h"
#include "link/device_link.h"
#include "link/window_hooks.h"
#include "platform/serial_port.h"
#include "protocol/frame_crc.h"
#include "tests/protocol/bytes.h"

namespace vevedo::link_test {

using namespace vevedo::link;
using protocol::BuildFrame;
using protocol::FrameCrc;
using protocol::kEndOfFrame;

using protocol_test::Bytes;
using protocol_test::Hex;
using protocol_test::ToBytes;
using EventLog = std::vector<std::string>;

// Input arrives as scripted chunks; a chunk longer than the read length is handed over in
// pieces, as the real port does. Output succeeds only while the port is open.
class ScriptedPort : public platform::SerialPort {
 public:
  explicit ScriptedPort(EventLog& log) : log_(log) {}

  void SetCommPort(int portNumber) override { port_ = portNumber; }
  int CommPort() const override { return port_; }
  void SetSettings(const std::string& settings) override { settings_ = settings; }
  void SetInputLen(int length) override { inputLen_ = length; }
  bool Open() override {
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

  std::vector<std::uint8_t> Input() override {
    ++inputCalls;
    if (chunks_.empty()) return {};
    Bytes& head = chunks_.front();
    const std::size_t take =
        inputLen_ > 0 ? std::min(head.size(), static_cast<std::size_t>(inputLen_)) : head.size();
    Bytes piece(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(take));
    head.erase(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(take));
    if (head.empty()) chunks_.pop_front();
    return piece;
  }

  bool Output(std::span<const std::uint8_t> bytes) override {
    ++outputCalls;
    if (!open_) return false;
    written.emplace_back(bytes.begin(), bytes.end());
    log_.push_back("write " + Hex(bytes));
    return true;
  }

  void SetOnComm(std::function<void(int eventCode)> handler) override {
    onComm_ = std::move(handler);
  }

  void Serve(Bytes chunk) { chunks_.push_back(std::move(chunk)); }
  std::size_t PendingChunks() const { return chunks_.size(); }

  std::vector<Bytes> written;  // what reached the line, one element a write
  int inputCalls = 0;
  int outputCalls = 0;

 private:
  EventLog& log_;
  std::deque<Bytes> chunks_;
  std::function<void(int)> onComm_;
  std::string settings_;
  int port_ = 1;
  int inputLen_ = 0;
  bool open_ = true;
};

// The readouts, list show-current operations, password lock and layout belong to later modules;
// here each call is only written down.
class RecordingHooks : public WindowHooks {
 public:
  explicit RecordingHooks(EventLog& log) : log_(log) {}
  void ShowMassFlowScr() override { log_.push_back("ShowMassFlowScr"); }
  void ShowSetpointScr() override { log_.push_back("ShowSetpointScr"); }
  void ShowFullScaleScr() override { log_.push_back("ShowFullScaleScr"); }
  void ShowValveScr() override { log_.push_back("ShowValveScr"); }
  void CBoxGasNames_Change() override { log_.push_back("CBoxGasNames_Change"); }
  void CBoxOutputNames_Change() override { log_.push_back("CBoxOutputNames_Change"); }
  void CBoxSetpointNames_Change() override { log_.push_back("CBoxSetpointNames_Change"); }
  void CBoxValveNames_Change() override { log_.push_back("CBoxValveNames_Change"); }
  void ApplyPasswordLock() override { log_.push_back("ApplyPasswordLock"); }
  void LayoutMainWindow() override { log_.push_back("LayoutMainWindow"); }

 private:
  EventLog& log_;
};

// The lists the main window's start fills before the port opens (gas, unit, output, set point
// source, valve), in code order.
inline void FillChoiceLists(form::Form& form) {
  form.SetList("CBoxGasNames", {"Air", "Argon", "Carbon Dioxide", "Carbon Monoxide", "Helium",
                                "Hydrogen", "Methane", "Nitrogen", "Nitrous Oxide", "Oxygen"});
  std::vector<std::string> units;
  for (const char* quantity : {"scc", "Ncc", "SCF", "NM3", "SM3", "sl", "NL", "g", "kg", "lb"}) {
    for (const char* base : {"/s", "/m", "/h"}) units.push_back(std::string(quantity) + base);
  }
  form.SetList("CBoxUnitNames", units);
  form.SetList("CBoxOutputNames", {"0-5VDC/4-20mA", "0-10VDC/4-20mA", "1-5VDC/4-20mA"});
  form.SetList("CBoxSetpointNames",
               {"Duvoro Module/RS-232", "0-5VDC", "0-10VDC", "1-5VDC", "4-20mA"});
  form.SetList("CBoxValveNames", {"Automatic", "Closed", "Purge"});
}

// Every field of the record as one text, so that a comparison shows which one differs.
inline std::string Describe(const InstrumentRecord& r) {
  return "FlowText=" + r.FlowText + " FullScaleText=" + r.FullScaleText +
         " SetpointText=" + r.SetpointText + " GasIndex=" + std::to_string(r.GasIndex) +
         " InstrumentGasIndex=" + std::to_string(r.InstrumentGasIndex) +
         " UnitIndex=" + std::to_string(r.UnitIndex) +
         " OutputIndex=" + std::to_string(r.OutputIndex) +
         " SetpointSourceIndex=" + std::to_string(r.SetpointSourceIndex) +
         " valveIndex=" + std::to_string(r.valveIndex) +
         " InstrumentPassword=" + r.InstrumentPassword + " IsMeter=" + std::to_string(r.IsMeter) +
         " RelayoutPending=" + std::to_string(r.RelayoutPending);
}

// The text and list of every control, one line each.
inline std::string Describe(const form::Form& form) {
  std::string text;
  for (const auto& control : form.Controls()) {
    text += control->name + "=\"" + control->text + "\"";
    if (!control->list.empty()) {
      text += " [";
      for (const auto& entry : control->list) text += entry + "|";
      text += "]";
    }
    text += "\n";
  }
  return text;
}

// A DeviceLink over the real main window's controls, a scripted port with the program's read
// length and recording hooks.
class LinkFixture {
 public:
  LinkFixture() : port(log), hooks(log), link(form, port, hooks) {
    form::BuildMeterDuderaMain(form);
    FillChoiceLists(form);
    port.SetInputLen(24);
  }

  // Delivers bytes as one notification's worth of input.
  void Receive(Bytes chunk) {
    port.Serve(std::move(chunk));
    link.MSComm1_OnComm(platform::kComEvReceive);
  }
  void ReceiveReply(std::string_view text) { Receive(BuildFrame(text)); }

  // Everything a reply or a tick could touch, apart from the hook calls in the log.
  std::string State() const {
    return Describe(link.record) + "\nFlowReplyCount=" + std::to_string(link.FlowReplyCount) +
           " commCount=" + std::to_string(link.commCount) +
           " queued=" + std::to_string(link.commQueue.size()) +
           " receiveLast=" + std::to_string(link.receiveLast()) + "\n" + Describe(form);
  }

  int Count(std::string_view event) const {
    return static_cast<int>(std::count(log.begin(), log.end(), event));
  }

  EventLog log;
  form::Form form;
  ScriptedPort port;
  RecordingHooks hooks;
  DeviceLink link;
};

}  // namespace vevedo::link_test
