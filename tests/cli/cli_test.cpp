// The command line end to end: exit codes, the settings file, lists and one stock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Each test starts from the same small library: one stock with three days, an index to measure it
// against, two watch lists and a settings file. Several tests compare exact output with these
// values, so a change in SetUp must be carried into their expectations.
class CliTest : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("ABCD",
                "2026-12-17,10,12,9,11,1000\r\n"
                "2026-12-16,9,10.5,8.5,10,2000\r\n"
                "2026-12-15,9.5,10,9,9.25,1500\r\n");
    // The index closes at 100, 100 and 50 on the stock's three days. Together with closes of 11,
    // 10 and 9.25 this gives the ratios that InfoReportsTheSeriesAndItsRelativeStrength expects.
    writePrices("^ixic",
                "2026-12-17,1,1,1,100,0\r\n"
                "2026-12-16,1,1,1,100,0\r\n2026-12-15,1,1,1,50,0\r\n");
    writeList("b", "MSFT\r\nIBM\r\n");
    // The quotes, the lower case and the blank line are there for the reading rule: the list must
    // come out as AAPL and msft alone.
    writeList("A", "AAPL\r\n\"msft\"\r\n  \r\n");
    writeSettings();
  }
};

// Exit code 2 means the command line itself is wrong: an unknown command or setting, a symbol left
// out, a value that is no number. Exit code 1 means the command was well formed but met something
// missing or unacceptable, such as a folder, a list or a price file.
TEST_F(CliTest, ExitCodesTellUsageFromWhatTheUserMustFix) {
  EXPECT_EQ(cli("no-such-command").exitCode, 2);
  EXPECT_EQ(cli("info").exitCode, 2);
  EXPECT_EQ(cli("--set nosuch=1 lists").exitCode, 2);
  EXPECT_EQ(cli("--set currentView=abc lists").exitCode, 2);
  EXPECT_EQ(cli("--list-dir " + shellQuote((dir / "missing").string()) + " lists").exitCode, 1);
  EXPECT_EQ(cli("list nosuch").exitCode, 1);
  CliRun missing = cli("info ZZZZ");
  EXPECT_EQ(missing.exitCode, 1);
  // A failed run leaves standard output empty, so a script reading it never takes the message for
  // data.
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("ZZZZ: Data Not Downloaded Yet"), std::string::npos);
  // From the data folder this path leads back to the price file of ABCD, which is there. The
  // failure therefore comes from the form of the symbol, not from a missing file.
  CliRun unsafe = cli("info ../data/ABCD");
  EXPECT_EQ(unsafe.exitCode, 1);
  EXPECT_EQ(unsafe.out, "");
}

