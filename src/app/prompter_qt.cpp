/*
 * Shows Qt dialogs over the parent window, a line input for questions and message boxes for
 * notices and errors, converting UTF-8 std::string to QString and back.
 */
#include "app/prompter_qt.h"

#include <QInputDialog>
#include <QMessageBox>

namespace zv {

std::optional<std::string> QtPrompter::ask(const std::string& title, const std::string& prompt) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent_, QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal,
                                               QString(), &ok);
  // ok tells a cancelled dialog from an empty entry: OK on an empty field returns "", not nullopt.
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

void QtPrompter::inform(const std::string& title, const std::string& text) {
  QMessageBox::information(parent_, QString::fromStdString(title), QString::fromStdString(text));
}

void QtPrompter::error(const std::string& title, const std::string& text) {
  QMessageBox::critical(parent_, QString::fromStdString(title), QString::fromStdString(text));
}

}  // namespace zv
