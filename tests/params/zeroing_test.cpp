/*
 * Covers ZeroMeter_Click. Every click shows the same OkCancel warning and takes the next scripted
 * answer from boxes.answers. Only an Ok queues a Zero command.
 */
#include <string>
#include <vector>

#include "params_fixture.h"

namespace vevedo::params::testing {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using Strings = std::vector<std::string>;

const ShownBox kWarning{"Warning!  Check that there is zero flow through the meter", "Vevedo",
                        MsgButtons::OkCancel};

using ZeroingTest = ParamsTest;

TEST_F(ZeroingTest, OkQueuesZero) {
  boxes.answers = {MsgAnswer::Ok};
  changes.ZeroMeter_Click();
  EXPECT_EQ(boxes.shown, std::vector<ShownBox>{kWarning});
  EXPECT_EQ(Queued(), Strings{"Zero"});
}

TEST_F(ZeroingTest, CancelQueuesNothing) {
  boxes.answers = {MsgAnswer::Cancel};
  changes.ZeroMeter_Click();
  EXPECT_EQ(boxes.shown, std::vector<ShownBox>{kWarning});
  EXPECT_TRUE(link.commQueue.empty());
}

// Answers are used one per click, in order, so Ok, Cancel, Ok gives three warnings and two Zero
// commands.
TEST_F(ZeroingTest, EveryOkQueuesAnotherZero) {
  boxes.answers = {MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Ok};
  changes.ZeroMeter_Click();
  changes.ZeroMeter_Click();
  changes.ZeroMeter_Click();
  EXPECT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(Queued(), (Strings{"Zero", "Zero"}));
}

}  // namespace
}  // namespace vevedo::params::testing
