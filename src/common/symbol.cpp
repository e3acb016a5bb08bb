/*
 * Checks whether a symbol can serve as a file name, words the refusal, and builds the path only
 * once that check has passed.
 */
#include "common/symbol.h"

namespace zv {

bool isSafeSymbol(std::string_view symbol) {
  if (symbol.empty() || symbol == "." || symbol == "..") return false;
  // The length 3 is spelled out because a view made from the literal alone would end at its NUL
  // and not search for it.
  return symbol.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string unsafeSymbolMessage(std::string_view symbol) {
  std::string shown;
  for (char c : symbol) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return "Symbol \"" + shown + "\" cannot name a file: it may not be empty, . or .., nor contain /, \\ or NUL";
}

std::optional<std::filesystem::path> stockFilePathFor(const std::filesystem::path& folder, std::string_view symbol) {
  if (!isSafeSymbol(symbol)) return std::nullopt;
  return folder / (std::string(symbol) + ".txt");
}

}  // namespace zv
