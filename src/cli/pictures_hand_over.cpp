// zorvanes-cli paints nothing: a command that draws runs zorvanes-cli-chart in its place.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/cli_app.h"
#include "cli/pictures.h"

namespace zv::cli {

std::optional<int> handOverPainting(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Beside this program in a build folder; in lib/zorvanes of an installation.
  std::filesystem::path renderer = self.parent_path() / kChartRendererProgram;
  if (!ec && !std::filesystem::exists(renderer))
    renderer = self.parent_path().parent_path() / "lib" / "zorvanes" / kChartRendererProgram;
  if (!ec) execv(renderer.c_str(), argv);
  std::cerr << "zorvanes-cli: cannot start the chart renderer " << renderer.string() << ": "
            << (ec ? ec.message() : std::string(std::strerror(errno))) << "\n";
  return kExitUserMustAct;
}

// Not reached: main hands the drawing commands over before they run.
void paintPng(const std::string& file, int, int, const std::function<bool(Surface&)>&) {
  throw UserError("this zorvanes-cli cannot draw " + file + "; " + kChartRendererProgram + " does");
}

}  // namespace zv::cli
