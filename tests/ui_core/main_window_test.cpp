// The main window's behaviour on the plain form model, without a display: its start, the port
// menu and its fall-back, the live link through the port's notification, the password lock, the
// purge question and the entry boxes. The Qt tests hold the widgets to the same behaviour.

#include "ui/core/main_window.h"

#include <gtest/gtest.h>

#include "form/control_names.h"
#include "params/parameter_changes.h"
#include "params/value_entry.h"
#include "protocol/choice_names.h"
#include "protocol/frame_crc.h"
#include "protocol/password_rule.h"
#include "tests/support/platform_doubles.h"

namespace vevedo::ui {
namespace {

namespace names = form::names;
using platform::MsgAnswer;
using platform::MsgButtons;
using testing::ScriptedMessageBoxes;

// Refuses every start, file check and URL. The window tests here only need a launcher to exist.
class NoLauncher : public platform::Launcher {
 public:
  bool Start(const std::string&, const std::vector<std::string>&, platform::WindowStyle) override {
    return false;
  }
  bool FileExists(const std::string&) override { return false; }
  bool OpenUrl(const std::string&) override { return false; }
};

class MainWindowCore : public ::testing::Test {
 protected:
  // Only ports 3 and 5 open; any other number fails, as ports 4 and 7 do below.
  MainWindowCore() { port.present = {3, 5}; }

  // The commands queued so far, as texts, oldest first.
  std::vector<std::string> Queued() const {
    std::vector<std::string> texts;
    // Every queued frame ends in three bytes added after the command text; dropping them leaves a
    // text such as "?Sync".
    for (const auto& frame : window.link.commQueue)
      texts.emplace_back(frame.begin(), frame.end() - 3);
    return texts;
  }

  // Feeds a framed reply into the port as if it had arrived from the instrument.
  void Reply(const std::string& text) { port.Receive(protocol::BuildFrame(text)); }

  // Types into the password box and presses Enter, the way the operator submits a password.
  void Unlock(const std::string& password) {
    window.form.SetText(names::PasswordBox, password);
    int key = params::kEnterKey;
    window.KeyDown(names::PasswordBox, key, 0);
  }

  testing::LinePort port;
  ScriptedMessageBoxes boxes;
  NoLauncher launcher;
  testing::FixedScreen screen;
  PortSelection selection;
  // Built last, so the port, the boxes, the launcher, the screen and the selection it is given
  // already exist.
  MeterDuderaMain window{{port, boxes, launcher, screen}, selection};
};

TEST_F(MainWindowCore, StartOpensTheRememberedPortDiscardsStaleInputAndAsksForTheConfiguration) {
  selection.portSelection = 3;
  port.pending = {'s', 't', 'a', 'l', 'e'};
  // The argument is the locale's decimal separator; the comma case below shows it matters for
  // number entry.
  window.Form_Load('.');
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.CommPort(), 3);
  EXPECT_EQ(port.settings, platform::kLineSettings);
  EXPECT_EQ(port.inputLen, 24);
  // The stale bytes waiting on the port are gone once the start has run.
  EXPECT_TRUE(port.pending.empty());
  EXPECT_EQ(window.link.receiveLast(), -1);
  EXPECT_EQ(window.TimerInterval(), 100);
  EXPECT_TRUE(window.Shown());
  EXPECT_EQ(Queued(), std::vector<std::string>{"?Sync"});
  EXPECT_EQ(window.form.Get(names::CBoxValveNames).list.size(), 3U);
  EXPECT_FALSE(window.form.Get(names::CBoxGasNames).enabled);  // locked until the password
}

TEST_F(MainWindowCore, APortThatWillNotOpenStillBringsTheWindowUp) {
  // Port 4 is not present. The start still shows the window and queues the query, and no box is
  // shown.
  selection.portSelection = 4;
  window.Form_Load('.');
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(window.Shown());
  EXPECT_EQ(Queued(), std::vector<std::string>{"?Sync"});
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowCore, RepliesOnThePortReachTheWindow) {
  selection.portSelection = 3;
  window.Form_Load('.');
  // Unit code 17 shows as "sl/m", the same entry that picking position 16 sends as Unti17 further
  // down.
  Reply("IdsnSN-0042");
  Reply("Vers2.10");
  Reply("Unti17");
  EXPECT_EQ(window.form.Text(names::SerialNumberLabel), "SN-0042");
  EXPECT_EQ(window.form.Text(names::FirmwareLabel), "2.10");
  EXPECT_EQ(window.form.Text(names::CBoxUnitNames), "sl/m");
  // One tick writes the oldest queued frame, here the start-up query. The replies themselves queue
  // nothing.
  window.link.TransmitTick();
  ASSERT_EQ(port.written.size(), 1U);
  EXPECT_EQ(port.written.front(), protocol::BuildFrame("?Sync"));
}

TEST_F(MainWindowCore, ThePortMenuMovesTheLinkAndFallsBackWhenThePortIsAbsent) {
  selection.portSelection = 3;
  window.Form_Load('.');
  window.MenuClick(names::SerialPortMenu(5));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.CommPort(), 5);
  EXPECT_EQ(selection.portSelection, 5);

