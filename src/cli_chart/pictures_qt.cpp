// zorvanes-cli-chart paints the commands' pictures with QPainter, offscreen.
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "cli/cli_app.h"
#include "cli/pictures.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv::cli {

namespace {

// The GUI application painting text needs, made when there is none yet (no screen is used);
// null when one exists already.
std::unique_ptr<QGuiApplication> applicationForPainting() {
  if (QGuiApplication::instance()) return nullptr;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "zorvanes-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

std::optional<int> handOverPainting(char**) { return std::nullopt; }

void paintPng(const std::string& file, int width, int height, const std::function<bool(Surface&)>& paint) {
  const auto app = applicationForPainting();
  QPainterSurface surface(width, height);
  if (!paint(surface)) return;
  std::string error;
  if (!savePng(surface.image(), file, &error)) throw UserError("cannot write " + file + ": " + error);
}

}  // namespace zv::cli
