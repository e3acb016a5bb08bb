#include "common/text.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(Text, TrimmedCutsOnlyTheGivenBlanksAtBothEnds) {
  struct Case {
    std::string_view in, blanks, out;
  } cases[] = {
      {" \tab c\t ", " \t", "ab c"}, {"\t name ", " ", "\t name"}, {" \t ", " \t", ""}, {"", " ", ""}, {"x", " ", "x"}};
  for (const Case& c : cases) EXPECT_EQ(trimmed(c.in, c.blanks), c.out) << '"' << c.in << '"';
}

TEST(Text, EqualsIgnoringCaseNeedsTheSameLength) {
  EXPECT_TRUE(equalsIgnoringCase("StockFilePath", "stockfilepath"));
  EXPECT_TRUE(equalsIgnoringCase("", ""));
  EXPECT_FALSE(equalsIgnoringCase("abc", "abcd"));
  EXPECT_FALSE(equalsIgnoringCase("abc", "abd"));
  EXPECT_FALSE(equalsIgnoringCase("\xC4", "\xE4"));  // bytes beyond ASCII are not folded
}

}  // namespace
}  // namespace zv
