// The start-up dialog's port trial on the plain form model: a port that opens is closed again,
// remembered and lets the operator go on; one that does not is named in the dialog.

#include "ui/core/startup_dialog.h"

#include <gtest/gtest.h>

#include "form/control_names.h"
#include "platform/port_names.h"
#include "tests/support/platform_doubles.h"

namespace vevedo::ui {
namespace {

namespace names = form::names;

class StartupDialogCore : public ::testing::Test {
 protected:
  StartupDialogCore() {
    BuildZiriravStartup(form);
    port.present = {2};
    dialog.Form_Load(screen.area);
  }

  form::Form form;
  testing::LinePort port;
  testing::FixedScreen screen;
  PortSelection selection;
  StartupDialog dialog{form, port, selection};
};

TEST_F(StartupDialogCore, ListsEveryPortAndStartsWithOkSwitchedOff) {
  const auto& list = form.Get(names::CommPortCbox).list;
  ASSERT_EQ(list.size(), 16U);
  EXPECT_EQ(list.front(), "Comm Port 1");
  EXPECT_EQ(list.back(), "Comm Port 16");
  EXPECT_FALSE(form.Get(names::OkCommand).enabled);
}

TEST_F(StartupDialogCore, APortThatOpensIsClosedAgainRememberedAndEnablesOk) {
  dialog.CommPortCbox_Click(1);
  EXPECT_EQ(port.opened, std::vector<int>{2});
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(selection.portSelection, 2);
  EXPECT_TRUE(form.Get(names::OkCommand).enabled);
  EXPECT_EQ(form.Text(names::MsgLbl), "");
}

TEST_F(StartupDialogCore, APortThatDoesNotOpenIsNamedAndOkGoesOffAgain) {
  dialog.CommPortCbox_Click(1);
  dialog.CommPortCbox_Click(11);
  EXPECT_EQ(form.Text(names::MsgLbl), "Port 12 not active");
  EXPECT_FALSE(form.Get(names::OkCommand).enabled);
  EXPECT_EQ(selection.portSelection, 2);  // the last port that opened stays remembered
}

TEST_F(StartupDialogCore, NoPickTriesNothing) {
  dialog.CommPortCbox_Click(-1);
  EXPECT_TRUE(port.opened.empty());
  EXPECT_EQ(form.Text(names::MsgLbl), "Port not active");
  EXPECT_FALSE(form.Get(names::OkCommand).enabled);
}

}  // namespace
}  // namespace vevedo::ui
