// Starting the main window in a window test: over a settings file of the test's own, its debug
// log beside it, the program's end a no-op so the test outlives the window's commands.
#pragma once
#include <filesystem>
#include <memory>

#include "desktop/main_window.h"

namespace zv::test {

inline MainFrmOptions windowOptions(const std::filesystem::path& settings, Prompter* prompter) {
  MainFrmOptions options;
  options.settingsFile = settings;
  options.debugLogFile = settings.parent_path() / "debug.log";
  options.prompter = prompter;
  options.endProgram = [] {};
  return options;
}

// Such a window (or one derived from it), shown.
template <class Window = MainFrm>
std::unique_ptr<Window> startMainWindow(MainFrmOptions options) {
  auto w = std::make_unique<Window>(std::move(options));
  w->show();
  return w;
}

inline std::unique_ptr<MainFrm> startMainWindow(const std::filesystem::path& settings, Prompter* prompter) {
  return startMainWindow(windowOptions(settings, prompter));
}

}  // namespace zv::test
