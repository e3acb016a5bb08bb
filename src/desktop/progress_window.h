// msgboxFrm: the small progress window of the long commands, shown without blocking.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zv {

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);
  void setMessage(const QString& text);
  QLabel* message() const { return message_; }
  // Set by the Cancel button; the long command that showed the window reads and resets it.
  bool cancelRequested() const { return cancelRequested_; }
  void resetCancel() { cancelRequested_ = false; }

 signals:
  void cancelled();

 private:
  QLabel* message_;
  QPushButton* cancel_;
  bool cancelRequested_ = false;
};

}  // namespace zv
