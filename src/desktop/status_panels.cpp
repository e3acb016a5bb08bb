/*
 * Builds four labels in the given status bar and changes them through setters that take UTF-8
 * text. The labels are children of the bar, so they are deleted with it and the setters may be
 * called only while it exists.
 */
#include "desktop/status_panels.h"

#include <QLabel>
#include <QStatusBar>

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

StatusPanels::StatusPanels(QStatusBar* bar)
    : panel1_(new QLabel(bar)), panel2_(new QLabel(bar)), rsPairing_(new QLabel(bar)), message_(new QLabel(bar)) {
  bar->setObjectName("statusBar");
  panel1_->setObjectName("statusPanel1");
  panel1_->setMinimumWidth(160);
  panel2_->setObjectName("statusPanel2");
  rsPairing_->setObjectName("statusRSPairing");
  // Hidden before it is added, so the label takes no room until setRSPairing gets a text.
  rsPairing_->hide();
  message_->setObjectName("statusMessage");
  bar->addWidget(panel1_);
  bar->addWidget(panel2_, 1);
  bar->addWidget(rsPairing_);
  // A permanent widget stays visible while the bar shows a temporary message of its own.
  bar->addPermanentWidget(message_);
}

void StatusPanels::setPanel1(const std::string& text) { panel1_->setText(qs(text)); }

void StatusPanels::setPanel2(const std::string& text) { panel2_->setText(qs(text)); }

void StatusPanels::setRSPairing(const std::string& text) {
  rsPairing_->setText(qs(text));
  rsPairing_->setVisible(!text.empty());
}

void StatusPanels::setMessage(const std::string& text) {
  message_->setText(qs(text));
  message_->setToolTip(qs(text));  // a long message is cut at the window edge
}

std::string StatusPanels::message() const { return message_->text().toStdString(); }

}  // namespace zv
