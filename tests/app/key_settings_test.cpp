/*
 * Checks how a key command changes one setting of the session. changeSettingByKey asks the
 * prompter for a value or flips a switch, writes to session.config, and returns whether the
 * command was its own and what the status line should say. ScriptedPrompter supplies the answers
 * and records what was asked and shown, so no window is needed.
 */
#include "app/key_settings.h"

#include <gtest/gtest.h>

#include "app/session.h"
#include "support/scripted_prompter.h"

namespace zv {
namespace {

using test::ScriptedPrompter;

TEST(KeySettings, AConvertedAnswerIsStoredAndDescribedAnyOtherChangesNothing) {
  Session session;
  ScriptedPrompter prompter;
  session.config.rsDayCurr = 10;
  session.config.stopLossLimit = 0.1;

  // The answers are set before each call, since the prompter hands them out while the command
  // runs.
  prompter.answers = {"20"};
  KeySettingOutcome r = changeSettingByKey(Command::RsDays, session, prompter);
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(r.status, "RS comparison over 20 days");
  EXPECT_EQ(session.config.rsDayCurr, 20);
  // The sweep of the batch back-test follows the key R to the one value.
  EXPECT_EQ(session.sweepRanges.rsDaysStart, 20);
  EXPECT_EQ(session.sweepRanges.rsDaysEnd, 20);
  EXPECT_EQ(session.sweepRanges.rsDaysStep, 1);

  prompter.answers = {std::nullopt};  // cancelled: nothing changes, and nothing is said
  // Moves the end of the sweep away from 20, so that a cancelled prompt that still wrote the range
  // would be seen.
  session.sweepRanges.rsDaysEnd = 30;
  r = changeSettingByKey(Command::RsDays, session, prompter);
  EXPECT_EQ(session.config.rsDayCurr, 20);
  EXPECT_EQ(session.sweepRanges.rsDaysEnd, 30);
  EXPECT_FALSE(r.status);
  // An empty answer is not a cancel: the value stays, but the status says so.
  prompter.answers = {""};
  r = changeSettingByKey(Command::RsDays, session, prompter);
  ASSERT_TRUE(r.status);
  EXPECT_NE(r.status->find("stays at 20"), std::string::npos) << *r.status;

  // Text that is not a number is quoted back, together with the value that stays in force.
  prompter.answers = {"x"};
  r = changeSettingByKey(Command::StopLoss, session, prompter);
  EXPECT_EQ(prompter.prompts.back(), "Enter the stop loss in dollars below the box bottom?");
  EXPECT_EQ(session.config.stopLossLimit, 0.1);
  EXPECT_EQ(r.status, "\"x\" is not a number: the stop loss stays 0.1");

  prompter.answers = {"2"};
  EXPECT_EQ(changeSettingByKey(Command::BuyMode, session, prompter).status, "Buy mode Bounce");
  EXPECT_EQ(session.config.buyMode, 2);
}

// A toggle asks nothing and reports through an inform box, so its status is empty. A command that
// is not a setting comes back with handled false, which lets the caller tell it from a setting
// left unchanged.
TEST(KeySettings, TogglesSayTheirNewStateInABoxAndOtherCommandsAreNotTheirs) {
  Session session;
  ScriptedPrompter prompter;
  session.config.rsCheckEnabled = true;
  const KeySettingOutcome r = changeSettingByKey(Command::ToggleRsCheck, session, prompter);
  EXPECT_TRUE(r.handled);
  EXPECT_FALSE(r.status);
  EXPECT_FALSE(session.config.rsCheckEnabled);
  ASSERT_EQ(prompter.informs.size(), 1u);
  EXPECT_EQ(prompter.informs[0].second, "RS Check Disabled");
  EXPECT_FALSE(changeSettingByKey(Command::Jump, session, prompter).handled);
  EXPECT_TRUE(prompter.asked.empty());
}

}  // namespace
}  // namespace zv
