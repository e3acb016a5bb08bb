// Numbers of outside text files: plain decimals with "." and whole 64-bit numbers.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace zv {

// The lenient parses of the settings store and the input boxes, blanks around the text ignored.
// Decimal text with the locale's separator and an optional exponent; no grouping, no "inf"/"nan".
std::optional<double> parseDouble(std::string_view text);
std::optional<int> parseInt16(std::string_view text);  // whole number in -32768..32767
std::optional<int> parseInt32(std::string_view text);  // whole number in -2147483648..2147483647
// Whether text has the form of a whole number (blanks around it, a sign, digits), whatever its size.
bool looksWhole(std::string_view text);

// A decimal number filling the whole text: optional sign ("+" or "-"), digits with an optional
// ".", optional exponent. Gives exactly the double std::from_chars gives for the same text (a
// leading "+" aside, which from_chars refuses); false for anything else, and for infinities,
// NaN and values out of the double range.
bool parseDecimal(std::string_view text, double& value);

// A whole number filling the whole text (optional sign, digits) that fits in 64 bits.
bool parseInt64(std::string_view text, int64_t& value);

// Numbers as spreadsheets and web pages write them: blanks and double quotes around; an optional
// sign and "$"; digits in groups of three split by the mark that is not decimalMark ("." or ",")
// or by blanks ("1,275,499", "1.275.499,50", "1 275 499"); decimalMark before the fraction.
// Nothing for any other text, and for a value out of range.
std::optional<double> parseWrittenDecimal(std::string_view text, char decimalMark);
// The same for a whole number, which may end in K, M or B (thousands, millions, billions:
// "1.5M") or be written in scientific form ("7.92E+07"); its value must be whole and fit in 64
// bits, exactly.
std::optional<int64_t> parseWrittenWholeNumber(std::string_view text, char decimalMark);
// The decimal mark a written number shows beyond doubt ("12,50" and "1.275.499" show ",",
// "12.5", "0.182" and "1,275,499" show "."); nothing when it could be either ("1,250") or none
// is used.
std::optional<char> decimalMarkShown(std::string_view text);

// The same for a field of a delimited line: the field starts at first and ends at the first
// delimiter or at last. Returns where the field ends (the delimiter or last), or nullptr when
// the field is not a valid number. These are the readers' fast paths: one pass, no allocation.
// The bytes up to readEnd (at least last) may be read, never used: with a few bytes to spare
// the usual short number is taken eight characters at a time.
inline const char* parseDecimalField(const char* first, const char* last, const char* readEnd, char delimiter,
                                     double& value);
inline const char* parseInt64Field(const char* first, const char* last, const char* readEnd, char delimiter,
                                   int64_t& value);
inline const char* parseDecimalField(const char* first, const char* last, char delimiter, double& value) {
  return parseDecimalField(first, last, last, delimiter, value);
}
inline const char* parseInt64Field(const char* first, const char* last, char delimiter, int64_t& value) {
  return parseInt64Field(first, last, last, delimiter, value);
}

