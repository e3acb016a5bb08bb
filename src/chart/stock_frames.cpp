#include "chart/stock_frames.h"

#include <exception>
#include <optional>
#include <utility>

namespace zv {

namespace {

// The drawing ShowView and analyseBoxes do, for a stock prepareStock has read: the chart base and
// bars, then the box pass again with the chart as its sink (it finds the same boxes).
void drawPreparedStock(StockRun& ctx, StockChart& chart) {
  drawView(chart);
  OverlaysOn overlays(ctx, &chart);
  analyseBoxes(ctx, ctx.config->enableGraphUpdate);
}

}  // namespace

StockFrames::StockFrames(Surface& surface, const ChartState* layout, bool showOpen)
    : surface_(surface), layout_(layout), showOpen_(showOpen) {}

// Each walk starts with its first stock drawn, and ends with its own last one.
void StockFrames::walkStarted() {
  lastDrawn_ = -1;
  lastRead_ = -1;
  lastFrame_ = kNever;
  shown_.clear();  // over the threads of an earlier walk
}

OverlaySink* StockFrames::stockRead(const WalkedStock& stock, int i) {
  for (int last = lastRead_.load(); last < i && !lastRead_.compare_exchange_weak(last, i);) {
  }
  if (!claimFrame()) return nullptr;
  lock_.lock();  // released by jobDone
  try {
    Shown& on = shownOf(stock);
    showPrepared(on.ctx, stock.prepared);
    drawPreparedStock(on.ctx, *on.chart);
    return on.chart.get();
  } catch (...) {
    lock_.unlock();
    throw;
  }
}

void StockFrames::jobDone(const WalkedStock& stock, int i, bool ended) {
  const std::lock_guard<std::mutex> release(lock_, std::adopt_lock);
  if (!ended) return;
  lastDrawn_ = i;
  Shown& on = shownOf(stock);
  if (shown) shown(on.ctx, *on.chart);
}

void StockFrames::walkEnded(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index) {
  const int last = lastRead_.load();
  if (last < 0 || last == lastDrawn_ || static_cast<size_t>(last) >= symbols.size()) return;
  try {
    StockRun ctx(config, index);
    std::optional<PreparedStock> prepared =
        prepareStock(config, index, symbols[static_cast<size_t>(last)], ctx.readBuffer);
    if (!prepared) return;
    showPrepared(ctx, std::move(*prepared));
    const std::lock_guard<std::mutex> hold(lock_);
    StockChart chart(ctx, &surface_);
    chart.showOpen = showOpen_;
    if (layout_) chart.state = *layout_;
    draw(ctx, chart, last);
  } catch (const std::exception&) {
    // Only the picture is missing; the run's results are complete.
  }
}

// True when the stock read now is to be drawn; it then holds the frame of this interval.
bool StockFrames::claimFrame() {
  if (frameInterval <= std::chrono::nanoseconds::zero()) return true;
  const auto now = clock ? clock() : std::chrono::steady_clock::now();
  const int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  int64_t last = lastFrame_.load(std::memory_order_relaxed);
  if (last != kNever && at - last < frameInterval.count()) return false;
  return lastFrame_.compare_exchange_strong(last, at);
}

StockFrames::Shown& StockFrames::shownOf(const WalkedStock& stock) {
  std::unique_ptr<Shown>& on = shown_[&stock.prepared];
  if (!on) {
    on = std::make_unique<Shown>(stock.config, stock.index);
    on->chart = std::make_unique<StockChart>(on->ctx, &surface_);
    on->chart->showOpen = showOpen_;
    if (layout_) on->chart->state = *layout_;
  }
  return *on;
}

void StockFrames::draw(StockRun& ctx, StockChart& chart, int i) {
  drawPreparedStock(ctx, chart);
  lastDrawn_ = i;
  if (shown) shown(ctx, chart);
}

}  // namespace zv
