// Opens a file in the user's text editor, detached, without a shell.
#pragma once
#include <filesystem>
#include <string>

namespace zv {

// Editor: $VISUAL, else $EDITOR, else xdg-open. The path is passed as one argument.
// Returns false (with a message) when the editor could not be started.
bool openInTextEditor(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace zv