namespace number_detail {

// Every power of ten up to 10^22 is exact in a double: an integer below 2^53 divided by one
// of them is one correctly rounded division, the correctly rounded value of the decimal text,
// which is exactly what from_chars gives.
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr bool kWordwise = std::endian::native == std::endian::little;

// Any decimal, a character at a time (falls back to from_chars beyond 15 digits or with an
// exponent). p is past the sign.
const char* decimalByBytes(const char* first, const char* p, const char* last, char delimiter, bool negative,
                           double& value);

// Little-endian words: the first character is the lowest byte.
[[gnu::always_inline]] inline uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The word with every digit byte turned into its value 0..9.
[[gnu::always_inline]] inline uint64_t digitBytes(uint64_t word) { return word ^ 0x3030303030303030ull; }

// The high bit of every byte of digitBytes(word) that is no digit (10 or more); masking
// first keeps the additions from carrying into the next byte.
[[gnu::always_inline]] inline uint64_t nonDigitMask(uint64_t t) {
  return (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | t) & 0x8080808080808080ull;
}

// Position of the byte a mask bit marks.
[[gnu::always_inline]] inline int firstMarked(uint64_t mask) { return std::countr_zero(mask) >> 3; }

// The value of the first n (0..8) digit values of t (from digitBytes).
[[gnu::always_inline]] inline uint64_t digitsValue(uint64_t t, int n) {
  t = n == 8 ? t : (t << (56 - 8 * n)) << 8;  // leading zeros in front of the n digits
  t = t * 10 + (t >> 8);
  t = (((t & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((t >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(t);
}

[[gnu::always_inline]] inline unsigned byteAt(uint64_t word, int k) {
  return static_cast<unsigned>(word >> (8 * k)) & 0xFF;
}

// The eight characters at p (readEnd - p >= 8), with the delimiter put in place of the
// character at last when last falls inside them, so that nothing past last is ever used.
[[gnu::always_inline]] inline uint64_t fieldWord(const char* p, const char* last, char delimiter) {
  uint64_t word = load8(p);
  const ptrdiff_t room = last - p;
  if (room < 8) {
    const uint64_t keep = room == 0 ? 0 : ~0ull >> (64 - 8 * room);
    word = (word & keep) | (static_cast<uint64_t>(static_cast<unsigned char>(delimiter)) << (8 * room));
  }
  return word;
}

inline bool isSign(unsigned c) { return ((c - '+') & ~2u) == 0; }  // "+" or "-"

}  // namespace number_detail

// The delimiter is none of the characters of a number (digits, ".", "+", "-").
[[gnu::always_inline]] inline const char* parseDecimalField(const char* first, const char* last, const char* readEnd,
                                                            char delimiter, double& value) {
  using namespace number_detail;
  if constexpr (kWordwise) {
    // The usual price, "98.06" or "1234.5", ends inside one word: its digits are read at once
    // with the point cut out.
    if (readEnd - first >= 8) {
      const unsigned stop = static_cast<unsigned char>(delimiter);
      const uint64_t word = fieldWord(first, last, delimiter);
      const uint64_t t = digitBytes(word);
      const uint64_t marks = nonDigitMask(t);
      if (marks != 0 && !isSign(byteAt(word, 0))) {
        const int whole = firstMarked(marks);
        const unsigned after = byteAt(word, whole);
        if (after == '.') {
          const uint64_t rest = marks & (marks - 1);  // the next non-digit, past the point
          const int end = rest ? firstMarked(rest) : 0;
          if (end > 1 && byteAt(word, end) == stop) {
            const uint64_t low = (1ull << (8 * whole)) - 1;
            const uint64_t joined = (t & low) | ((t >> 8) & ~low);
            value = static_cast<double>(digitsValue(joined, end - 1)) / kExactPow10[end - 1 - whole];
            return first + end;
          }
        } else if (whole > 0 && after == stop) {
          value = static_cast<double>(digitsValue(t, whole));
          return first + whole;
        }
      }
    }
  }
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  return decimalByBytes(first, p, last, delimiter, negative, value);
}

[[gnu::always_inline]] inline const char* parseInt64Field(const char* first, const char* last, const char* readEnd,
                                                          char delimiter, int64_t& value) {
  using namespace number_detail;
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digitsStart = p;
  uint64_t v = 0;
  if constexpr (kWordwise) {
    if (readEnd - p >= 8) {
      const uint64_t t = digitBytes(fieldWord(p, last, delimiter));
      const uint64_t marks = nonDigitMask(t);
      const int n = marks ? firstMarked(marks) : 8;
      v = digitsValue(t, n);  // eight digits at most: far within the limit
      p += n;
    }
  }
  auto isDigit = [&] { return p != last && static_cast<unsigned char>(*p - '0') < 10; };
  if (isDigit()) {  // digits the word did not take: only such numbers can pass the limits
    // From v up to this, v * 10 + 9 stays below 2^64; a larger v has passed both limits.
    constexpr uint64_t kGrowable = (uint64_t{1} << 63) / 10;
    do {
      if (v > kGrowable) return nullptr;
      v = v * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    } while (isDigit());
    // At most 2^63 - 1, or 2^63 with a minus.
    if ((v >> 63) != 0 && (v != uint64_t{1} << 63 || !negative)) return nullptr;
  }
  if (p == digitsStart || (p != last && *p != delimiter)) return nullptr;
  value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return p;
}

}  // namespace zv
