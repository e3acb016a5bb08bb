// The lock of a shared file: lost updates, a busy lock, a killed holder, files never written over.
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The change of one run: one more line.
bool appendLine(FileContent& content, const std::string& line) {
  // Returning true tells updateFileLocked to write the changed text back.
  content.text += line + "\r\n";
  return true;
}

// Each update reads the whole file and writes it again. If two threads read the same text, the
// later write would drop the other's line, and the count would fall short of 40.
TEST(FileLockTest, ThreadsThatReadModifyAndWriteLoseNoUpdate) {
  TempDir dir;
  const auto file = dir / "shared.dat";
  constexpr int kThreads = 4, kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string line = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_TRUE(updateFileLocked(file, [&](FileContent& c, std::string*) { return appendLine(c, line); }));
      }
    });
  for (auto& t : threads) t.join();
  const std::string text = readFile(file);
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), kThreads * kEach);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_NE(text.find(std::to_string(t) + "-" + std::to_string(kEach - 1) + "\r\n"), std::string::npos);
}

TEST(FileLockTest, ABusyLockFailsNamingTheFileAndChangesNothing) {
  TempDir dir;
  const auto file = dir / "booldb.dat";
  writeFile(file, "old\r\n");
  FileLock holder;
  ASSERT_TRUE(holder.acquire(file));
  std::string error;
  bool called = false;
  // The lambda sets called and returns it as true, so a change that did run would also have been
  // written. The wait is only 20 ms because the holder does not let go meanwhile.
  EXPECT_FALSE(updateFileLocked(
      file, [&](FileContent&, std::string*) { return called = true; }, &error, 20ms));
  EXPECT_FALSE(called);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("another run"), std::string::npos) << error;
  EXPECT_EQ(readFile(file), "old\r\n");
  holder.release();
  EXPECT_TRUE(updateFileLocked(file, [](FileContent& c, std::string*) { return appendLine(c, "new"); }));
  EXPECT_EQ(readFile(file), "old\r\nnew\r\n");
}

TEST(FileLockTest, AKilledHolderLeavesTheFileUnlocked) {
  TempDir dir;
  const auto file = dir / "eps.dat";
  // The pipe lets the child report that it has the lock; without it the parent could try the lock
  // too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock lock;
    const char ok = lock.acquire(file) ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    // The child waits without end inside the scope of its lock, so no destructor releases it and
    // only the kill can end the hold.
    for (;;) ::pause();
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  FileLock lock;
  // The wait of 0 ms gives a single attempt that fails at once.
  EXPECT_FALSE(lock.acquire(file, nullptr, 0ms));  // held by the child
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // After waitpid the child is gone and the system has closed its descriptors, so the lock must be
  // free without any cleanup of a stale lock file.
  EXPECT_TRUE(lock.acquire(file, nullptr, 0ms));
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(FileLockTest, AFileThatCannotBeReadOrAFailedChangeIsLeftAlone) {
  TempDir dir;
  std::filesystem::create_directories(dir / "taken");
  std::string error;
  // A folder stands where the file should be, so reading fails, and the change must not be written
  // over it.
  EXPECT_FALSE(updateFileLocked(
      dir / "taken", [](FileContent& c, std::string*) { return appendLine(c, "x"); }, &error));
  EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));

  writeFile(dir / "list.inc", "A\r\n");
  EXPECT_FALSE(updateFileLocked(
      dir / "list.inc",
      [](FileContent& c, std::string* why) {
        // The text is changed before the refusal, so the unchanged file shows that returning false
        // discards the edit. The reason set by the callback reaches the caller word for word.
        c.text = "B\r\n";
        *why = "refused";
        return false;
      },
      &error));
  EXPECT_EQ(error, "refused");
  EXPECT_EQ(readFile(dir / "list.inc"), "A\r\n");
  // A missing file is made, even when empty; a link shares the lock of the file it names.
  EXPECT_TRUE(updateFileLocked(dir / "empty.inc", [](FileContent&, std::string*) { return true; }));
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.inc"));
  std::filesystem::create_symlink(dir / "list.inc", dir / "link.inc");
  // If the link had a lock file of its own, one run using the link and another using the target
  // could write at the same time.
  EXPECT_EQ(lockFilePath(dir / "link.inc"), lockFilePath(dir / "list.inc"));
}

}  // namespace
}  // namespace zv
