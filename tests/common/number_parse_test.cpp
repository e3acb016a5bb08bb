/*
 * Holds the number readers to std::from_chars and to hand-written tables. Two helpers run each
 * text three ways: as a whole text, as a field with digits lying right behind its end, and as a
 * field closed by a comma. Tables of edge cases and seeded random texts feed these helpers, so a
 * failure can be repeated. The readers of numbers as people and spreadsheets write them have no
 * such reference and are checked against expected values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/number_parse.h"

namespace zv {
namespace {

// What from_chars makes of the whole text, the reference every result must equal bit for bit.
bool reference(const std::string& text, double& value) {
  // Works on a copy, because the plus sign may have to be cut off.
  std::string t = text;
  // from_chars takes no leading plus, so one is removed for it. It stays when another sign
  // follows: "+-1" would otherwise become "-1" and pass as a number.
  if (!t.empty() && t[0] == '+' && (t.size() < 2 || (t[1] != '-' && t[1] != '+'))) t.erase(0, 1);
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars also reads "inf" and "nan" without an error; isfinite turns them into refusals. The
  // pointer check refuses texts read only in part, such as "12a".
  return ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(value);
}

// Digits right after the field: the reader may look at them but must never use them.
const std::string kJunk = "98765432109876543210";

void expectSameAsFromChars(const std::string& text) {
  double expected = 0, actual = 0;
  bool ok = reference(text, expected);
  // A failed ASSERT leaves just this helper, so the calling loop goes on with its next text.
  ASSERT_EQ(parseDecimal(text, actual), ok) << text;
  if (ok) {
    // Compares bits because == holds 0.0 and -0.0 to be equal, and "-0" must keep its sign.
    ASSERT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected)) << text;
  }
  // The same field inside a longer buffer, ending at its end and ending at a delimiter.
  const std::string padded = text + kJunk;
  // The field ends here although more digits follow in the buffer. For "12.5" the text goes on as
  // "12.59876...", so a reader that used one digit too many would give another value.
  const char* last = padded.data() + text.size();
  actual = 0;
  const char* end = parseDecimalField(padded.data(), last, padded.data() + padded.size(), ',', actual);
  // Success means stopping exactly at last. "1,5" stops at its own comma, one character in, which
  // counts as refused just as the reference refuses the whole text.
  ASSERT_EQ(end == last, ok) << text << " (read ahead)";
  if (ok) {
    ASSERT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected)) << text;
  }
  // A text with a comma of its own is left out, so that the first comma in the line is the one
  // added here.
  if (text.find(',') == std::string::npos) {
    const std::string line = text + "," + kJunk;
    const char* lineEnd = line.data() + line.size();
    actual = 0;
    // The end of the field and the end of the readable bytes are the same here, so the reader has
    // to find the comma by itself.
    end = parseDecimalField(line.data(), lineEnd, lineEnd, ',', actual);
    ASSERT_EQ(end == line.data() + text.size(), ok) << text << " (delimited)";
    if (ok) {
      ASSERT_EQ(std::bit_cast<uint64_t>(actual), std::bit_cast<uint64_t>(expected)) << text;
    }
  }
}

TEST(ParseDecimal, MatchesFromCharsOnTrickyValues) {
  // Some entries lie exactly between two doubles: 9007199254740993 is 2^53 + 1 and rounds to the
  // even neighbour ending in 992, and 4503599627370497.5 rounds to the one ending in 498. Others
  // sit at the limits of double, or have more digits than a 64-bit integer holds. The digit
  // outside ASCII must be refused like a letter.
  const char* cases[] = {"0",
                         "-0",
                         "0.0",
                         "-0.000",
                         "+0",
                         "1.",
                         ".5",
                         "-.5",
                         "0.1",
                         "0.2",
                         "0.3",
                         "1.1",
                         "2.675",
                         "123.45",
                         "98.06",
                         "0.0001",
                         "3.1415",
                         "99999.9999",
                         "123456789012345",
                         "999999999999999",
                         "1234567890123456",
                         "9007199254740993",
                         "12345678.90123456",
                         "0.000000000000000000001",
                         "0.0000000000000000000001",
                         "0.00000000000000000000001",
                         "1.0000000000000000000000",
                         "00000000000000000000001.5",
                         "3.14159265358979",
                         "0.1234567890123456789",
                         "4503599627370497.5",
                         "1e5",
                         "1E-3",
                         "2.5e+2",
                         "2.2250738585072014e-308",
                         "4.9e-324",
                         "1.7976931348623157e308",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "inf",
                         "-inf",
                         "nan",
                         "infinity",
                         "+1.5",
                         "+-1",
                         "-+1",
                         "--1",
                         "++1",
                         "",
                         ".",
                         "-",
                         "+",
                         "-.",
                         "1.2.3",
                         "1,5",
                         " 1",
                         "1 ",
                         "0x1p3",
                         "1e",
                         "1e+",
                         "e5",
                         "1..2",
                         "١",
                         "12a",
                         "null",
                         "123.4500",
                         "-98.06"};
  for (const char* text : cases) expectSameAsFromChars(text);
}

TEST(ParseDecimal, MatchesFromCharsOnRandomDecimals) {
  std::mt19937_64 rng(12345);  // the engine's sequence is fixed by the standard
  for (int n = 0; n < 100000; ++n) {
    uint64_t r = rng();
    // One to 19 digits.
    int digits = 1 + static_cast<int>(r % 19);
    // Ranges from -1 to digits. With three digits the remainder is 0 to 4 and point is -1 to 3: 0
    // puts the point in front, as in ".123", and 3 puts it behind, as in "123.".
    int point = static_cast<int>((r >> 8) % static_cast<uint64_t>(digits + 2)) - 1;  // -1: none
    std::string text;
    if ((r >> 16) % 4 == 0) text += '-';
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      uint64_t d = rng() % 10;
      text += static_cast<char>('0' + d);
    }
    if (point == digits) text += '.';
    // About one text in 16 gets an exponent, from -20 to 19.
    if ((r >> 20) % 16 == 0) text += "e" + std::to_string(static_cast<int>((r >> 24) % 40) - 20);
    expectSameAsFromChars(text);
  }
  // Prices as they are written, from doubles: two, four and all significant digits.
  char buf[64];
  for (int n = 0; n < 30000; ++n) {
    // Shifting by 11 leaves 53 random bits, as many as a double holds exactly. Scaled by 2^-53
    // they lie in [0, 1), so v stays within 0 to 10000.
    double v = static_cast<double>(rng() >> 11) * 0x1.0p-53 * 10000.0;
    // 17 significant digits identify a double exactly, so that form asks the reader for the most;
    // the shorter ones look like ordinary prices.
    for (const char* form : {"%.2f", "%.4f", "%.17g", "%.15g"}) {
      std::snprintf(buf, sizeof buf, form, v);
      expectSameAsFromChars(buf);
    }
  }
}

TEST(ParseDecimal, RefusesATextWithoutData) {
  double v = 5;
  int64_t n = 5;
  // A default string_view has a null data pointer as well as length 0, unlike "". The values of 5
  // must survive, as a refused read leaves its output alone.
  EXPECT_FALSE(parseDecimal(std::string_view(), v));
  EXPECT_FALSE(parseInt64(std::string_view(), n));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(n, 5);
}

TEST(ParseDecimalField, StopsAtTheDelimiter) {
  const std::string line = "12.5,7,x";
  double v = 0;
  // The returned pointer stands on the comma, not behind it, so the caller adds 1 to reach the
  // next field. Here it is offset 4, the second field runs from 5 to 6, and the third, "x", yields
  // nullptr.
  const char* end = parseDecimalField(line.data(), line.data() + line.size(), ',', v);
  ASSERT_EQ(end, line.data() + 4);
  EXPECT_EQ(v, 12.5);
  end = parseDecimalField(end + 1, line.data() + line.size(), ',', v);
  ASSERT_EQ(end, line.data() + 6);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(parseDecimalField(end + 1, line.data() + line.size(), ',', v), nullptr);
  const std::string slow = "1.5e3,2";  // the general path stops at the delimiter too
  end = parseDecimalField(slow.data(), slow.data() + slow.size(), ',', v);
  EXPECT_EQ(end, slow.data() + 5);
  EXPECT_EQ(v, 1500);
}

// A whole number against from_chars, as a whole text, a field read ahead of and a delimited field.
void expectInt64SameAsFromChars(const std::string& text) {
  // The size check keeps a lone "+" as it is, and "++1" becomes "+1"; from_chars refuses both.
  const std::string t = text.size() > 1 && text[0] == '+' && text[1] != '-' ? text.substr(1) : text;
  int64_t expected = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), expected);
  const bool ok = ec == std::errc() && ptr == t.data() + t.size();
  // 77 is a marker: a reader that reports success without storing its result is caught by the
  // comparison below.
  int64_t v = 77;
  ASSERT_EQ(parseInt64(text, v), ok) << text;
  if (ok) {
    ASSERT_EQ(v, expected) << text;
  }
  const std::string padded = text + kJunk, line = text + "," + kJunk;
  v = 77;
  const char* last = padded.data() + text.size();
  // last must be returned for a good number although kJunk continues with digits. For a refused
  // text any other result will do.
  ASSERT_EQ(parseInt64Field(padded.data(), last, padded.data() + padded.size(), ',', v) == last, ok)
      << text << " (read ahead)";
  if (ok) {
    ASSERT_EQ(v, expected) << text;
  }
  v = 77;
  ASSERT_EQ(parseInt64Field(line.data(), line.data() + line.size(), ',', v) == line.data() + text.size(), ok)
      << text << " (delimited)";
  if (ok) {
    ASSERT_EQ(v, expected) << text;
  }
}

TEST(ParseInt64, AcceptsExactlyThe64BitRange) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // Leading zeros make 0009223372036854775807 longer than the limit but not larger, so overflow
  // cannot be judged by the length of the text. The negative side reaches one further than the
  // positive, which is why INT64_MIN needs its own row.
  const Case cases[] = {{"0", true, 0},
                        {"1697659", true, 1697659},
                        {"+5", true, 5},
                        {"-12", true, -12},
                        {"2147483648", true, 2147483648},
                        {"123456789012", true, 123456789012},
                        {"9223372036854775807", true, INT64_MAX},
                        {"-9223372036854775808", true, INT64_MIN},
                        {"0009223372036854775807", true, INT64_MAX},
                        {"9223372036854775808", false, 0},
                        {"-9223372036854775809", false, 0},
                        {"18446744073709551616", false, 0},  // 2^64: would wrap to 0 in 64 bits
                        {"99999999999999999999999", false, 0},
                        {"12.0", false, 0},
                        {"1e6", false, 0},
                        {"", false, 0},
                        {"-", false, 0},
                        {"+", false, 0},
                        {" 1", false, 0},
                        {"1 ", false, 0}};
  for (const Case& c : cases) {
    int64_t v = 77;
    EXPECT_EQ(parseInt64(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    // The same texts also go through the field readers, which the table itself does not call.
    expectInt64SameAsFromChars(c.text);
  }
}

TEST(ParseInt64, MatchesFromCharsOnSeededWholeNumbers) {
  // Up to 22 digits, some with a sign or leading zeros, and numbers next to the limits.
  std::mt19937_64 rng(20261218);
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    // Three of the eight kinds add a prefix; the other five leave the digits bare.
    const uint64_t kind = rng() % 8;
    if (kind == 0) text = "-";
    if (kind == 1) text = "+";
    if (kind == 2) text = "00";
    // INT64_MAX has 19 digits, so lengths of 20 to 22 overflow unless enough zeros lead.
    const int digits = 1 + static_cast<int>(rng() % 22);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
    expectInt64SameAsFromChars(text);
  }
  for (int64_t base : {INT64_MAX, INT64_MIN, int64_t{2147483647}, int64_t{99999999}}) {
    for (int64_t step = -3; step <= 3; ++step) {
      // Appends a digit from 0 to 3 to the base, so 99999999 becomes 999999990 to 999999993.
      // Behind INT64_MAX or INT64_MIN the extra digit makes the number far too large.
      expectInt64SameAsFromChars(std::to_string(base) + std::to_string(std::abs(step)));
      // Signed overflow is undefined, so the sum is checked before it is formed. INT64_MAX is
      // therefore only stepped down from, and INT64_MIN only up.
      if ((step > 0 && base <= INT64_MAX - step) || (step < 0 && base >= INT64_MIN - step))
        expectInt64SameAsFromChars(std::to_string(base + step));
    }
  }
}

TEST(WrittenNumbers, ReadAsSpreadsheetsWriteThemOrNotAtAll) {
  // mark is the decimal mark, and the other of point and comma then separates groups of three
  // digits. "1,27" with a point as mark is refused, because 27 is no full group, and is not
  // guessed to be 1.27. The literal with the no-break space is split in two since a hex escape
  // would otherwise swallow the digits 275.
  const struct {
    const char* text;
    char mark;
    std::optional<double> value;
  } decimals[] = {
      {"12.5", '.', 12.5},
      {" \"$1,275.25\" ", '.', 1275.25},
      {"-$0.5", '.', -0.5},
      {"1.275.499,5", ',', 1275499.5},
      {"12,50", ',', 12.5},
      {"1 275,5", ',', 1275.5},
      {"1\xC2\xA0"
       "275",
       '.', 1275},
      {".5", '.', 0.5},
      {"1,27", '.', std::nullopt},
      {"1,2345", '.', std::nullopt},
      {"12.50", ',', std::nullopt},
      {"1,275.499,5", '.', std::nullopt},
      {"null", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"1.5M", '.', std::nullopt},
      {"$", '.', std::nullopt},
      {"1e5", '.', std::nullopt},
      {"12,5.5", '.', std::nullopt},
      {"0,182", '.', std::nullopt},  // no digit group starts with 0
      {"0,182", ',', 0.182},
  };
  for (const auto& c : decimals) EXPECT_EQ(parseWrittenDecimal(c.text, c.mark), c.value) << c.text;

  // The scaled value must be whole and fit 64 bits. 1.2345K is 1234.5 and is refused, 2000.0
  // passes because its fraction is zero, and 9300000000B is 9.3e18, above the limit of about
  // 9.22e18. Exponents are read here, though not by parseWrittenDecimal: 7.925E+02 is 792.5 and
  // fails, and a grouped number may not carry one.
  const struct {
    const char* text;
    char mark;
    std::optional<int64_t> value;
  } wholes[] = {
      {"1,275,499", '.', 1275499},
      {"1.275.499", ',', 1275499},
      {"2000.0", '.', 2000},
      {"1.5M", '.', 1500000},
      {"27.99m", '.', 27990000},
      {"3,1B", ',', 3100000000},
      {"120 K", '.', 120000},
      {"9223372036854775807", '.', INT64_MAX},
      {"1.2345K", '.', std::nullopt},
      {"1000.5", '.', std::nullopt},
      {"9223372036854775808", '.', std::nullopt},
      {"10B5", '.', std::nullopt},
      {"9300000000B", '.', std::nullopt},
      {"K", '.', std::nullopt},
      {"7.92E+07", '.', 79200000},
      {"7,92E+07", ',', 79200000},
      {"1E5", '.', 100000},
      {"2.5e-1", '.', std::nullopt},
      {"7.925E+02", '.', std::nullopt},
      {"1E+100", '.', std::nullopt},
      {"1,000E+03", '.', std::nullopt},
  };
  for (const auto& c : wholes) EXPECT_EQ(parseWrittenWholeNumber(c.text, c.mark), c.value) << c.text;

  // Tells which mark a text proves. A repeated mark must be a group separator, so 1.275.499 shows
  // a decimal comma. 1,250 could be either 1250 or 1.25 and proves nothing, whereas 0.182 does,
  // because no group starts with 0.
  const struct {
    const char* text;
    std::optional<char> mark;
  } shown[] = {{"12,50", ','},          {"1.275.499", ','},     {"12.5", '.'}, {"1,275,499", '.'}, {"1.275,5", ','},
               {"1,250", std::nullopt}, {"1250", std::nullopt}, {"1.5M", '.'}, {"0.182", '.'},     {"$0,125", ','}};
  for (const auto& c : shown) EXPECT_EQ(decimalMarkShown(c.text), c.mark) << c.text;
}

}  // namespace
}  // namespace zv
