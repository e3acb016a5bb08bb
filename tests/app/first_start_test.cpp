// The empty-library check and the user's copy of the sample library.
#include "app/first_start.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zv {
namespace {

using test::TempDir;
using test::writeFile;

// Each case gets its own temporary folder, so files don't add up from one case to the next. One
// .txt file other than the index is enough, and case is ignored both for the extension and for the
// index name. The index is matched by its whole name: "x^ixic.txt" merely ends like it and still
// counts as a stock.
TEST(FirstStart, PriceFilesOfAStockMakeALibrary) {
  const struct {
    const char* name;
    std::vector<const char*> files;
    bool has;
  } cases[] = {{"empty folder", {}, false},
               {"index only", {"^ixic.txt"}, false},
               {"index in capitals", {"^IXIC.TXT"}, false},
               {"lists and notes", {"growth.inc", "notes.csv"}, false},
               {"one stock", {"AAA.txt"}, true},
               {"stock beside the index", {"^ixic.txt", "BBB.TXT"}, true},
               {"a name ending like the index", {"x^ixic.txt"}, true}};
  for (const auto& c : cases) {
    TempDir dir;
    // Made explicitly because the first case writes no file; without this it would test a missing
    // folder instead of an empty one.
    std::filesystem::create_directories(dir / "data");
    for (const char* f : c.files) writeFile(dir / "data" / f, "Date,Open,High,Low,Close,Volume\r\n");
    EXPECT_EQ(hasPriceFiles(dir / "data"), c.has) << c.name;
  }
  // An unset path and a missing folder both answer false; an exception from the directory walk
  // would fail the test.
  EXPECT_FALSE(hasPriceFiles(""));
  EXPECT_FALSE(hasPriceFiles("/nonexistent/zorvanes-folder"));
}

TEST(FirstStart, FindsTheInstalledSampleBeforeTheBuildOne) {
  TempDir dir;
  EXPECT_FALSE(findSampleLibrary(dir / "bin"));
  // What comes back is the root of the sample, not the data folder in which the stock file was
  // found.
  writeFile(dir / "bin/sample/data/AAA.txt", "x");
  EXPECT_EQ(findSampleLibrary(dir / "bin"), dir / "bin/sample");
  writeFile(dir / "share/zorvanes/sample/data/^ixic.txt", "x");  // no stock: not a sample
  EXPECT_EQ(findSampleLibrary(dir / "bin"), dir / "bin/sample");
  // Now both places hold a stock file and the share folder beside bin wins, although bin/sample is
  // still there and was the answer a moment ago.
  writeFile(dir / "share/zorvanes/sample/data/AAA.txt", "x");
  EXPECT_EQ(findSampleLibrary(dir / "bin"), dir / "share/zorvanes/sample");
}

TEST(FirstStart, CopyKeepsTheUsersFilesAndSkipsStrayOnes) {
  TempDir dir;
  writeFile(dir / "sample/data/AAA.txt", "prices of AAA");
  writeFile(dir / "sample/data/^ixic.txt", "index");
  writeFile(dir / "sample/watchlists/all.inc", "AAA\r\n");
  writeFile(dir / "sample/watchlists/growth.inc", "AAA\r\n");
  writeFile(dir / "sample/zorvanes.ini", "[Paths]\r\n");
  // Exists before the copy and differs from the sample's growth.inc, so overwriting it would show
  // in the bytes compared below. The folder being there already must not stop the other files from
  // being copied into it.
  writeFile(dir / "copy/watchlists/growth.inc", "AAA\r\nMINE\r\n");  // edited by the user
  std::string error;
  ASSERT_TRUE(copySampleLibrary(dir / "sample", dir / "copy", &error)) << error;
  EXPECT_EQ(test::readFile(dir / "copy/data/AAA.txt"), "prices of AAA");
  EXPECT_EQ(test::readFile(dir / "copy/data/^ixic.txt"), "index");
  EXPECT_EQ(test::readFile(dir / "copy/watchlists/all.inc"), "AAA\r\n");
  EXPECT_EQ(test::readFile(dir / "copy/watchlists/growth.inc"), "AAA\r\nMINE\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "copy/zorvanes.ini"));

  Config config;
  // Takes the root of the library and sets both paths to its subfolders, the same data and
  // watchlists layout that the copy has just produced.
  useLibrary(config, dir / "copy");
  EXPECT_EQ(config.stockFilePath, (dir / "copy/data").string());
  EXPECT_EQ(config.incFilePath, (dir / "copy/watchlists").string());
}

// A regular file occupies the target path, so the folder can't be made. The call must return false
// with a message and leave that file's contents as they were.
TEST(FirstStart, CopyIntoAFileFailsWithAMessage) {
  TempDir dir;
  writeFile(dir / "sample/data/AAA.txt", "x");
  writeFile(dir / "copy", "a file where the folder should go");
  std::string error;
  EXPECT_FALSE(copySampleLibrary(dir / "sample", dir / "copy", &error));
  EXPECT_NE(error.find("copy"), std::string::npos) << error;
  EXPECT_EQ(test::readFile(dir / "copy"), "a file where the folder should go");
}

// The program's own folders are made by any command; a folder the user named only by a writer.
TEST(FirstStart, LibraryFoldersAreMadeOnFirstUse) {
  TempDir dir;
  // The program's own folders are looked up below XDG_DATA_HOME, so pointing it into the temporary
  // folder keeps the test out of the real user's data. It has to be set before any folder is
  // prepared.
  const test::EnvScope dataHome("XDG_DATA_HOME", (dir / "xdg").c_str());
  const std::string own = (dir / "xdg/zorvanes/data").string();
  // A plain file used twice below: once as the library folder itself and once as the parent of
  // one, which give different messages.
  writeFile(dir / "file", "x");
  const struct {
    const char* name;
    std::string folder;
    LibraryFolder kind;
    FolderUse use;
    std::string problem;  // empty: ready, a folder afterwards
  } cases[] = {
      {"own stock folder, read", own, LibraryFolder::Stock, FolderUse::Read, ""},
      {"own list folder, read, spelt otherwise", (dir / "xdg/zorvanes/./watchlists/").string(),
       LibraryFolder::WatchList, FolderUse::Read, ""},
      {"named folder, read", (dir / "mine").string(), LibraryFolder::Stock, FolderUse::Read,
       "the stock-file folder \"" + (dir / "mine").string() + "\" does not exist"},
      {"named folder, written", (dir / "a/b/lists").string(), LibraryFolder::WatchList, FolderUse::Write, ""},
      {"an existing folder", (dir / "xdg").string(), LibraryFolder::Stock, FolderUse::Read, ""},
      {"a file in its place", (dir / "file").string(), LibraryFolder::Stock, FolderUse::Write,
       "the stock-file folder \"" + (dir / "file").string() + "\" is not a folder"},
      {"under a file", (dir / "file/sub").string(), LibraryFolder::WatchList, FolderUse::Write,
       "the watch-list folder \"" + (dir / "file/sub").string() + "\" could not be created: Not a directory"},
      {"none set", "", LibraryFolder::Stock, FolderUse::Write, "no stock-file folder is set"},
  };
  // The cases share one temporary folder and depend on their order: "an existing folder" finds xdg
  // only because the first case created xdg/zorvanes/data beneath it.
  for (const auto& c : cases) {
    Config config;
    (c.kind == LibraryFolder::Stock ? config.stockFilePath : config.incFilePath) = c.folder;
    // No value means the folder is ready, so it is turned into the empty string that the table
    // uses for that.
    EXPECT_EQ(prepareLibraryFolder(config, c.kind, c.use).value_or(""), c.problem) << c.name;
    if (c.problem.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.name;
    }
  }
  // Refusing to read a folder the user named must not create it as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "mine"));
}

}  // namespace
}  // namespace zv
