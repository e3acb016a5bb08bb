#include "cli/cli_app.h"

namespace zv::cli {

void registerChartCommands(CLI::App&, std::vector<Command>&) {}

}  // namespace zv::cli
