// The view window and the status text.
#include "chart/view_window.h"

#include <algorithm>

#include "analysis/stock_data.h"
#include "common/text_forms.h"
#include "settings/views.h"

namespace zv {

void computeViewWindow(ViewWindow& view, const PriceSeries& series, int currentView) {
  const ViewInfo* v = viewInfo(currentView);
  // An unknown view leaves the day count and labels as they were.
  if (v == nullptr) return;
  view.dayCount = v->days;
  for (int k = 0; k < v->labels; ++k) {
    const int day = k * v->labelStep;
    // Filled from the end, since day 0 is the latest: with 10 labels, k = 0 goes to slot 10 and k
    // = 9 to slot 1. Slot 0 is not written, and the array's 11 slots allow at most 10 labels.
    std::string& slot = view.dateLabels[v->labels - k];
    // A day the series does not hold gets no label rather than an earlier stock's date.
    if (day < series.rowCount)
      slot = formatShortDate(series.dates[day]);
    else
      slot.clear();
  }
}

void setViewWindow(ViewWindow& view, const PriceSeries& s, int currentView) {
  computeViewWindow(view, s, currentView);
  setViewSpan(view, s, currentView);
  const int n = std::clamp(s.rowCount, 0, kMaxDays);

  std::string& text = view.bottomText;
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
    // Five commas, as many as the filled line has.
    text += ": ,,,,,";  // nothing loaded: the fields stay empty
  }
  // Left open at the end for showPrepared to append the last box's text.
  text += " Last Box : ";
}

std::string rsPairingStatusText(const StockData& stock, bool showRS) {
  const RSSeries& rs = stock.rs;
  // Relative strength computed for an earlier read of the series has another stamp and is not
  // reported.
  if (!showRS || !rs.computed || rs.seriesStamp != stock.series.readStamp) return {};
  // Uncovered days take precedence over a misalignment; only one is reported.
  if (rs.uncovered) return "RS by date: no RS on " + uncoveredText(*rs.uncovered);
  if (!rs.misalignment) return {};
  return "RS by position: " + misalignmentText(*rs.misalignment) + " (RS Pairing = Date in Options pairs by date)";
}

}  // namespace zv