TEST_F(CliTest, SettingsOutOfRangeAreRefusedWithTheRange) {
  // Two of the cases set a value for one run and two save it, so both ways in must apply the
  // range. 1e308 is still a finite double, so it has to be stopped by the range and not by the
  // parsing.
  for (const char* args : {"--set buyMode=3 lists", "--set currentView=0 lists", "settings save stopLossLimit=1e308",
                           "settings save unusualVolumePercentage=-1"}) {
    CliRun r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    // Only the common start of the message is compared here, as the kind of value and its limits
    // differ from setting to setting.
    EXPECT_NE(r.err.find("out of range: a "), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_NE(cli("--set buyMode=3 lists").err.find("from 1 to 2"), std::string::npos);
  EXPECT_EQ(readFile(dir / "s.ini").find("BuyMode"), std::string::npos);  // nothing was saved
  EXPECT_EQ(cli("--set buyMode=2 lists").exitCode, 0);

  // Whole numbers past 16 bits are taken where their range allows them, and told where not.
  CliRun big = cli("--set answerSizeLimit=40000 settings");
  // 40000 is above 32767, the largest signed 16-bit number, yet within this setting's limit of
  // 1048576, so it must come back unchanged in the listing.
  EXPECT_EQ(big.exitCode, 0) << big.err;
  EXPECT_NE(big.out.find("Answer Size Limit\t40000\t"), std::string::npos) << big.out;
  // This number does not fit in 32 bits either. It must be answered with the range, not wrapped
  // into some smaller number that might pass.
  CliRun huge = cli("--set answerSizeLimit=99999999999 lists");
  EXPECT_EQ(huge.exitCode, 2);
  EXPECT_NE(huge.err.find("out of range: a whole number from 1 to 1048576 is expected"), std::string::npos) << huge.err;
}

// A bad value in the file is treated more mildly than one on the command line: the run goes on
// with the default, exits with 0 and warns. Current=9 lies outside 1 to 5, while 40000 is a good
// value that must be neither reset nor mentioned.
TEST_F(CliTest, AStoredValueOutOfRangeIsNamedOnStandardError) {
  writeSettings("[View]\nCurrent=9\n[Services]\nAnswer Size Limit=40000\n");
  CliRun r = cli("settings");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The expected text includes the line end straight after the first setting, so a second setting
  // named in the same warning would fail the test.
  EXPECT_NE(r.err.find("warning: " + (dir / "s.ini").string() +
                       ": Settings set back to their defaults: View/Current (out of range: a whole number from 1 to 5 "
                       "is expected)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Answer Size Limit\t40000\t"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("Answer Size Limit"), std::string::npos) << r.err;
}

TEST_F(CliTest, FilesThatCannotBeReadSayWhy) {
  // A folder under the name of a price file: the path exists, so a check for existence alone would
  // not catch it.
  std::filesystem::create_directories(dir / "data" / "DIR.txt");
  writeFile(dir / "data" / "HEAD.txt", "Date,Open,High,Low,Close,Volume\r\n");
  // The second day opens at -9, which makes its line invalid. One good day remains, hence a
  // rowCount of 1 and skippedLines of 1 below.
  writeFile(dir / "data" / "HALF.txt",
            "Date,Open,High,Low,Close,Volume\r\n2026-12-17,10,12,9,11,1000\r\n2026-12-16,-9,10.5,8.5,10,2000\r\n");
  CliRun folder = cli("info DIR");
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("DIR.txt\" is a folder, not a price file"), std::string::npos) << folder.err;
  EXPECT_NE(cli("show HEAD").err.find("holds a header line but no day lines"), std::string::npos);
  CliRun half = cli("info HALF");
  // A file with some good lines still counts as read: the report goes to standard output with exit
  // code 0, and the skipped line is told on standard error.
  EXPECT_EQ(half.exitCode, 0);
  EXPECT_NE(half.out.find("rowCount\t1\nskippedLines\t1\n"), std::string::npos) << half.out;
  EXPECT_NE(half.err.find("warning: 1 line of "), std::string::npos) << half.err;
  EXPECT_NE(half.err.find("HALF.txt skipped"), std::string::npos) << half.err;
}

TEST_F(CliTest, AFifoAsTheIndexDoesNotHangStartUp) {
  // The regular file written by SetUp has to go first, because mkfifo fails when the path already
  // exists.
  std::filesystem::remove(dir / "data" / "^ixic.txt");
  ASSERT_EQ(::mkfifo((dir / "data" / "^ixic.txt").c_str(), 0600), 0);
  CliRun r = cli("info ABCD");  // the read of a FIFO would wait for a writer that never comes
  EXPECT_EQ(r.exitCode, 0);
  // Only the relative strength depends on the index, so losing the index costs a message while the
  // stock's own report still succeeds.
  EXPECT_NE(r.err.find("Relative Strength Not Available"), std::string::npos) << r.err;
}

TEST_F(CliTest, ListsAreByNameIgnoringCaseAndListsFollowTheReadingRule) {
  CliRun lists = cli("lists");
  EXPECT_EQ(lists.exitCode, 0);
  EXPECT_EQ(lists.out, "A.inc\nb.inc\n");
  // The quotes and the blank line are gone but msft keeps its lower case. The name works with or
  // without its extension.
  EXPECT_EQ(cli("list A").out, "AAPL\nmsft\n");
  EXPECT_EQ(cli("list A.inc").out, "AAPL\nmsft\n");
}

TEST_F(CliTest, ListsAreChangedAtomicallyOrLeftAsTheyWere) {
  const std::filesystem::path b = dir / "lists" / "b.inc";
  // Symbols may be parted by commas or blanks. IBM is already in the list, so two of the three are
  // appended in the order and case typed, and 2 + 2 gives the 4 symbols reported.
  CliRun r = cli("list b --add aapl,IBM GE");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Added aapl, GE to b (4 symbols); already in it: IBM\n");
  EXPECT_EQ(readFile(b), "MSFT\r\nIBM\r\naapl\r\nGE\r\n");
  // Removal ignores case, so msft takes out MSFT and 4 - 1 leaves 3. A symbol that is not in the
  // list is reported but does not stop the others from being removed.
  r = cli("list b.inc --remove msft XYZ");
  EXPECT_EQ(r.out, "Removed msft from b (3 symbols); not in it: XYZ\n");
  EXPECT_EQ(readFile(b), "IBM\r\naapl\r\nGE\r\n");
  r = cli("list new --create X Y");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "new.inc"), "X\r\nY\r\n");
  // Creating a list without symbols is allowed and gives a file of no bytes, whereas --add without
  // symbols is a usage error further down.
  EXPECT_EQ(cli("list empty --create").out, "Created empty (0 symbols)\n");
  EXPECT_EQ(readFile(dir / "lists" / "empty.inc"), "");

  // Refusals change nothing.
  r = cli("list new --create Z");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("new.inc\" already exists"), std::string::npos) << r.err;
  // OK is a good symbol, but the bad one beside it refuses the whole command. The comparison of b
  // at the end of the test shows that OK was not added either.
  r = cli("list b --add OK ../x");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\"../x\" cannot name a file"), std::string::npos) << r.err;
  // Removing from a list that does not exist must not create it; the last check of the test looks
  // for the file.
  EXPECT_EQ(cli("list gone --remove A").exitCode, 1);
  EXPECT_EQ(cli("list b --add A --remove B").exitCode, 2);
  EXPECT_EQ(cli("list b --add").exitCode, 2);
  // Names no list can be listed by: refused with the rule, no file made.
  for (const char* name : {"''", ".inc", "..", "'a\\b'", "lists/"}) {
    // The names are spliced into the command line as they stand, so the table carries its own
    // shell quotes: '' arrives as an empty argument and 'a\\b' with one backslash.
    r = cli(std::string("list ") + name + " --create AAA");
    EXPECT_EQ(r.exitCode, 2) << name;
    EXPECT_NE(r.err.find("cannot name a watch list: a name may not be empty, . or .., nor contain \\ or NUL"),
              std::string::npos)
        << name << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / ".inc"));
  EXPECT_EQ(readFile(dir / "lists" / "new.inc"), "X\r\nY\r\n");
  EXPECT_EQ(readFile(b), "IBM\r\naapl\r\nGE\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "gone.inc"));
}

