// Watch lists changed in the program: new lists, symbols added and removed, what the user is told.
#include "watchlists/watch_list_change.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace zv {
namespace {

using Symbols = std::vector<std::string>;
using Kind = WatchListChangeKind;

// Each row gives a file's bytes before the change, the request, and the bytes and symbol lists
// expected after it. Comparing whole files also pins the CR LF ends and the order of lines. Adding
// AAPL and msft to aapl, IBM and a padded IBM keeps aapl as spelled, trims the padding, drops the
// blank line and appends only msft.
TEST(WatchListChange, ChangesTheFileOrLeavesItAsItWas) {
  const struct {
    const char* name;
    const char* before;  // null: no such list
    Kind kind;
    Symbols symbols;
    // A refused change must leave the file as it was, even when only one of its symbols is bad: B
    // with ../x adds neither.
    bool ok;
    const char* after;  // null: still no list
    // Both hold the symbols as the request spells them, not as the file does: removing a from a
    // list holding A reports a. A symbol found on several lines is reported once.
    Symbols changed, unchanged;
  } cases[] = {
      {"a new list; repeats count once",
       nullptr,
       Kind::Create,
       {"AAPL", "msft", "aapl"},
       true,
       "AAPL\r\nmsft\r\n",
       {"AAPL", "msft"},
       {}},
      {"a new empty list", nullptr, Kind::Create, {}, true, "", {}, {}},
      {"a list of that name stays", "X\r\n", Kind::Create, {"A"}, false, "X\r\n", {}, {}},
      {"added to no list makes one", nullptr, Kind::Add, {"A"}, true, "A\r\n", {"A"}, {}},
      {"added after the list's own lines, repeats and spelling kept",
       "aapl\r\nIBM\r\n IBM \r\n\r\n",
       Kind::Add,
       {"AAPL", "msft"},
       true,
       "aapl\r\nIBM\r\nIBM\r\nmsft\r\n",
       {"msft"},
       {"AAPL"}},
      {"nothing new writes nothing", "AAPL\r\n\r\n", Kind::Add, {"aapl"}, true, "AAPL\r\n\r\n", {}, {"aapl"}},
      {"removed in any case, every line",
       "A\r\nb\r\nB\r\nC",
       Kind::Remove,
       {"B", "Z"},
       true,
       "A\r\nC\r\n",
       {"B"},
       {"Z"}},
      {"the last one removed leaves an empty list", "A\r\n", Kind::Remove, {"a"}, true, "", {"a"}, {}},
      {"removed from no list", nullptr, Kind::Remove, {"A"}, false, nullptr, {}, {}},
      {"a symbol that cannot name a file refuses all", "A\r\n", Kind::Add, {"B", "../x"}, false, "A\r\n", {}, {}},
      {"a symbol a line cannot hold refuses all", "A\r\n", Kind::Add, {"B", "C\tD"}, false, "A\r\n", {}, {}},
      {"a new list of such a symbol is not made", nullptr, Kind::Create, {"C\rD"}, false, nullptr, {}, {}},
      {"no symbol to add", "A\r\n", Kind::Add, {}, false, "A\r\n", {}, {}},
      {"no symbol to remove", "A\r\n", Kind::Remove, {}, false, "A\r\n", {}, {}},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so no list is left over from the row before.
    test::TempDir dir;
    const std::filesystem::path file = dir / "list.inc";
    if (c.before) test::writeFile(file, c.before);
    const WatchListChangeResult r = changeWatchList(file, {c.kind, c.symbols});
    EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
    // An error text is present exactly when the change failed.
    EXPECT_EQ(r.ok, r.error.empty()) << c.name;
    // In the row that adds nothing new, the trailing blank line must survive; a rewrite would have
    // dropped it, as the row with IBM twice shows.
    if (c.after)
      EXPECT_EQ(test::readFile(file), c.after) << c.name;
    else
      EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    EXPECT_EQ(r.changed, c.changed) << c.name;
    EXPECT_EQ(r.unchanged, c.unchanged) << c.name;
  }
}

TEST(WatchListChange, AListThatCannotBeReadOrWrittenIsRefusedWithTheReason) {
  test::TempDir dir;
  // A folder bearing the list's name exists but cannot be read as a file, which brings out the
  // read error whoever runs the test.
  std::filesystem::create_directories(dir / "folder.inc");
  WatchListChangeResult r = changeWatchList(dir / "folder.inc", {Kind::Add, {"A"}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("folder.inc\": it is a folder"), std::string::npos) << r.error;
  // Create is refused here too, since something of that name is already there.
  r = changeWatchList(dir / "folder.inc", {Kind::Create, {"A"}});
  EXPECT_FALSE(r.ok);
  // The parent folder does not exist. Adding makes a missing list, but not a missing folder, so
  // this fails and the last check finds no folder left behind.
  r = changeWatchList(dir / "missing" / "list.inc", {Kind::Add, {"A"}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("list.inc"), std::string::npos) << r.error;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Runs of separators count as one and double quotes are dropped, so the empty pieces between two
// commas or inside a pair of quotes yield no symbol. Dots and carets stay part of a symbol, and
// its case is kept.
TEST(WatchListChange, SymbolsAreSeparatedByBlanksCommasAndLineEnds) {
  EXPECT_EQ(splitSymbols("AAPL, msft\tIBM\r\n\"GE\",,  BRK.B\n^IXIC"),
            (Symbols{"AAPL", "msft", "IBM", "GE", "BRK.B", "^IXIC"}));
  EXPECT_EQ(splitSymbols(" ,\r\n\"\" "), Symbols{});
  EXPECT_EQ(splitSymbols("X"), Symbols{"X"});
}

TEST(WatchListChange, TheTextSaysWhatChanged) {
  // Builds a successful result by hand and passes a request without symbols, so the names in the
  // text can come only from changed and unchanged. count is the size of the list after the change,
  // not the number of symbols changed: adding A can report 5 symbols.
  auto text = [](Kind kind, Symbols changed, Symbols unchanged, size_t count) {
    WatchListChangeResult r;
    r.ok = true;
    r.changed = std::move(changed);
    r.unchanged = std::move(unchanged);
    r.count = count;
    return watchListChangeText("growth", {kind, {}}, r);
  };
  EXPECT_EQ(text(Kind::Create, {"A", "B"}, {}, 2), "Created growth with A, B (2 symbols)");
  EXPECT_EQ(text(Kind::Create, {}, {}, 0), "Created growth (0 symbols)");
  EXPECT_EQ(text(Kind::Add, {"A"}, {}, 1), "Added A to growth (1 symbol)");
  EXPECT_EQ(text(Kind::Add, {"A"}, {"B"}, 5), "Added A to growth (5 symbols); already in it: B");
  EXPECT_EQ(text(Kind::Add, {}, {"B"}, 5), "growth already holds B (5 symbols)");
  EXPECT_EQ(text(Kind::Remove, {"A"}, {"Z"}, 4), "Removed A from growth (4 symbols); not in it: Z");
  EXPECT_EQ(text(Kind::Remove, {}, {"Z"}, 4), "growth holds none of Z (4 symbols)");
  // Twelve names are more than the text spells out: it names the first ten, S0 to S9, and sums up
  // the remaining two, while the count still says 12.
  Symbols many;
  for (int i = 0; i < 12; ++i) many.push_back("S" + std::to_string(i));
  EXPECT_EQ(text(Kind::Create, many, {}, 12),
            "Created growth with S0, S1, S2, S3, S4, S5, S6, S7, S8, S9 and 2 more (12 symbols)");
  // For a failed change the text is the error alone, without the list's name or the symbols asked
  // for.
  WatchListChangeResult failed;
  failed.error = "why";
  EXPECT_EQ(watchListChangeText("growth", {Kind::Add, {"A"}}, failed), "why");
}

}  // namespace
}  // namespace zv
