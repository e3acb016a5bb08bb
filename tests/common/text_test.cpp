/*
 * Checks three small text helpers: cutting blanks off both ends, comparing without regard to ASCII
 * case, and turning CR LF line ends into LF in place.
 */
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

// The text is gone through once: of "\r\r\n" just the CR next to the LF goes, and the "\r\n" that
// this leaves is not looked at again. A second call would therefore change the result.
TEST(Text, DropCarriageReturnsTakesTheCrOfEachCrLfOnly) {
  const struct {
    std::string in, out;
  } cases[] = {{"", ""},
               {"no line end", "no line end"},
               {"a\r\nb\r\n", "a\nb\n"},
               {"\r\n\r\n", "\n\n"},
               {"lone\rCR", "lone\rCR"},
               {"end\r", "end\r"},
               {"\r\r\n", "\r\n"},
               {"\n\r", "\n\r"}};
  for (const auto& c : cases) {
    std::string text = c.in;
    dropCarriageReturns(text);
    // Prints the input with its CR and LF as escapes, as they would be invisible in the failure
    // message.
    EXPECT_EQ(text, c.out) << testing::PrintToString(c.in);
  }
}

}  // namespace
}  // namespace zv
