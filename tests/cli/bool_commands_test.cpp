// zorvanes-cli bool: the records of the watch-list folder from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Each test starts with two watch lists that share only MSFT, so the result of every set operation
// can be told from its inputs.
class BoolCliTest : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("^ixic", "2026-12-17,1,1,1,100,0\r\n");
    writeList("tech", "AAPL\r\nMSFT\r\nIBM\r\n");
    writeList("growth", "MSFT\r\nNVDA\r\n");
    writeSettings();
  }
  // Returns the raw bytes, so the tests also check the line ends and that refused commands leave
  // the file as it was.
  std::string records() { return readFile(dir / "lists" / "booldb.dat"); }
};

TEST_F(BoolCliTest, AddListDeleteAndRun) {
  EXPECT_EQ(cli("bool list").out, "");
  ASSERT_EQ(cli("bool add tech.inc intersect growth.inc both.inc").exitCode, 0);
  ASSERT_EQ(cli("bool add both.inc union tech.inc all.inc").exitCode, 0);
  // A list there when the record is added may be gone when it runs.
  writeList("gone", "AAPL\r\n");
  ASSERT_EQ(cli("bool add tech.inc difference gone.inc never.inc").exitCode, 0);
  std::filesystem::remove(dir / "lists" / "gone.inc");
  EXPECT_EQ(records(),
            "tech.inc:intersect:growth.inc:both.inc\r\nboth.inc:union:tech.inc:all.inc\r\n"
            "tech.inc:difference:gone.inc:never.inc\r\n");
  EXPECT_EQ(cli("bool list").out,
            "1\ttech.inc:intersect:growth.inc:both.inc\n2\tboth.inc:union:tech.inc:all.inc\n"
            "3\ttech.inc:difference:gone.inc:never.inc\n");

  ASSERT_EQ(cli("bool run 1").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "both.inc"), "MSFT\r\n");
  const CliRun all = cli("bool run-all");
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(all.err,
            "One record was skipped:\n#3 \"tech.inc:difference:gone.inc:never.inc\": "
            "the watch list gone.inc does not exist\n");
  EXPECT_EQ(readFile(dir / "lists" / "all.inc"), "MSFT\r\nAAPL\r\nIBM\r\n");

  ASSERT_EQ(cli("bool delete 3").exitCode, 0);
  EXPECT_EQ(cli("bool run-all").exitCode, 0);
  EXPECT_EQ(cli("bool list").out, "1\ttech.inc:intersect:growth.inc:both.inc\n2\tboth.inc:union:tech.inc:all.inc\n");
}

TEST_F(BoolCliTest, ListsNamedWithoutTheirExtensionAreStoredAsTheirFiles) {
  const CliRun added = cli("bool add TECH union growth both");
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(records(), "tech.inc:union:growth.inc:both.inc\r\n");
  EXPECT_EQ(cli("bool run 1").exitCode, 0);
  EXPECT_EQ(cli("bool add nosuch union growth out").exitCode, 1);
}

TEST_F(BoolCliTest, RefusedRecordsAndNumbers) {
  writeFile(dir / "lists" / "booldb.dat", "garbage\n");  // rewritten, it would end in CR LF
  EXPECT_EQ(cli("bool add tech.inc union growth.inc ../out.inc").exitCode, 2);
  EXPECT_EQ(cli("bool add tech.inc union growth.inc a/b.inc").exitCode, 2);
  EXPECT_EQ(cli("bool add tech.inc xor growth.inc out.inc").exitCode, 2);
  // Lists that are not there are refused when the record is made, not only when it runs.
  const CliRun missing = cli("bool add nosuch.inc union tech.inc out.inc");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "zorvanes-cli: the record was not added: the watch list nosuch.inc does not exist\n");
  EXPECT_EQ(cli("bool add tech.inc union nosuch.inc out.inc").exitCode, 1);
  EXPECT_EQ(cli("bool delete 0").exitCode, 2);
  EXPECT_EQ(cli("bool run 2").exitCode, 2);
  EXPECT_EQ(cli("bool list").out, "1\tgarbage\t(damaged: skipped by run)\n");
  EXPECT_EQ(cli("bool run 1").exitCode, 1);
  EXPECT_EQ(records(), "garbage\n");  // no command that only reads or was refused wrote it
}

TEST_F(BoolCliTest, ParallelAddsAndListsLoseNoRecord) {
  // bool list once wrote the records back as it ended, over any add that came meanwhile.
  std::vector<std::string> commands;
  // Twenty adds are mixed with ten lists, all working on the same record file.
  for (int i = 0; i < 20; ++i) {
    commands.push_back("bool add tech.inc union growth.inc r" + std::to_string(i));
    if (i % 2 == 0) commands.push_back("bool list");
  }
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string text = records();
  // The count rules out lost or doubled lines, and the search below rules out mangled ones. The
  // ".inc" after the number keeps r1 from being found in r10.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20) << text;
  for (int i = 0; i < 20; ++i)
    EXPECT_NE(text.find("tech.inc:union:growth.inc:r" + std::to_string(i) + ".inc\r\n"), std::string::npos) << i;
}

TEST_F(BoolCliTest, AResultIsAlwaysAWatchList) {
  writeFile(dir / "lists" / "stockdata.mdb", "the company database");
  // Each name has an extension other than .inc, and the error must quote the name it refuses.
  for (const char* result : {"stockdata.mdb", "booldb.dat", "eps.dat", "ABCD.txt"}) {
    const CliRun r = cli(std::string("bool add tech.inc union growth.inc ") + result);
    EXPECT_EQ(r.exitCode, 2) << result;
    EXPECT_NE(r.err.find(std::string("\"") + result + "\" is"), std::string::npos) << r.err;
  }
  EXPECT_EQ(records(), "");
  // A record written by an older program that names the database is refused when run.
  writeFile(dir / "lists" / "booldb.dat", "tech.inc:union:growth.inc:stockdata.mdb\r\n");
  EXPECT_EQ(cli("bool run 1").exitCode, 1);
  EXPECT_EQ(cli("bool run-all").exitCode, 1);
  EXPECT_EQ(readFile(dir / "lists" / "stockdata.mdb"), "the company database");
  // Without an extension, ".inc" is added, as setop does.
  const CliRun added = cli("bool add tech.inc intersect growth.inc gr_and_rg");
  // The hand-written record is number 1, so this one becomes number 2.
  EXPECT_EQ(added.out, "Record 2: tech.inc:intersect:growth.inc:gr_and_rg.inc\n");
  ASSERT_EQ(cli("bool run 2").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "gr_and_rg.inc"), "MSFT\r\n");
  EXPECT_NE(cli("lists").out.find("gr_and_rg.inc\n"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
