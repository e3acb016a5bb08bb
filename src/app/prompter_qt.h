// The prompter of the desktop: QInputDialog and QMessageBox over a parent window.
#pragma once
#include <QPointer>
#include <QWidget>

#include "app/prompter.h"

namespace zv {

class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> ask(const std::string& title, const std::string& prompt) override;
  void inform(const std::string& title, const std::string& text) override;
  void error(const std::string& title, const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace zv
