#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/main_form_design.h"
#include "link/device_link.h"
#include "link/null_window_hooks.h"
#include "params/parameter_changes.h"
#include "platform/message_box.h"
#include "platform/null_serial_port.h"
#include "protocol/frame_crc.h"

namespace vevedo::params::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  platform::MsgButtons buttons;
  bool operator==(const ShownBox&) const = default;
};

// The operator at the message boxes: answers from a script, in order, and remembers every box.
class ScriptedMessageBoxes : public platform::MessageBoxes {
 public:
  platform::MsgAnswer Show(const std::string& text, const std::string& caption,
                           platform::MsgButtons buttons) override {
    shown.push_back({text, caption, buttons});
    if (answers.empty()) {
      ADD_FAILURE() << "unscripted message box: " << text;
      return platform::MsgAnswer::Cancel;
    }
    const platform::MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<platform::MsgAnswer> answers;
  std::vector<ShownBox> shown;
};

// The main window's part of the link's call-outs: the parameter ones reach the handlers under
// test; readouts and layout are other windows' business.
class MainWindowHooks : public link::NullWindowHooks {
 public:
  void CBoxGasNames_Change() override { changes->CBoxGasNames_Change(); }
  void CBoxOutputNames_Change() override { changes->CBoxOutputNames_Change(); }
  void CBoxSetpointNames_Change() override { changes->CBoxSetpointNames_Change(); }
  void CBoxValveNames_Change() override { changes->CBoxValveNames_Change(); }
  void ApplyPasswordLock() override { changes->ApplyPasswordLock(); }

  ParameterChanges* changes = nullptr;
};

// The main window after its start: lists filled, passwords at their start values, lock applied.
class ParamsTest : public ::testing::Test {
 protected:
  ParamsTest() {
    form::BuildMeterDuderaMain(form);
    hooks.changes = &changes;
    changes.FillGasList();
    changes.FillUnitList();
    changes.FillOutputList();
    changes.FillSetpointSourceList();
    changes.FillValveList();
    changes.SetStartPasswords();
    changes.ApplyPasswordLock();
  }

  // The queued frames read back as command texts; each frame must be exactly the framed text.
  std::vector<std::string> Queued() const {
    std::vector<std::string> texts;
    for (const link::Frame& frame : link.commQueue) {
      if (frame.size() < 3) {
        ADD_FAILURE() << "frame too short";
        continue;
      }
      std::string text(frame.begin(), frame.end() - 3);
      EXPECT_EQ(frame, protocol::BuildFrame(text)) << text;
      texts.push_back(std::move(text));
    }
    return texts;
  }

  // Runs a reply through the link's own dispatcher, as the receive path would.
  void Reply(const std::string& text) {
    link.replyFrame = protocol::BuildFrame(text);
    link.replyCrIndex = static_cast<int>(link.replyFrame.size()) - 1;
    link.DispatchReply();
  }

  form::Form form;
  // Commands are only queued in these tests; nothing is ever written to the port.
  platform::NullSerialPort port;
  MainWindowHooks hooks;
  link::DeviceLink link{form, port, hooks};
  ScriptedMessageBoxes boxes;
  ParameterChanges changes{form, link, boxes};
};

}  // namespace vevedo::params::testing
