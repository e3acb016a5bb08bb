// Placeholder: implemented on its own branch.
#include "cli/cli_app.h"
namespace zv::cli {
void registerFoundationCommands(CLI::App&, std::vector<Command>&) {}
}  // namespace zv::cli
