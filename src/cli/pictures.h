// Painting the commands' pictures (chart, batch --heatmap and --equity) needs Qt, which zorvanes-cli
// does not load so that every other command starts quickly. Two programs link the same commands with
// one of two implementations of this: zorvanes-cli a stand-in that hands the command line over to
// zorvanes-cli-chart beside it (pictures_hand_over.cpp), which paints with QPainter (src/cli_chart).
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "chart/surface.h"

namespace zv::cli {

inline constexpr const char* kChartRendererProgram = "zorvanes-cli-chart";

// Null when this program paints; otherwise runs the chart renderer with the whole command line in
// its place and returns only when that fails, with the exit code.
std::optional<int> handOverPainting(char** argv);

// Paints a width by height picture with paint and writes it to file as PNG unless paint returns
// false. A UserError when it cannot be written.
void paintPng(const std::string& file, int width, int height, const std::function<bool(Surface&)>& paint);

}  // namespace zv::cli
