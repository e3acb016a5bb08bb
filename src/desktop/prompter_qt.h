// The prompter of the desktop: QInputDialog, QMessageBox and QFileDialog over a parent window.
#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/prompter.h"

namespace zv {

// Qt allows widgets only on the GUI thread, so these methods must be called there. A dialog runs
// its own event loop while it waits: timers and queued events are still handled, and the caller's
// state may have changed when the answer arrives.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> ask(const std::string& title, const std::string& prompt) override;
  void inform(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;
  std::optional<std::string> saveFile(const SaveFileRequest& request) override;
  std::optional<std::string> openFile(const std::string& title, const std::string& filter) override;
  std::vector<std::string> openFiles(const std::string& title, const std::string& filter) override;
  std::optional<std::string> choose(const std::string& title, const std::string& prompt,
                                    const std::vector<std::string>& items, bool editable) override;
  std::optional<NewWatchListAnswer> askNewWatchList(const std::string& title) override;
  std::optional<ImportChoices> askImportChoices(const std::string& title, int count) override;
  RetryAnswer askRetry(const std::string& title, const std::string& text) override;
  bool confirm(const std::string& title, const std::string& text) override;
  std::optional<std::string> askSymbol(const std::string& title, const std::string& prompt,
                                       const std::vector<std::string>& symbols) override;
  // The active window of the program, or the parent given.
  QWidget* dialogParent() const;

 private:
  // Not owned. It is the fallback when no window of the program is active, and clears itself when
  // the window is destroyed.
  QPointer<QWidget> parent_;
  // Multiple-file opening sets it as well, and both open dialogs start there. It is empty until
  // the first accepted choice.
  QString lastFolder_;  // where the last save dialog ended
};

}  // namespace zv
