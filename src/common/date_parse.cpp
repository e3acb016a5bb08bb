#include <cctype>

#include "common/date.h"
#include "common/text.h"

namespace zv {

namespace {

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// One to maxDigits digits at p; advances p.
bool readNumber(std::string_view s, size_t& p, size_t minDigits, size_t maxDigits, int& value) {
  size_t start = p;
  int v = 0;
  while (p < s.size() && isDigit(s[p]) && p - start < maxDigits) v = v * 10 + (s[p++] - '0');
  if (p - start < minDigits || (p < s.size() && isDigit(s[p]))) return false;
  value = v;
  return true;
}

bool expect(std::string_view s, size_t& p, char c) {
  if (p >= s.size() || s[p] != c) return false;
  ++p;
  return true;
}

// A year of two or four digits at p, running to the end of the text.
bool readYear(std::string_view s, size_t& p, int& year) {
  size_t start = p;
  if (!readNumber(s, p, 2, 4, year) || p != s.size()) return false;
  size_t digits = p - start;
  if (digits == 2) {
    year += year < 30 ? 2000 : 1900;
  } else if (digits != 4) {
    return false;
  }
  return true;
}

int monthFromName(std::string_view s, size_t& p) {
  static constexpr const char* kNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
  if (p + 3 > s.size()) return 0;
  char name[3];
  for (int k = 0; k < 3; ++k) name[k] = lowerChar(s[p + k]);
  for (int m = 0; m < 12; ++m) {
    if (name[0] == kNames[m][0] && name[1] == kNames[m][1] && name[2] == kNames[m][2]) {
      p += 3;
      return m + 1;
    }
  }
  return 0;
}

std::optional<Date> make(int year, int month, int day) {
  if (!isValidYmd(year, month, day)) return std::nullopt;
  return dateFromYmd(year, month, day);
}

}  // namespace

std::optional<Date> parseDate(std::string_view s) {
  // yyyy-mm-dd, the form the price service writes: checked first and directly.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    bool digits = true;
    for (size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) digits &= isDigit(s[k]);
    if (digits) {
      int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
      int month = (s[5] - '0') * 10 + (s[6] - '0');
      int day = (s[8] - '0') * 10 + (s[9] - '0');
      return make(year, month, day);
    }
  }
  size_t p = 0;
  int first = 0;
  if (!readNumber(s, p, 1, 4, first)) return std::nullopt;
  int year = 0, month = 0, day = 0;
  if (p == 4) {
    // yyyy-m-d
    if (!expect(s, p, '-') || !readNumber(s, p, 1, 2, month) || !expect(s, p, '-') || !readNumber(s, p, 1, 2, day) ||
        p != s.size())
      return std::nullopt;
    return make(first, month, day);
  }
  if (p > 2 || p >= s.size()) return std::nullopt;
  if (s[p] == '/') {
    // M/d/yyyy or M/d/yy
    ++p;
    month = first;
    if (!readNumber(s, p, 1, 2, day) || !expect(s, p, '/') || !readYear(s, p, year)) return std::nullopt;
    return make(year, month, day);
  }
  if (s[p] == '-') {
    // d-Mon-yy or d-Mon-yyyy
    ++p;
    day = first;
    month = monthFromName(s, p);
    if (month == 0 || !expect(s, p, '-') || !readYear(s, p, year)) return std::nullopt;
    return make(year, month, day);
  }
  return std::nullopt;
}

}  // namespace zv
