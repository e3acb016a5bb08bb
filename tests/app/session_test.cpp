/*
 * Tests a session from its start to its saved settings and opened lists, on real files in a
 * temporary folder. Each test begins by calling start, which reads the settings file that SetUp
 * wrote; saving and opening lists then work on the folders named there. Messages that a user would
 * see arrive at a scripted prompter or come back as return values.
 */
#include "app/session.h"

#include <gtest/gtest.h>

#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

// A session over settings of its own: a stock folder without the index and a list folder.
class SessionTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the folder object declared first outlives the
  // session that works in it.
  TempDir dir;
  ScriptedPrompter prompter;
  Session session;

  void SetUp() override {
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "lists");
    writeSettings((dir / "data").string());
  }
  void writeSettings(const std::string& stockFolder) {
    writeFile(dir / "Zorvanes.ini",
              "[Paths]\nStock File Path=" + stockFolder + "\nInc File Path=" + (dir / "lists").string() + "\n");
  }
  DesktopStart start() { return session.startDesktop(dir / "Zorvanes.ini", dir / "debug.log", prompter); }
};

TEST_F(SessionTest, TheStartSaysWhatIsMissingAndKeepsTheSettingsAsOnFile) {
  const DesktopStart s = start();
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_FALSE(s.indexRead);
  EXPECT_TRUE(s.emptyLibrary);
  EXPECT_EQ(session.config.stockFilePath, (dir / "data").string());
  EXPECT_EQ(session.sweepRanges.stopLossStart, defaultSweepRanges(session.config).stopLossStart);
  // The company database is made in the list folder.
  EXPECT_TRUE(session.companyDataMessage.empty()) << session.companyDataMessage;
  // Any content will do here: one price file in the folder is enough for the next start to report
  // a library that is not empty.
  writeFile(dir / "data" / "AAA.txt", "x");
  EXPECT_FALSE(start().emptyLibrary);
}

TEST_F(SessionTest, OnlyWhatChangedIsSavedOverWhatAnotherRunWrote) {
  start();
  // Sets the point that later changes are measured from. Only stopLossLimit differs from it
  // afterwards, so the folder written by the other run must survive the save.
  session.markSaved();
  session.config.stopLossLimit = 0.2;
  // Meanwhile another run names a new stock folder.
  writeSettings("elsewhere");
  EXPECT_TRUE(session.saveSettings(prompter));
  const std::string saved = readFile(dir / "Zorvanes.ini");
  EXPECT_NE(saved.find("Stock File Path=elsewhere"), std::string::npos) << saved;
  EXPECT_NE(saved.find("0.2"), std::string::npos) << saved;
}

TEST_F(SessionTest, TheKeyFOpensAListByNameOrSaysWhyNot) {
  start();
  writeFile(dir / "lists" / "growth.inc", "AAA\r\nBBB\r\n");
  const struct {
    const char* typed;
    const char* refusal;
  } refused[] = {{"", "No watch list name entered"},
                 {"   ", "No watch list name entered"},
                 {"../growth", "\"../growth\" is not a watch-list name"},
                 {"value", "There is no watch list named value"}};
  // A refusal must leave the list, its name and the session as they were, so the same empty state
  // is checked after each one.
  for (const auto& r : refused) {
    EXPECT_EQ(session.openListByName(r.typed), r.refusal) << r.typed;
    EXPECT_TRUE(session.hotList.empty());
    EXPECT_TRUE(session.incFile.empty());
  }
  // An empty optional means success. The typed extension is dropped, and both names become growth.
  EXPECT_EQ(session.openListByName("growth.inc"), std::nullopt);
  EXPECT_EQ(session.incFile, "growth");
  EXPECT_EQ(session.hotListName, "growth");
  EXPECT_EQ(session.hotList, (std::vector<std::string>{"AAA", "BBB"}));
}

}  // namespace
}  // namespace zv
