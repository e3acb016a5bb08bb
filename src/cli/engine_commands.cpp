#include "cli/cli_app.h"

namespace zv::cli {

void registerEngineCommands(CLI::App&, std::vector<Command>&) {}

}  // namespace zv::cli
