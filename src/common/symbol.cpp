// Placeholder: implemented on its own branch.
#include "common/symbol.h"
namespace zv {
bool isSafeSymbol(std::string_view) { return false; }
std::string unsafeSymbolMessage(std::string_view) { return {}; }
std::optional<std::filesystem::path> stockFilePathFor(const std::filesystem::path&, std::string_view) { return {}; }
}  // namespace zv
