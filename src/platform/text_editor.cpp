// Placeholder: implemented on its own branch.
#include "platform/text_editor.h"
namespace zv {
bool editInNotepad(const std::filesystem::path&, std::string*) { return false; }
}  // namespace zv
