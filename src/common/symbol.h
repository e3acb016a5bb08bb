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

// <folder>/<symbol>.txt, or nothing when the symbol is not safe.
std::optional<std::filesystem::path> stockFilePathFor(const std::filesystem::path& folder, std::string_view symbol);

}  // namespace zv
