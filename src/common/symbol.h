// Ticker symbols that name files: a symbol may never lead outside its data folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// False for an empty symbol, ".", "..", or one holding "/", "\" or a NUL.
bool isSafeSymbol(std::string_view symbol);

// The message shown when a symbol is refused.
std::string unsafeSymbolMessage(std::string_view symbol);

// Why a watch list cannot hold symbol as one line that reads back as the same one symbol (it
// holds a control character, a blank, a comma or a double quote), or nothing when it can. For
// every place a symbol comes in that may go into a list (the lists themselves, an import).
std::optional<std::string> listSymbolProblem(std::string_view symbol);

// Why a watch list cannot be made under name (empty, . or .., or holding \ or a NUL), with
// the rule; nothing when it can.
std::optional<std::string> listNameProblem(std::string_view name);

// <folder>/<symbol>.txt, or nothing when the symbol is not safe.
std::optional<std::filesystem::path> stockFilePathFor(const std::filesystem::path& folder, std::string_view symbol);

}  // namespace zv