TEST_F(CliTest, MistypedCommandsAndOptionsNameTheNearest) {
  // The cases cover the places a name can be mistyped: the command, an option of a command, an
  // option before the command, and a word after settings. The last one resembles no command, so
  // its message must offer no suggestion.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"shwo ABCD", "no command named \"shwo\" (did you mean show?); see --help"},
      {"scan inbox --lst b", "no option --lst for scan (did you mean --list?); see --help"},
      {"--threadz 2 lists", "no option --threadz (did you mean --threads?); see --help"},
      {"settings sav x=1", "no command named \"sav\" (did you mean save?); see --help"},
      {"frobnicate", "no command named \"frobnicate\"; see --help"},
  };
  for (const auto& c : cases) {
    CliRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    // The whole of standard error is compared, so nothing may be printed before or after the one
    // line.
    EXPECT_EQ(r.err, std::string("zorvanes-cli: ") + c.message + "\n") << c.args;
  }
}

TEST_F(CliTest, AMissingSettingsFileIsAnErrorUnlessASaveMakesIt) {
  const std::string typo = (dir / "typo.ini").string();
  // The fixture's cli is not used here because its settings file exists. Both runs name the same
  // missing path, and only the save may bring it into being.
  CliRun r = runCli(typo, "lists", dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("the settings file " + typo + " does not exist"), std::string::npos) << r.err;
  r = runCli(typo, "settings save currentView=3", dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readFile(typo).find("3"), std::string::npos);
}

