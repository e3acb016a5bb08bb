// The empty-library check and the user's copy of the sample library.
#include "app/first_start.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zv {
namespace {

using test::TempDir;
using test::writeFile;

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
    std::filesystem::create_directories(dir / "data");
    for (const char* f : c.files) writeFile(dir / "data" / f, "Date,Open,High,Low,Close,Volume\r\n");
    EXPECT_EQ(hasPriceFiles(dir / "data"), c.has) << c.name;
  }
  EXPECT_FALSE(hasPriceFiles(""));
  EXPECT_FALSE(hasPriceFiles("/nonexistent/zorvanes-folder"));
}

TEST(FirstStart, FindsTheInstalledSampleBeforeTheBuildOne) {
  TempDir dir;
  EXPECT_FALSE(findSampleLibrary(dir / "bin"));
  writeFile(dir / "bin/sample/data/AAA.txt", "x");
  EXPECT_EQ(findSampleLibrary(dir / "bin"), dir / "bin/sample");
  writeFile(dir / "share/zorvanes/sample/data/^ixic.txt", "x");  // no stock: not a sample
  EXPECT_EQ(findSampleLibrary(dir / "bin"), dir / "bin/sample");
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
  writeFile(dir / "copy/watchlists/growth.inc", "AAA\r\nMINE\r\n");  // edited by the user
  std::string error;
  ASSERT_TRUE(copySampleLibrary(dir / "sample", dir / "copy", &error)) << error;
  EXPECT_EQ(test::readFile(dir / "copy/data/AAA.txt"), "prices of AAA");
  EXPECT_EQ(test::readFile(dir / "copy/data/^ixic.txt"), "index");
  EXPECT_EQ(test::readFile(dir / "copy/watchlists/all.inc"), "AAA\r\n");
  EXPECT_EQ(test::readFile(dir / "copy/watchlists/growth.inc"), "AAA\r\nMINE\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "copy/zorvanes.ini"));

  Config config;
  useLibrary(config, dir / "copy");
  EXPECT_EQ(config.StockFilePath, (dir / "copy/data").string());
  EXPECT_EQ(config.IncFilePath, (dir / "copy/watchlists").string());
}

TEST(FirstStart, CopyIntoAFileFailsWithAMessage) {
  TempDir dir;
  writeFile(dir / "sample/data/AAA.txt", "x");
  writeFile(dir / "copy", "a file where the folder should go");
  std::string error;
  EXPECT_FALSE(copySampleLibrary(dir / "sample", dir / "copy", &error));
  EXPECT_NE(error.find("copy"), std::string::npos) << error;
  EXPECT_EQ(test::readFile(dir / "copy"), "a file where the folder should go");
}

}  // namespace
}  // namespace zv
