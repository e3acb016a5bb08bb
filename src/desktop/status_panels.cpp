/*
 * Builds the main window's status bar and puts text into its labels. The elided labels keep their
 * whole text, for reading back and for the tool tip, and cut it only while painting. Their setters
 * go through one helper, which relies on the constructor having made those labels of the elided
 * type.
 */
#include "desktop/status_panels.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A panel that never widens the window: a text longer than its room is cut with "..." and shown
// whole in the tool tip. text() stays the whole text.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent) : QLabel(parent) {}
  QSize minimumSizeHint() const override {
    const QSize hint = QLabel::minimumSizeHint();
    // QLabel's own hint grows with the text, so the width is capped: at 10 pixels a character, a
    // text 500 wide asks for 120, one 80 wide still for 80.
    return {std::min(hint.width(), fontMetrics().averageCharWidth() * 12), hint.height()};
  }
  QSize sizeHint() const override {
    const QSize hint = QLabel::sizeHint();
    return {std::min(hint.width(), fontMetrics().averageCharWidth() * 60), hint.height()};
  }
  void setWholeText(const QString& text) {
    setText(text);
    setToolTip(text);
  }

 protected:
  // Replaces QLabel's own drawing, which adds no dots; the cut is worked out from the current
  // width at each paint, so it follows a resize.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect room = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

// The cast is unchecked: only panel1_, panel2_ and message_ may come here, since rsPairing_ is a
// plain QLabel.
void setWhole(QLabel* label, const std::string& text) { static_cast<ElidedLabel*>(label)->setWholeText(qs(text)); }

}  // namespace

StatusPanels::StatusPanels(QStatusBar* bar)
    : panel1_(new ElidedLabel(bar)),
      panel2_(new ElidedLabel(bar)),
      rsPairing_(new QLabel(bar)),
      message_(new ElidedLabel(bar)) {
  bar->setObjectName("statusBar");
  panel1_->setObjectName("statusPanel1");
  panel1_->setMinimumWidth(160);
  panel2_->setObjectName("statusPanel2");
  rsPairing_->setObjectName("statusRSPairing");
  rsPairing_->hide();
  message_->setObjectName("statusMessage");
  bar->addWidget(panel1_);
  bar->addWidget(panel2_, 1);
  bar->addWidget(rsPairing_);
  bar->addPermanentWidget(message_);
}

void StatusPanels::setPanel1(const std::string& text) { setWhole(panel1_, text); }

void StatusPanels::setPanel2(const std::string& text) { setWhole(panel2_, text); }

void StatusPanels::setRSPairing(const std::string& text) {
  rsPairing_->setText(qs(text));
  rsPairing_->setVisible(!text.empty());
}

void StatusPanels::setMessage(const std::string& text) { setWhole(message_, text); }

std::string StatusPanels::message() const { return message_->text().toStdString(); }

}  // namespace zv
