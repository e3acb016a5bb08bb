/*
 * Checks which symbols may become file names, which may stand in a watch list and which names a
 * list may have. The problem functions return an empty optional when all is well and a message
 * otherwise, so EXPECT_FALSE means accepted.
 */
#include "common/symbol.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SymbolTest, OnlySymbolsThatStayInTheirFolderAreSafe) {
  for (std::string_view s : {"AAPL", "^IXIC", "BRK.B", "BRK B", "...", ".x"}) EXPECT_TRUE(isSafeSymbol(s)) << s;
  // The length is given for the last entry because a plain literal would end at its NUL and be
  // tested as "a".
  for (std::string_view s :
       {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../x"),
        std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a\0b", 3)})
    EXPECT_FALSE(isSafeSymbol(s)) << s;
  EXPECT_EQ(stockFilePathFor("/data", "AAPL"), std::filesystem::path("/data/AAPL.txt"));
  EXPECT_EQ(stockFilePathFor("/data", ".."), std::nullopt);
  EXPECT_NE(unsafeSymbolMessage("../x").find("\"../x\""), std::string::npos);
}

TEST(SymbolTest, AListHoldsOnlySymbolsThatReadBackAsOne) {
  // The last symbol consists of bytes above 0x7F, which are negative where char is signed and must
  // not be taken for control characters.
  for (std::string_view s : {"AAPL", "^IXIC", "BRK.B", "BRK-B", "\xC3\xA9"}) EXPECT_FALSE(listSymbolProblem(s)) << s;
  // Control characters appear escaped in the message, so that it stays on one line.
  const struct {
    std::string_view symbol, shown;
  } refused[] = {{"A\tB", "A\\tB"}, {"A\rB", "A\\x0DB"}, {"AB\n", "AB\\x0A"}, {"BRK B", "BRK B"},
                 {"A,B", "A,B"},    {"\"A\"", "\"A\""},  {"A\x7f", "A\\x7F"}, {std::string_view("A\0", 2), "A\\x00"}};
  for (const auto& r : refused) {
    const auto problem = listSymbolProblem(r.symbol);
    ASSERT_TRUE(problem) << r.shown;
    EXPECT_EQ(*problem, "Symbol \"" + std::string(r.shown) +
                            "\" cannot stand in a watch list: it may not contain a control character, a blank, a "
                            "comma or a double quote");
  }
}

TEST(SymbolTest, ListNamesMayNotBeEmptyOrLeadElsewhere) {
  for (std::string_view n : {"growth", "my list", "...", ".x"}) EXPECT_FALSE(listNameProblem(n)) << n;
  for (std::string_view n : {std::string_view(""), std::string_view("."), std::string_view(".."),
                             std::string_view("a\\b"), std::string_view("a\0b", 3)})
    EXPECT_TRUE(listNameProblem(n)) << n;
  EXPECT_EQ(listNameProblem("").value_or(""),
            "\"\" cannot name a watch list: a name may not be empty, . or .., nor contain \\ or NUL");
}

}  // namespace
}  // namespace zv