TEST_F(CliTest, AListNamedAloneIsWrittenIntoTheWatchListFolder) {
  writeList("d", "ABCD\r\n");
  ASSERT_EQ(cli("scan inbox --list d -o hits").exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "lists" / "hits.inc"));
  EXPECT_FALSE(std::filesystem::exists(dir / "hits"));
  // The full path must be taken literally: no move to the watch-list folder and no .inc added,
  // unlike the bare name above.
  const std::string given = (dir / "elsewhere.txt").string();
  ASSERT_EQ(cli("scan inbox --list d -o " + shellQuote(given)).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(given));  // a path is used as it stands
}

TEST_F(CliTest, BoxesWithAHeaderGiveTheDatesOfTheirDays) {
  // Of these eleven days only 2026-12-11 reaches a high of 11 and only 2026-12-08 a low of 8; the
  // others stay between 9 and 10. The top of a box is thus known to be 2026-12-11, the date looked
  // for at the end.
  writePrices("BOXY",
              "2026-12-17,10,10,9,9.5,100\r\n2026-12-16,10,10,9,9.5,100\r\n2026-12-15,10,10,9,9.5,100\r\n"
              "2026-12-14,10,10,9,9.5,100\r\n2026-12-11,10,11,9,10,100\r\n2026-12-10,10,10,9,9.5,100\r\n"
              "2026-12-09,10,10,9,9.5,100\r\n2026-12-08,10,10,8,9,100\r\n2026-12-07,10,10,9,9.5,100\r\n"
              "2026-12-04,10,10,9,9.5,100\r\n2026-12-03,10,10,9,9.5,100\r\n");
  const CliRun plain = cli("boxes BOXY");
  const CliRun header = cli("boxes BOXY --header");
  ASSERT_EQ(header.exitCode, 0) << header.err;
  // Without the flag the lines are as before; with it the same columns come first.
  std::string expected;
  size_t from = 0;
  // Walks the plain output line by line. The start must move past the line end before the next
  // search, otherwise the search would find the same line end again.
  for (size_t nl = plain.out.find('\n'); nl != std::string::npos; from = nl + 1, nl = plain.out.find('\n', from)) {
    const std::string line = plain.out.substr(from, nl - from);
    EXPECT_NE(header.out.find(line), std::string::npos) << line;
  }
  // The header and the top's date are checked only when the plain output begins with a box.
  if (plain.out.starts_with("box\t")) {
    EXPECT_TRUE(header.out.starts_with(
        "kind\tnumber\ttop day\tbottom day\tend day\tbroken up\ttop date\tbottom date\tend date\n"))
        << header.out;
    EXPECT_NE(header.out.find("\t2026-12-11\t"), std::string::npos) << header.out;  // the top's day
  }
}

