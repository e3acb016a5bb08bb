/*
 * Checks the INI-file settings store through real files in temporary folders. A store reads its
 * file on the first value() or setValue(), keeps changes in memory, and on flush() puts them over
 * the file as it is at that moment, under a lock. Tests therefore often compare the whole file
 * byte for byte after a flush, or open a second store to see what reached the disk. Failures are
 * SettingsStoreError with a number, for system errors kErrSystemBase plus errno, and an exact
 * message.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/file_lock.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::EnvScope;

using test::readFile;
using test::TempDir;
using test::writeFile;

// Runs f and requires a SettingsStoreError with exactly this number and text. Returning normally
// is recorded as a failure, and an exception of another type passes through to the test framework.
template <class F>
void expectStoreError(F&& f, uint32_t number, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const SettingsStoreError& e) {
    EXPECT_EQ(e.number(), number) << message;
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(SettingsStoreTest, ValuesReadBackAndMissingOnesGiveTheDefault) {
  TempDir dir;
  IniSettingsStore store(dir / "cfg/Zorvanes.ini");
  EXPECT_EQ(store.value("View", "Height", "5010"), "5010");  // no file yet
  store.setValue("View", "Height", "6000");
  // The value contains an equals sign, so reading back must split the line at the first one only.
  store.setValue("Paths", "Stock File Path", "/data/with blanks=and equals");
  store.setValue("View", "Empty", "");
  // The folder cfg does not exist yet, so the flush has to create it. Until then the values are in
  // this store's memory only, and the second store would not see them.
  store.flush();

  IniSettingsStore again(dir / "cfg/Zorvanes.ini");
  EXPECT_EQ(again.value("View", "Height", "x"), "6000");
  EXPECT_EQ(again.value("Paths", "Stock File Path", "x"), "/data/with blanks=and equals");
  EXPECT_EQ(again.value("View", "Empty", "default"), "");  // empty, not the default
  EXPECT_EQ(again.value("View", "Width", "12255"), "12255");
  // Height exists, but in another section, so the default is returned.
  EXPECT_EQ(again.value("Scans", "Height", "d"), "d");
  // Like the registry, names compare without regard to case.
  EXPECT_EQ(again.value("view", "HEIGHT", "x"), "6000");
  // Sections appear in the order they were first set, and a key joins its own section: Empty was
  // set after the Paths key but is written under View.
  EXPECT_EQ(readFile(dir / "cfg/Zorvanes.ini"),
            "[View]\r\nHeight=6000\r\nEmpty=\r\n[Paths]\r\nStock File Path=/data/with blanks=and equals\r\n");
}

TEST(SettingsStoreTest, SectionNamesAreTrimmedKeyNamesAreNot) {
  TempDir dir;
  IniSettingsStore store(dir / "s.ini");
  // The blank before Height is part of the key and must survive saving, while the blanks around
  // View are dropped.
  store.setValue("  View ", " Height", "1");
  EXPECT_EQ(store.value("View", " Height", "d"), "1");
  EXPECT_EQ(store.value("View", "Height", "d"), "d");
  store.flush();
  EXPECT_EQ(readFile(dir / "s.ini"), "[View]\r\n Height=1\r\n");
}

TEST(SettingsStoreTest, EmptyNamesAreRefusedInOrder) {
  TempDir dir;
  IniSettingsStore store(dir / "s.ini");
  // The first case has both names empty and must report the section, which fixes the order of the
  // checks. A key of blanks counts as empty, although blanks around other keys are kept.
  struct Case {
    const char *section, *key;
    uint32_t number;
    const char* message;
  } cases[] = {
      {" ", "", kErrEmptySection, "Section may not be empty"},
      {"View", "  ", kErrEmptyKey, "Key may not be empty"},
  };
  for (const Case& c : cases) {
    expectStoreError([&] { store.setValue(c.section, c.key, "v"); }, c.number, c.message);
    expectStoreError([&] { store.value(c.section, c.key, "d"); }, c.number, c.message);
  }
  EXPECT_EQ(kErrEmptyKey, 0x800403EAu);
}

TEST(SettingsStoreTest, TextsOneLineCannotHoldAreRefused) {
  TempDir dir;
  IniSettingsStore store(dir / "s.ini");
  // System failures carry errno on top of a base, so a caller can recover the reason from the
  // number.
  const uint32_t einval = kErrSystemBase + EINVAL;
  expectStoreError([&] { store.setValue("View", "K", "two\nlines"); }, einval, "Could not set key value");
  expectStoreError([&] { store.setValue("View", "K", "cr\r"); }, einval, "Could not set key value");
  expectStoreError([&] { store.setValue("View", "K\n", "v"); }, einval, "Could not set key value");
  // Written out, this would be "a=b=v" and read back as key a with the value "b=v".
  expectStoreError([&] { store.setValue("View", "a=b", "v"); }, einval, "Could not set key value");
  expectStoreError([&] { store.setValue("View", " [x]", "v"); }, einval, "Could not set key value");
  // A bad section name is reported with the section message, not the one for key values.
  expectStoreError([&] { store.setValue("Vi\new", "K", "v"); }, einval, "Could not open/create registry section");
  // The refused calls left nothing pending, so this flush must not even create the file.
  store.flush();
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ini"));  // nothing was stored
  // A lone CR ends a line as well, so no text may hold one.
  expectStoreError([&] { store.setValue("View", "K", "a\rb"); }, einval, "Could not set key value");
  expectStoreError([&] { store.setValue("View", "K\rK", "v"); }, einval, "Could not set key value");
  expectStoreError([&] { store.setValue("Vi\rew", "K", "v"); }, einval, "Could not open/create registry section");
}

TEST(SettingsStoreTest, RewritingKeepsWhatTheStoreDoesNotUnderstand) {
  TempDir dir;
  // Holds lines the store cannot interpret, both LF and CR LF ends, a repeated key, and a last
  // line without an end. The expected result below differs only by the three changes, the merged
  // duplicate and uniform CR LF ends.
  const std::string original =
      "; written by hand\r\n"
      "stray line before any section\n"
      "[Other]\r\n"
      "Kept=1\r\n"
      "no equals sign here\r\n"
      "[View]\r\n"
      "Height=5010\r\n"
      "Height=duplicate\n"
      "=no key\r\n"
      "\r\n"
      "[Batch]\r\n"
      "BuyMode=2";
  writeFile(dir / "s.ini", original);
  IniSettingsStore store(dir / "s.ini");
  EXPECT_EQ(store.value("View", "Height", "d"), "duplicate");  // the later of two
  EXPECT_EQ(store.value("Batch", "BuyMode", "d"), "2");
  // A line without an equals sign is kept in the file but is not a key.
  EXPECT_EQ(store.value("Other", "no equals sign here", "d"), "d");
  store.setValue("View", "Height", "6000");
  // A new key goes after the last non-blank line of its section, so the blank line before [Batch]
  // stays a separator. A new section, like Scans below, goes to the end of the file.
  store.setValue("View", "Width", "13000");
  store.setValue("Scans", "Box scan Period", "12");
  store.flush();
  EXPECT_EQ(readFile(dir / "s.ini"),
            "; written by hand\r\n"
            "stray line before any section\r\n"
            "[Other]\r\n"
            "Kept=1\r\n"
            "no equals sign here\r\n"
            "[View]\r\n"
            "Height=6000\r\n"
            "=no key\r\n"
            "Width=13000\r\n"
            "\r\n"
            "[Batch]\r\n"
            "BuyMode=2\r\n"
            "[Scans]\r\n"
            "Box scan Period=12\r\n");
}

TEST(SettingsStoreTest, ByteOrderMarkAndEveryLineEndKeepTheUsersValues) {
  // In each case the first section must be recognised. If the mark or a lone CR were taken as
  // text, [Paths] would be missed, the default returned and a second section added on saving.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Paths]\r\nStock File Path=/mine\r\n[View]\r\nHeight=6000\r\n"},
      {"CR-only line ends", "[Paths]\rStock File Path=/mine\r[View]\rHeight=6000\r"},
      {"mixed line ends", "[Paths]\nStock File Path=/mine\r\n[View]\rHeight=6000"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "s.ini", c.text);
    IniSettingsStore store(dir / "s.ini");
    EXPECT_EQ(store.value("Paths", "Stock File Path", "default"), "/mine") << c.what;
    EXPECT_EQ(store.value("View", "Height", "5010"), "6000") << c.what;
    store.setValue("View", "Height", "7000");
    // The rewritten file has CR LF ends whatever it had before, and the byte-order mark is not
    // written back.
    store.flush();
    // Saved once, in place: no second set of sections shadows the user's.
    EXPECT_EQ(readFile(dir / "s.ini"), "[Paths]\r\nStock File Path=/mine\r\n[View]\r\nHeight=7000\r\n") << c.what;
  }
}

// The name "[ view ]" matches View after trimming and ignoring case. Its keys are merged into the
// first occurrence, whose spelling and position are kept: Height takes the later value in its old
// place and Current is added at the end.
TEST(SettingsStoreTest, ASectionThatAppearsTwiceIsOne) {
  TempDir dir;
  writeFile(dir / "s.ini",
            "[View]\r\nHeight=6000\r\nWidth=13000\r\n[Batch]\r\nBuyMode=2\r\n"
            "[ view ]\r\nHeight=6500\r\nCurrent=3\r\n");
  IniSettingsStore store(dir / "s.ini");
  EXPECT_EQ(store.value("View", "Height", "d"), "6500");  // the later value wins
  EXPECT_EQ(store.value("View", "Width", "d"), "13000");
  EXPECT_EQ(store.value("View", "Current", "d"), "3");
  store.setValue("View", "Current", "2");
  store.flush();
  EXPECT_EQ(readFile(dir / "s.ini"), "[View]\r\nHeight=6500\r\nWidth=13000\r\nCurrent=2\r\n[Batch]\r\nBuyMode=2\r\n");
}

TEST(SettingsStoreTest, FlushWritesOnlyWhenSomethingChanged) {
  TempDir dir;
  writeFile(dir / "s.ini", "[View]\nHeight=5010\n");  // rewritten, its lines would end in CR LF
  IniSettingsStore store(dir / "s.ini");
  // Setting the value already stored is not a change, so the flush must leave the file and its LF
  // ends alone.
  store.setValue("View", "Height", "5010");
  store.flush();
  EXPECT_EQ(readFile(dir / "s.ini"), "[View]\nHeight=5010\n");
}

TEST(SettingsStoreTest, AFlushPutsOnlyThisStoresChangesOverTheFileAsItIsNow) {
  TempDir dir;
  writeFile(dir / "s.ini", "[View]\r\nHeight=5010\r\nCurrent=4\r\n");
  // The second argument bounds how long a flush waits for the lock. It is short here because the
  // test makes that wait run out.
  IniSettingsStore mine(dir / "s.ini", std::chrono::milliseconds(20));
  // This read loads the file before the other store changes it, so the copy held here is out of
  // date by the time of the flush.
  EXPECT_EQ(mine.value("View", "Height", "d"), "5010");
  IniSettingsStore theirs(dir / "s.ini");
  theirs.setValue("View", "Current", "2");
  theirs.setValue("Batch", "BuyMode", "2");
  theirs.flush();
  mine.setValue("View", "Height", "6000");                 // this store's change
  // Whether the value is missing is settled at the flush, against the file as it is then. No
  // BuyMode was there when this store read the file, yet the 2 written since must win over the 1.
  mine.setValueIfMissing("Batch", "BuyMode", "1");         // another run saved one
  mine.setValueIfMissing("Scans", "X Week Period", "12");  // nobody did
  mine.flush();
  // Current=2 comes from the other store. Writing back the old copy would have restored Current=4
  // and lost [Batch] altogether.
  EXPECT_EQ(readFile(dir / "s.ini"),
            "[View]\r\nHeight=6000\r\nCurrent=2\r\n[Batch]\r\nBuyMode=2\r\n[Scans]\r\nX Week Period=12\r\n");
  EXPECT_EQ(mine.value("Batch", "BuyMode", "d"), "2");  // the file as written

  // A run that holds the lock too long makes the save fail, naming the file; the change waits.
  FileLock other;
  // Takes the same lock that a flush needs, standing in for another running program.
  ASSERT_TRUE(other.acquire(dir / "s.ini"));
  mine.setValue("View", "Height", "7000");
  try {
    mine.flush();
    ADD_FAILURE() << "the flush did not wait for the lock";
  } catch (const SettingsStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("Could not set key value: The file " + (dir / "s.ini").string()),
              std::string::npos)
        << e.what();
  }
  other.release();
  // No value is set again before this, so 7000 can only come from the change that the failed flush
  // kept.
  mine.flush();
  EXPECT_NE(readFile(dir / "s.ini").find("Height=7000"), std::string::npos);
}

TEST(SettingsStoreTest, AFailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string old = "[View]\nHeight=5010\n";
  writeFile(dir / "s.ini", old);
  IniSettingsStore store(dir / "s.ini");
  store.setValue("View", "Height", "6000");
  // Makes the new content far larger than the 100 bytes allowed below, so the write is certain to
  // fail.
  store.setValue("Paths", "Stock File Path", std::string(4096, 'x'));
  {
    // Files may grow to 100 bytes only: the new content cannot be written (works for root too).
    struct sigaction ignore {
    }, previous{};
    // By default this signal ends the process when the size limit is passed. Ignored, the write
    // fails with EFBIG and the store can report it.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    expectStoreError([&] { store.flush(); }, kErrSystemBase + EFBIG,
                     "Could not set key value: " + (dir / "s.ini").string() + ": File too large");
    // Restored before the checks, as the limit applies to any file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
  }
  EXPECT_EQ(readFile(dir / "s.ini"), old);
  // The lock file may stay behind after a flush; a leftover partial copy of the settings may not.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))  // no temp file left
    EXPECT_TRUE(entry.path() == dir / "s.ini" || entry.path() == lockFilePath(dir / "s.ini")) << entry.path();
  // Root is not held back by permission bits, so for root the flush would succeed and the check
  // would fail.
  if (geteuid() != 0) {
    // Without write permission on the folder no new file can be created in it, although the
    // settings file itself is still writable.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(store.flush(), SettingsStoreError);
    // Restored so that the flush below can write, and so that the folder can be emptied
    // afterwards.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(readFile(dir / "s.ini"), old);
  }
  store.flush();  // still pending, written once the folder takes it
  EXPECT_EQ(IniSettingsStore(dir / "s.ini").value("View", "Height", "d"), "6000");
}

TEST(SettingsStoreTest, AFileThatCannotBeReadIsAnError) {
  TempDir dir;
  std::filesystem::create_directories(dir / "s.ini");  // a folder where the file should be
  // Constructing the store does not fail. The unreadable file is reported by the first call that
  // needs it, and again by the next one.
  IniSettingsStore store(dir / "s.ini");
  const std::string why = ": " + (dir / "s.ini").string() + ": Is a directory";  // the file and the reason
  // value() and setValue() give the same number and reason, and only the start of the message
  // tells which was called.
  expectStoreError([&] { store.value("View", "Height", "d"); }, kErrSystemBase + EISDIR,
                   "Could not open registry section" + why);
  expectStoreError([&] { store.setValue("View", "Height", "1"); }, kErrSystemBase + EISDIR,
                   "Could not open/create registry section" + why);
}

// One section of count keys "Key N=value N", and a second section after it.
std::string manyKeys(int count) {
  std::string text = "[Big]\r\n";
  for (int i = 0; i < count; ++i) text += "Key " + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  return text + "[View]\r\nHeight=5010\r\n";
}

TEST(SettingsStoreTest, AFileOverTheBoundIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const std::string huge = manyKeys(450000);  // about 10 MB
  ASSERT_GT(huge.size(), size_t{10} << 20);
  writeFile(dir / "s.ini", huge);
  IniSettingsStore store(dir / "s.ini");
  const std::string why = ": " + (dir / "s.ini").string() +
                          ": the settings file is larger than 1 MB, far larger than the program writes; it is left "
                          "as it is";
  expectStoreError([&] { store.value("View", "Height", "d"); }, kErrSystemBase + EFBIG,
                   "Could not open registry section" + why);
  expectStoreError([&] { store.setValue("View", "Height", "6000"); }, kErrSystemBase + EFBIG,
                   "Could not open/create registry section" + why);
  EXPECT_EQ(readFile(dir / "s.ini"), huge);

  // A file that grew past the bound after it was read is not written over either.
  writeFile(dir / "t.ini", "[View]\r\nHeight=5010\r\n");
  IniSettingsStore late(dir / "t.ini");
  // This call reads the file while it is still small and succeeds. The flush reads it again and
  // must apply the bound a second time.
  late.setValue("View", "Height", "6000");
  writeFile(dir / "t.ini", huge);
  // Takes the reason from why, starting at ": the", because the path in front of it belongs to the
  // other file.
  expectStoreError([&] { late.flush(); }, kErrSystemBase + EFBIG,
                   "Could not set key value: " + (dir / "t.ini").string() + why.substr(why.find(": the")));
  EXPECT_EQ(readFile(dir / "t.ini"), huge);
}

TEST(SettingsStoreTest, AFileNearTheBoundKeepsEveryKeyInOrder) {
  TempDir dir;
  const std::string big = manyKeys(40000);  // just under 1 MB
  ASSERT_LT(big.size(), kMaxSettingsFileBytes);
  writeFile(dir / "s.ini", big);
  IniSettingsStore store(dir / "s.ini");
  // Finds the last of the 40000 keys with both names in another case, so the lookup ignores case
  // in a large section too.
  EXPECT_EQ(store.value("big", "KEY 39999", "d"), "value 39999");
  store.setValue("Big", "Key 20000", "changed");
  store.setValue("Big", "New Key", "new");
  store.flush();
  std::string expected = big;
  // 21 is the length of "Key 20000=value 20000". The changed key keeps its place among its
  // neighbours.
  expected.replace(expected.find("Key 20000=value 20000"), 21, "Key 20000=changed");
  // The new key belongs at the end of [Big], which is directly before the next section.
  expected.insert(expected.find("[View]"), "New Key=new\r\n");
  EXPECT_EQ(readFile(dir / "s.ini"), expected);
}

TEST(SettingsStoreTest, DefaultFoldersFollowTheXdgVariables) {
  // Fixes the home folder, so that the results do not depend on who runs the test.
  EnvScope home("HOME", "/home/someone");
  {
    // The inner scopes end with this block, so the fallback cases below start without these three
    // values.
    EnvScope config("XDG_CONFIG_HOME", "/cfg");
    EnvScope data("XDG_DATA_HOME", "/share");
    EnvScope state("XDG_STATE_HOME", "/state");
    EXPECT_EQ(defaultSettingsFile(), "/cfg/Quillmark/Zorvanes.ini");
    EXPECT_EQ(defaultStockFolder(), "/share/zorvanes/data");
    EXPECT_EQ(defaultWatchListFolder(), "/share/zorvanes/watchlists");
    EXPECT_EQ(defaultDebugLogFile(), "/state/zorvanes/debug.log");
  }
  // The XDG convention accepts absolute paths only, so a relative one is treated like a variable
  // that is not set. The null and the empty string below must lead to the folders under HOME as
  // well.
  EnvScope config("XDG_CONFIG_HOME", "relative/ignored");
  EnvScope data("XDG_DATA_HOME", nullptr);
  EnvScope state("XDG_STATE_HOME", "");
  EXPECT_EQ(defaultSettingsFile(), "/home/someone/.config/Quillmark/Zorvanes.ini");
  EXPECT_EQ(defaultStockFolder(), "/home/someone/.local/share/zorvanes/data");
  EXPECT_EQ(defaultDebugLogFile(), "/home/someone/.local/state/zorvanes/debug.log");
}

}  // namespace
}  // namespace zv
