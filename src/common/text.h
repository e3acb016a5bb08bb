// Small text helpers shared by every layer: case-blind comparison, trimming, UTF-8 cuts, line ends.
#pragma once
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace zv {

// c in lower case, as the C locale folds it.
inline char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// text with its ASCII letters in upper case (symbols, header words); other bytes as they are.
inline std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Same text when case is ignored.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  return true;
}

// s without the leading and trailing characters found in blanks (a view into s).
inline std::string_view trimmed(std::string_view s, std::string_view blanks = " \t") {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The longest start of text of at most maxBytes that does not end inside a UTF-8 character.
inline std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// One digit or more, and nothing else.
inline bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// CR LF to LF in place; a CR alone stays.
inline void dropCarriageReturns(std::string& text) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (!cr) return;
  char* out = cr;
  for (char* in = cr; in < end;) {
    char* next = static_cast<char*>(std::memchr(in + 1, '\r', static_cast<size_t>(end - in - 1)));
    if (!next) next = end;
    const bool pair = in + 1 < end && in[1] == '\n';
    const char* from = pair ? in + 1 : in;  // the CR of CR LF is left out
    const size_t size = static_cast<size_t>(next - from);
    std::memmove(out, from, size);
    out += size;
    in = next;
  }
  text.resize(static_cast<size_t>(out - begin));
}

}  // namespace zv
