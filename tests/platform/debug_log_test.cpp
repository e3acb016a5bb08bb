/*
 * Writes entries through DebugLog into a temporary folder and reads the file back to check its
 * format. Each entry is one line: a time stamp of 19 characters, a space, the kind, a space and
 * the text. That is why the checks cut at position 20 and compare the rest exactly. The tests also
 * cover writing from several threads, cutting long entries and rotating a full log.
 */
#include "platform/debug_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace zv {
namespace {

// getline gives no extra empty line after a final line end, so the size of the result is the
// number of entries.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(DebugLogTest, OneLinePerEntryAppended) {
  test::TempDir dir;
  const auto file = dir / "state/zorvanes/debug.log";
  {
    // The inner scope destroys the log before it is opened again, so the second entry shows that
    // opening appends to the file.
    DebugLog log;
    ASSERT_TRUE(log.open(file));  // creates the folders
    log.logEvent(LogKind::Error, "Download failed\r\nfor AAPL");
  }
  {
    DebugLog log;
    ASSERT_TRUE(log.open(file));
    log.logEvent(LogKind::Information, "done");
  }
  auto got = lines(test::readFile(file));
  ASSERT_EQ(got.size(), 2u);
  const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d .*)");
  EXPECT_TRUE(std::regex_match(got[0], stamp)) << got[0];
  // The carriage return and the line feed each become a space, hence the two spaces; a raw line
  // end would split the entry.
  EXPECT_EQ(got[0].substr(20), "Error Download failed  for AAPL");
  EXPECT_EQ(got[1].substr(20), "Information done");

  DebugLog closed;  // never opened: entries are dropped
  closed.logEvent(LogKind::Error, "nowhere");
  // The path goes through a regular file as if it were a folder, so it cannot be created.
  EXPECT_FALSE(closed.open(dir / "state/zorvanes/debug.log/under a file"));
}

TEST(DebugLogTest, EntriesFromManyThreadsStayWhole) {
  test::TempDir dir;
  DebugLog log;
  ASSERT_TRUE(log.open(dir / "debug.log"));
  const std::string text(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) log.logEvent(LogKind::Information, text);
    });
  for (auto& t : threads) t.join();
  auto got = lines(test::readFile(dir / "debug.log"));
  ASSERT_EQ(got.size(), 800u);
  // Every line is compared in full, so two entries mixed together would show even if the count of
  // 4 x 200 were right.
  for (const std::string& l : got) ASSERT_EQ(l.substr(20), "Information " + text);
}

TEST(DebugLogTest, LongEntriesKeepTheirHeadAndLength) {
  test::TempDir dir;
  DebugLog log;
  ASSERT_TRUE(log.open(dir / "debug.log"));
  const std::string answer = "<html>" + std::string(300u << 10, 'x');
  log.logEvent(LogKind::Error, answer);
  // A cut never splits a character: "é" is two bytes, the second at the cut.
  log.logEvent(LogKind::Error, std::string(DebugLog::kMaxEntryBytes - 1, 'a') + "\xC3\xA9 and more");
  auto got = lines(test::readFile(dir / "debug.log"));
  ASSERT_EQ(got.size(), 2u);
  // The limit applies to the text alone, not to the stamp or the kind. "<html>" takes 6 of its
  // bytes, and the number in brackets is the full size before the cut.
  EXPECT_EQ(got[0].substr(20), "Error <html>" + std::string(DebugLog::kMaxEntryBytes - 6, 'x') + "... (" +
                                   std::to_string(answer.size()) + " bytes)");
  // Only the first byte of the two-byte character would fit, so the cut falls one byte earlier.
  // The full size is the limit - 1, plus 2 for the character, plus 9 for the rest: the limit + 10.
  EXPECT_EQ(got[1].substr(20), "Error " + std::string(DebugLog::kMaxEntryBytes - 1, 'a') + "... (" +
                                   std::to_string(DebugLog::kMaxEntryBytes + 10) + " bytes)");
}

TEST(DebugLogTest, RotatesAtItsLimitKeepingOneOldFile) {
  test::TempDir dir;
  const auto file = dir / "debug.log";
  test::writeFile(file, std::string(900, '.') + "\n");  // a log from an earlier run
  DebugLog log;
  ASSERT_TRUE(log.open(file, 1000));
  // An entry takes about 100 bytes, so the 901 bytes already there leave no room for the first
  // one, and the log rotates many times over the run.
  for (int i = 0; i < 100; ++i) log.logEvent(LogKind::Information, "entry " + std::to_string(i) + std::string(60, '-'));
  const auto current = lines(test::readFile(file));
  const auto old = lines(test::readFile(oldLogFile(file)));
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  EXPECT_LE(std::filesystem::file_size(oldLogFile(file)), 1000u);
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(old.empty());
  // The newest entries, in order, the older ones in the old file; nothing else is kept.
  EXPECT_NE(current.back().find("entry 99-"), std::string::npos);
  // If the current file holds n entries, they end at 99 and start at 100 - n, so the old file must
  // end with 99 - n. With 9 lines that is entry 90, and no entry is lost between the files.
  EXPECT_NE(old.back().find("entry " + std::to_string(99 - static_cast<int>(current.size())) + "-"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.log.2"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace zv
