/*
 * Checks symbols and watch list names, and words the messages for refused ones. The two list
 * checks return the message itself, so an empty optional means accepted; the file name check gives
 * a bool and its message is built separately.
 */
#include "common/symbol.h"

namespace zv {

bool isSafeSymbol(std::string_view symbol) {
  if (symbol.empty() || symbol == "." || symbol == "..") return false;
  // The explicit length 3 keeps the NUL in the set; a view of the bare literal would end before
  // it.
  return symbol.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string unsafeSymbolMessage(std::string_view symbol) {
  std::string shown;
  for (char c : symbol) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return "Symbol \"" + shown + "\" cannot name a file: it may not be empty, . or .., nor contain /, \\ or NUL";
}

namespace {

// The text with its control characters written as escapes, so a message shows what is there.
std::string shownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      shown += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      shown += "\\x";
      // Two hex digits, high half first: byte 0x1F becomes \x1F.
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else {
      shown += ch;
    }
  }
  return shown;
}

}  // namespace

// An empty symbol passes, as the loop finds nothing to refuse.
std::optional<std::string> listSymbolProblem(std::string_view symbol) {
  for (char ch : symbol) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == ' ' || c == ',' || c == '"')
      return "Symbol \"" + shownText(symbol) +
             "\" cannot stand in a watch list: it may not contain a control character, a blank, a comma or a "
             "double quote";
  }
  return std::nullopt;
}

std::optional<std::string> listNameProblem(std::string_view name) {
  // Unlike in isSafeSymbol, / is accepted here.
  if (!name.empty() && name != "." && name != ".." &&
      name.find_first_of(std::string_view("\\\0", 2)) == std::string_view::npos)
    return std::nullopt;
  return "\"" + shownText(name) +
         "\" cannot name a watch list: a name may not be empty, . or .., nor contain \\ or NUL";
}

std::optional<std::filesystem::path> stockFilePathFor(const std::filesystem::path& folder, std::string_view symbol) {
  // Must precede the join: a symbol starting with / would replace folder.
  if (!isSafeSymbol(symbol)) return std::nullopt;
  // Appended, so "A.B" gives "A.B.txt".
  return folder / (std::string(symbol) + ".txt");
}

}  // namespace zv
