// Reading a stock, its view window and its status text.
#include "analysis/stock_view.h"

#include <algorithm>
#include <filesystem>

#include "analysis/analysis_context.h"
#include "analysis/price_file.h"
#include "common/rounding.h"
#include "common/text_forms.h"

namespace zv {

namespace {

struct ViewDays {
  int days;       // days shown
  int labelStep;  // days between day-axis labels
  int labels;     // label slots filled, from slot `labels` down to 1
};

constexpr ViewDays kViews[5] = {{5, 1, 5}, {23, 6, 5}, {69, 18, 5}, {138, 35, 5}, {276, 46, 7}};

const ViewDays* viewDays(int view) { return view >= 1 && view <= 5 ? &kViews[view - 1] : nullptr; }

}  // namespace

void computeViewWindow(AnalysisContext& ctx) {
  const ViewDays* v = viewDays(ctx.config->currentView);
  if (v == nullptr) return;
  ctx.view.dayCount = v->days;
  for (int k = 0; k < v->labels; ++k) {
    const int day = k * v->labelStep;
    std::string& slot = ctx.view.dateLabels[v->labels - k];
    // A day the series does not hold gets no label rather than an earlier stock's date.
    if (day < ctx.series.rowCount)
      slot = formatShortDate(ctx.series.dates[day]);
    else
      slot.clear();
  }
}

void setViewWindow(AnalysisContext& ctx) {
  computeViewWindow(ctx);
  const int view = ctx.config->currentView;
  if (const ViewDays* v = viewDays(view)) ctx.viewLength = v->days + 1;

  const PriceSeries& s = ctx.series;
  const int n = std::clamp(s.rowCount, 0, kMaxDays);
  if (ctx.view.dayCount > n) {
    ctx.view.centringOffset = N((ctx.view.dayCount - n) / 2.0);
    ctx.view.dayCount = n - 1;
  } else {
    ctx.view.centringOffset = 0;
  }

  std::string& text = ctx.bottomText;
  text = "Last Day - ";
  if (n > 0) {
    text += formatShortDate(s.dates[0]);
    text += ": ";
    text += formatGeneral(s.opens[0]);
    text += ',';
    text += formatGeneral(s.highs[0]);
    text += ',';
    text += formatGeneral(s.lows[0]);
    text += ',';
    text += formatGeneral(s.closes[0]);
    text += ',';
    text += formatGeneral(static_cast<long long>(s.volumes[0]));
    text += ',';
  } else {
    text += ": ,,,,,";  // nothing loaded: the fields stay empty
  }
  text += " Last Box : ";
}

bool openSymbol(AnalysisContext& ctx, const std::string& symbol) {
  const auto path = findPriceFile(ctx.config->stockFilePath, symbol);
  if (!path) {
    ctx.series.resize(0);  // as a failed read leaves it
    return false;
  }
  if (!parseStockFile(ctx.series, path->string(), ctx.readBuffer)) return false;
  if (ctx.config->showRS) ensureRelativeStrength(ctx);
  return true;
}

std::string rsPairingStatusText(const AnalysisContext& ctx) {
  const RSSeries& rs = ctx.rs;
  if (!ctx.config->showRS || !rs.computed || rs.seriesStamp != ctx.series.readStamp || !rs.misalignment) return {};
  return "RS by position: " + misalignmentText(*rs.misalignment) + " (RS Pairing = Date in Options pairs by date)";
}

}  // namespace zv
