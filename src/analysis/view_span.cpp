/*
 * Takes the day counts from the view table, then centres and shortens the span when the series has
 * fewer rows.
 */
#include "analysis/view_span.h"

#include <algorithm>

#include "analysis/price_series.h"
#include "common/rounding.h"
#include "settings/views.h"

namespace zv {

void setViewSpan(ViewSpan& span, const PriceSeries& series, int currentView) {
  if (const ViewInfo* v = viewInfo(currentView)) {
    span.dayCount = v->days;
    span.viewLength = v->days + 1;
  }
  const int n = std::clamp(series.rowCount, 0, kMaxDays);
  // With 138 days and 100 rows the offset is 19 and dayCount becomes 99, while viewLength stays
  // 139.
  if (span.dayCount > n) {
    span.centringOffset = N((span.dayCount - n) / 2.0);
    span.dayCount = n - 1;
  } else {
    span.centringOffset = 0;
  }
}

}  // namespace zv
