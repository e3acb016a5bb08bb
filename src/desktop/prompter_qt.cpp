#include "desktop/prompter_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace zv {

QWidget* QtPrompter::dialogParent() const {
  // A dialog belongs to the window that asked for it, so that closing it brings that window back.
  if (QWidget* active = QApplication::activeWindow()) return active;
  return parent_;
}

std::optional<std::string> QtPrompter::ask(const std::string& title, const std::string& prompt) {
  bool ok = false;
  const QString answer = QInputDialog::getText(dialogParent(), QString::fromStdString(title),
                                               QString::fromStdString(prompt), QLineEdit::Normal, QString(), &ok);
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

void QtPrompter::inform(const std::string& title, const std::string& text) {
  QMessageBox::information(dialogParent(), QString::fromStdString(title), QString::fromStdString(text));
}

void QtPrompter::error(const std::string& title, const std::string& text) {
  QMessageBox::critical(dialogParent(), QString::fromStdString(title), QString::fromStdString(text));
}

RetryAnswer QtPrompter::askRetry(const std::string& title, const std::string& text) {
  const auto button =
      QMessageBox::warning(dialogParent(), QString::fromStdString(title), QString::fromStdString(text),
                           QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Retry);
  if (button == QMessageBox::Retry) return RetryAnswer::Retry;
  if (button == QMessageBox::Discard) return RetryAnswer::Discard;
  return RetryAnswer::Cancel;
}

std::optional<std::string> QtPrompter::saveFile(const SaveFileRequest& request) {
  QFileDialog dialog(dialogParent(), "Save As");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
  if (!request.filter.empty()) dialog.setNameFilter(QString::fromStdString(request.filter));
  // A name typed without a suffix takes the one of the kind of file chosen.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const qsizetype star = filter.indexOf("*.");
    if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2).section(QRegularExpression("[ )]"), 0, 0));
  });
  const QString folder = request.folder.empty() ? lastFolder_ : QString::fromStdString(request.folder);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(files.front()).absolutePath();
  return files.front().toStdString();
}

std::optional<std::string> QtPrompter::openFile(const std::string& title, const std::string& filter) {
  const QString file = QFileDialog::getOpenFileName(dialogParent(), QString::fromStdString(title), lastFolder_,
                                                    QString::fromStdString(filter));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

}  // namespace zv
