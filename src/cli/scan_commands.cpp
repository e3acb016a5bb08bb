#include "cli/cli_app.h"

namespace zv::cli {

void registerScanCommands(CLI::App&, std::vector<Command>&) {}

}  // namespace zv::cli
