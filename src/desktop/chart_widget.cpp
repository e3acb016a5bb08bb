#include "desktop/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "analysis/price_file.h"
#include "chart/stock_run.h"
#include "chart/view_window.h"

namespace zv {

ChartWidget::ChartWidget(StockRun& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), surface_(std::max(1, width()), std::max(1, height())), chart_(ctx, &surface_) {
  setObjectName("StockGraph");
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(400, 240);
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, move events arrive only while a button is held.
  setMouseTracking(true);
  ctx_.overlays = &chart_;

  notice_ = new QLabel("Data Not Downloaded Yet", this);
  notice_->setObjectName("notDownloadedError");
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setWordWrap(true);
  QFont font = notice_->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  notice_->setFont(font);
  notice_->setStyleSheet("color: rgb(255, 255, 0); background: transparent;");
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->hide();
}

ChartWidget::~ChartWidget() {
  // Another chart may have registered itself since; only a pointer to this one is cleared, so that
  // it does not dangle.
  if (ctx_.overlays == &chart_) ctx_.overlays = nullptr;
}

void ChartWidget::setNoticeVisible(bool visible, const std::string& symbol) {
  // "Data Not Downloaded Yet" where the file is missing; what is wrong with it where it is not.
  if (visible) {
    std::string text = priceFileProblemText(ctx_.stock.series);
    if (!symbol.empty())
      text =
          ctx_.stock.series.problem == PriceFileProblem::Missing || ctx_.stock.series.problem == PriceFileProblem::None
              ? text + "\n" + symbol + ": there is no price file " + ctx_.stock.series.loadedFilePath
              : symbol + ": " + text;
    notice_->setText(QString::fromStdString(text));
  }
  notice_->setVisible(visible);
  if (visible) notice_->raise();
}

void ChartWidget::showFrame(const QImage& frame) {
  frame_ = frame;
  notice_->hide();
  update();
}

void ChartWidget::endFrames() {
  frame_ = QImage();
  update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(QPoint(0, 0), frame_.isNull() ? surface_.image() : frame_);
  // Over the picture, not in it: the surface stays as the chart drew it.
  if (crossX_ >= 0 && frame_.isNull())
    surface_.drawOn(painter, [&](Surface& over) { drawCrossHair(chart_, over, crossX_, crossY_, crossDay_); });
}

int ChartWidget::dayAt(int x) const {
  const int shown = shownDays(chart_);
  int best = -1;
  int bestDistance = 0;
  for (int d = firstShownDay(chart_); d < shown; ++d) {
    const int distance = std::abs(priceX(chart_, dayPosition(chartWindow(chart_), d)) - x);
    if (best < 0 || distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  if (dragX_ >= 0 && (event->buttons() & Qt::LeftButton) && drawn()) {
    // The days follow the mouse: dragging to the right brings older days in.
    const double perDay = (chart_.state.priceFrame.width - 2) / std::max(1, chartWindow(chart_).viewLength);
    const int days = perDay > 0 ? static_cast<int>(std::lround((at.x() - dragX_) / perDay)) : 0;
    const ChartSpan before = chart_.span;
    chart_.span = dragSpan_;
    chart_.spanStamp = ctx_.stock.series.readStamp;
    scrollChart(chart_, days);
    if (chart_.span.days != before.days || chart_.span.newest != before.newest) emit spanChanged();
  }
  hoverAt(at);
}

void ChartWidget::hoverAt(QPoint at) {
  const int day = drawn() ? dayAt(at.x()) : -1;
  crossX_ = day < 0 ? -1 : priceX(chart_, dayPosition(chartWindow(chart_), day));
  crossY_ = at.y();
  crossDay_ = day;
  update();
  if (day >= 0)
    emit dayHovered(day);
  else
    emit hoverEnded();
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !drawn()) return;
  dragX_ = event->position().toPoint().x();
  // The span as shown, so the drag starts from the days on screen.
  dragSpan_ = {spanDaysShown(chart_), firstShownDay(chart_)};
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) dragX_ = -1;
}

// The wheel scrolls a tenth of the days shown a step (away from you: older days); with Ctrl it
// zooms around the day under the mouse.
void ChartWidget::wheelEvent(QWheelEvent* event) {
  if (!drawn()) {
    event->ignore();
    return;
  }
  const QPoint delta = event->angleDelta();
  wheelAngle_ += delta.y() != 0 ? delta.y() : delta.x();
  const int steps = wheelAngle_ / 120;
  wheelAngle_ %= 120;
  event->accept();
  if (steps == 0) return;
  if (event->modifiers() & Qt::ControlModifier) {
    const int anchor = dayAt(event->position().toPoint().x());
    zoomChart(chart_, std::pow(1.25, steps), anchor);
  } else {
    scrollChart(chart_, steps * std::max(1, spanDaysShown(chart_) / 10));
  }
  emit spanChanged();
  // Another day is under the mouse now: the cross-hair and the status bar follow it.
  hoverAt(event->position().toPoint());
}

void ChartWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  crossX_ = -1;
  update();
  emit hoverEnded();
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
  const int w = std::max(1, event->size().width());
  const int h = std::max(1, event->size().height());
  // Surface and layout take the new size before resized() goes out, so a listener that redraws the
  // chart then works with the final geometry.
  surface_.resize(w, h);
  layoutChart(chart_, w, h);
  notice_->setGeometry(0, 0, w, h);
  emit resized();
  update();
}

}  // namespace zv