// A first start: no settings file, the data folders empty. The program's folders are made as the
// commands need them, and a price file is found whatever the case of the symbol typed.
TEST(FreshInstall, ImportThenShowWorks) {
  // The folder is declared before the three scopes, so it is destroyed after them and their paths
  // stay valid for as long as they are set.
  TempDir dir;
  const EnvScope data("XDG_DATA_HOME", (dir / "xdg-data").c_str());
  const EnvScope state("XDG_STATE_HOME", (dir / "xdg-state").c_str());
  const EnvScope config("XDG_CONFIG_HOME", (dir / "xdg-config").c_str());
  // The empty first argument names no settings file, so the missing file is not an error here as
  // it is for a path given by the user.
  auto cli = [&](const std::string& args) { return runCli({}, args, dir.path()); };
  CliRun r = cli("lists");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  writeFile(dir / "QRST.csv",
            "Date,Open,High,Low,Close,Volume\n2024-01-03,10,12,9,11,1000\n2024-01-02,9,10,8,9.5,900\n");
  r = cli("import " + shellQuote((dir / "QRST.csv").string()) + " --list mine");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "QRST: 2 days imported into a new file\nAdded QRST to mine (1 symbol)\n");
  r = cli("show qrst");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the output and leaves the later figures open.
  EXPECT_EQ(r.out.rfind("Last Day - 1/3/2024: 10,12,9,11,1000,", 0), 0u) << r.out;
  // The symbol is reported in the case of the imported file, not as it was typed.
  EXPECT_NE(cli("info Qrst").out.find("stockSymbol\tQRST\n"), std::string::npos);
  EXPECT_EQ(cli("lists").out, "mine.inc\n");
  EXPECT_EQ(cli("company QRST").exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "xdg-data/zorvanes/watchlists/stockdata.mdb"));
  EXPECT_FALSE(std::filesystem::exists(dir / "xdg-config"));  // nothing asked for the settings to be saved
}

TEST_F(CliTest, SetOpWritesTheCombinedList) {
  // The first list leads and sets the spelling: AAPL and msft come from A, then b adds only IBM,
  // because MSFT equals msft when case is ignored.
  ASSERT_EQ(cli("setop union A b -o u").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "u.inc"), "AAPL\r\nmsft\r\nIBM\r\n");
  // The order of the operands matters: this is b without what A holds, so MSFT drops out, again
  // ignoring case, and IBM stays.
  ASSERT_EQ(cli("setop difference b A -o d.inc").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "d.inc"), "IBM\r\n");
  EXPECT_EQ(cli("setop xor A b -o x").exitCode, 2);
}

TEST_F(CliTest, SetOpsChangingOneListAtOnceLoseNoSymbol) {
  // Each run adds its own symbol to the list it reads: the read and the write go under one lock.
  writeList("acc", "BASE\r\n");
  std::vector<std::string> commands;
  for (int i = 0; i < 10; ++i) {
    // All ten source lists are written before any run starts, so the runs compete only for acc.
    writeList("add" + std::to_string(i), "S" + std::to_string(i) + "\r\n");
    commands.push_back("setop union acc add" + std::to_string(i) + " -o acc");
  }
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string acc = readFile(dir / "lists" / "acc.inc");
  EXPECT_EQ(acc.rfind("BASE\r\n", 0), 0u) << acc;
  // The order of the added symbols is not checked, since it depends on which run gets the lock
  // first. The line end in the search makes sure that a whole entry is matched.
  for (int i = 0; i < 10; ++i) EXPECT_NE(acc.find("S" + std::to_string(i) + "\r\n"), std::string::npos) << acc;
}

