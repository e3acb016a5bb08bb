/*
 * Shows the message of a long command above a right-aligned Cancel button; a click both raises a
 * flag for code that polls and emits a signal for code that listens.
 */
#include "desktop/progress_window.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zv {

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("msgboxFrm");
  setWindowTitle("Zorvanes");
  message_ = new QLabel(this);
  message_->setObjectName("Message");
  message_->setMinimumWidth(320);
  message_->setWordWrap(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("cancelBtn");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Raised before the signal goes out, so a slot that calls cancelRequested already sees true.
    cancelRequested_ = true;
    emit cancelled();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addLayout(buttons);
}

void ProgressWindow::setMessage(const QString& text) { message_->setText(text); }

}  // namespace zv
