/*
 * Checks that a stock symbol can serve as a file name inside one folder: the test of the symbol,
 * the path built from it and the message for a refused one.
 */
#include "common/symbol.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(SymbolTest, OnlySymbolsThatStayInTheirFolderAreSafe) {
  for (std::string_view s : {"AAPL", "^IXIC", "BRK.B", "BRK B", "...", ".x"}) EXPECT_TRUE(isSafeSymbol(s)) << s;
  // The text with the NUL gets its length by hand; built from a plain literal, the view would end
  // at the NUL and hold just "a".
  for (std::string_view s :
       {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../x"),
        std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a\0b", 3)})
    EXPECT_FALSE(isSafeSymbol(s)) << s;
  EXPECT_EQ(stockFilePathFor("/data", "AAPL"), std::filesystem::path("/data/AAPL.txt"));
  EXPECT_EQ(stockFilePathFor("/data", ".."), std::nullopt);
  EXPECT_NE(unsafeSymbolMessage("../x").find("\"../x\""), std::string::npos);
}

}  // namespace
}  // namespace zv