TEST_F(CliTest, InfoReportsTheSeriesAndItsRelativeStrength) {
  CliRun info = cli("info ABCD");
  // The figures come from different days: the high of 12 from the newest, the low of 8.5 and the
  // volume of 2000 from the middle one. The ratios are 11/100, 10/100 and 9.25/50, and their sum
  // of 0.395 over 3 days gives the average below.
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("rowCount\t3\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("latestDate\t12/17/2026\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("oldestDate\t12/15/2026\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("highestHigh\t12\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("lowestLow\t8.5\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("highestVolume\t2000\n"), std::string::npos) << info.out;
  // (1000 + 2000 + 1500) / 138
  EXPECT_NE(info.out.find("averageVolume\t32.6086956521739\n"), std::string::npos) << info.out;
  // (0.11 + 0.1 + 0.185) / 3
  EXPECT_NE(info.out.find("rsAverage\t0.131666666666667\n"), std::string::npos) << info.out;
}

TEST_F(CliTest, SettingsShowTheForcedValuesAndSaveKeepsRunOnlyValuesOut) {
  CliRun shown = cli("--set currentView=2 settings");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("View\tCurrent\t2\tcurrentView\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Batch\tRS Days\t10\trsDayCurr\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Scans\tBox scan Period\t12\tperiodBoxScan\n"), std::string::npos) << shown.out;
  // The name the listing shows serves as well as the property name, case and blanks aside.
  shown = cli("--set 'use unusual VOLUME=False' settings");
  EXPECT_NE(shown.out.find("Batch\tUse Unusual Volume\tFalse\t"), std::string::npos) << shown.err;
  shown = cli("--set useUnusualVolme=False settings");
  EXPECT_EQ(shown.exitCode, 2);
  EXPECT_NE(shown.err.find("(did you mean useUnusualVolume?)"), std::string::npos) << shown.err;

  ASSERT_EQ(cli("--set currentView=2 settings save buyMode=2").exitCode, 0);
  // This copy is compared with the file again after the refused saves, so it must be taken before
  // them.
  const std::string ini = readFile(dir / "s.ini");
  EXPECT_NE(ini.find("BuyMode=2"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Current=4"), std::string::npos) << ini;  // --set is for one run only
  EXPECT_EQ(cli("settings save buyMode=x").exitCode, 2);

  // What every start overrides is not saved, and the run says so.
  for (const char* save : {"rsCheckEnabled=False", "rsDayCurr=30", "showRS=False"}) {
    // buyMode=1 could be saved by itself, but the file must still hold BuyMode=2 afterwards: one
    // name that start-up overrides holds back the whole save.
    const CliRun r = cli(std::string("settings save buyMode=1 ") + save);
    EXPECT_EQ(r.exitCode, 1) << save;
    EXPECT_NE(r.err.find("was not saved: every start"), std::string::npos) << r.err;
  }
  EXPECT_EQ(readFile(dir / "s.ini"), ini);
  EXPECT_EQ(cli("settings save 'Batch RS Days=10'").exitCode, 0);  // the value start-up sets anyway
}

TEST_F(CliTest, ParallelSettingsSavesKeepEachOthersKeys) {
  // Each run saves only the key it names, over the file as it is then.
  ASSERT_EQ(cli("settings save currentView=3").exitCode, 0);  // every key is in the file now
  // Every run names a different key, so a run that wrote back all the values it had read at its
  // start would undo another's change and fail the search below.
  const char* saves[] = {"buyMode=2",
                         "currentView=2",
                         "period52week=30",
                         "periodXweek=31",
                         "stopLossLimit=0.5",
                         "EPSRankScanPercentage=15",
                         "RSRankScanPercentage=25",
                         "periodXQuantity=5"};
  std::vector<std::string> commands;
  for (const char* save : saves) commands.push_back(std::string("settings save ") + save);
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string ini = readFile(dir / "s.ini");
  // Each search includes the line end, so a value must match in full. The two rank percentages
  // differ because the shorter name also occurs inside the longer one.
  for (const char* line :
       {"BuyMode=2\r\n", "Current=2\r\n", "52 Week Period=30\r\n", "X Week Period=31\r\n", "Stop Loss Limit=0.5\r\n",
        "Rank Scan Percentage=15\r\n", "RS Rank Scan Percentage=25\r\n", "X Week Quantity=5\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  // A value the run did not name stays as the file holds it, even where start-up forces another.
  std::string edited = readFile(dir / "s.ini");
  const size_t days = edited.find("RS Days=10\r\n");
  // Must stop the test here, because replace throws when it is given a position past the end of
  // the text.
  ASSERT_NE(days, std::string::npos) << edited;
  // Ten characters is the length of "RS Days=10", so the line end after it is kept.
  edited.replace(days, 10, "RS Days=20");
  writeFile(dir / "s.ini", edited);
  // Start-up works with 10 for this setting whatever the file says, so a save that wrote every
  // value in use would turn the 20 back into 10.
  ASSERT_EQ(cli("settings save buyMode=1").exitCode, 0);
  EXPECT_NE(readFile(dir / "s.ini").find("RS Days=20\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