  // Port 7 is absent: a box names it, and the link goes back to port 5 with the remembered port
  // unchanged.
  window.MenuClick(names::SerialPortMenu(7));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.CommPort(), 5);  // back where it was
  EXPECT_EQ(selection.portSelection, 5);
  ASSERT_EQ(boxes.shown.size(), 1U);
  EXPECT_EQ(boxes.shown[0],
            (ScriptedMessageBoxes::Shown{"Port7 not active", "Vevedo", MsgButtons::Ok}));
}

TEST_F(MainWindowCore, ReadParametersQueuesTheQueryAgainAndUnknownMenusDoNothing) {
  window.Form_Load('.');
  window.MenuClick(names::ReadMeterParameters);
  // A port menu name without a number is ignored, the same as an unknown menu.
  window.MenuClick("SerialPortX");
  window.MenuClick("NoSuchMenu");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"?Sync", "?Sync"}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowCore, ThePasswordUnlocksTheChangeControlsAndAWrongOneLocksThemAgain) {
  selection.portSelection = 3;
  window.Form_Load('.');
  // The instrument reports 2468 as its password, and typing it unlocks the controls.
  Reply("Xwrd2468");
  Unlock("2468");
  EXPECT_TRUE(window.form.Get(names::CBoxGasNames).enabled);
  EXPECT_TRUE(window.form.Get(names::SetPBox).enabled);
  Unlock("1111");
  EXPECT_FALSE(window.form.Get(names::CBoxGasNames).enabled);
  // The master password unlocks as well, even though it differs from the instrument's password.
  Unlock(protocol::kMasterPassword);
  EXPECT_TRUE(window.form.Get(names::CBoxGasNames).enabled);
}

TEST_F(MainWindowCore, PurgeGoesOutOnlyWhenTheOperatorConfirms) {
  window.Form_Load('.');
  Unlock(protocol::kMasterPassword);
  // Cancel on the purge question sends nothing. Only the Ok answer below queues Vlvi3.
  boxes.Answer(MsgAnswer::Cancel);
  window.ComboPicked(names::CBoxValveNames, protocol::kPurgeValveCode - 1);
  EXPECT_EQ(Queued(), std::vector<std::string>{"?Sync"});
  boxes.Answer(MsgAnswer::Ok);
  window.ComboPicked(names::CBoxValveNames, protocol::kPurgeValveCode - 1);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"?Sync", "Vlvi3"}));
  ASSERT_EQ(boxes.shown.size(), 2U);
  EXPECT_EQ(boxes.shown[0].text, "Purge Flow Controller?");
}

TEST_F(MainWindowCore, PicksSendTheirCodesAndTypingIntoAListShowsTheChoiceAgain) {
  window.Form_Load('.');
  Unlock(protocol::kMasterPassword);
  window.ComboPicked(names::CBoxGasNames, 2);
  window.ComboPicked(names::CBoxUnitNames, 16);
  window.ComboPicked(names::CBoxOutputNames, 1);
  window.ComboPicked(names::CBoxSetpointNames, 0);
  // Each code is the zero-based pick plus one: gas 2 becomes Gasi3, unit 16 becomes Unti17, output
  // 1 becomes Outi2, setpoint 0 becomes Sini1.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"?Sync", "Gasi3", "Unti17", "Outi2", "Sini1"}));
  window.form.SetText(names::CBoxUnitNames, "typed");
  // The typed text is replaced by the entry last chosen, so the box never holds free text.
  window.TextEdited(names::CBoxUnitNames);
  EXPECT_EQ(window.form.Text(names::CBoxUnitNames), "sl/m");
}

TEST_F(MainWindowCore, EnterAndLeavingTheNumberBoxesSendTheirValues) {
  window.Form_Load(',');
  Unlock(protocol::kMasterPassword);
  window.form.SetText(names::FullScaleBox, "25,5");
  int key = params::kEnterKey;
  // false from Enter means the key is not swallowed; the value is sent when Enter is pressed.
  EXPECT_FALSE(window.KeyDown(names::FullScaleBox, key, 0));
  window.form.SetText(names::SetPBox, "12,5");
  // false lets the focus leave; leaving the box is what sends the setpoint.
  EXPECT_FALSE(window.Validate(names::SetPBox));
  // The comma of this locale goes out as a full stop.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"?Sync", "Fscl25.5", "Sinv12.5"}));

  int letter = 'A';
  // true swallows a letter typed into a number box.
  EXPECT_TRUE(window.KeyDown(names::SetPBox, letter, 0));  // kept out of the box
  window.form.SetText(names::FullScaleBox, "1,2,3");
  // Text with two separators is rejected: an error box is shown, the focus stays, and nothing is
  // queued.
  EXPECT_TRUE(window.Validate(names::FullScaleBox));  // the focus stays
  ASSERT_EQ(boxes.shown.size(), 1U);
  EXPECT_EQ(boxes.shown[0].text, "Number Input Error");
  EXPECT_EQ(Queued().size(), 3U);
}

}  // namespace
}  // namespace vevedo::ui
