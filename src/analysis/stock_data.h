// A stock's data as read: its price series and its relative strength against the index.
#pragma once
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "settings/config.h"

namespace zv {

struct StockData {
  PriceSeries series;
  RSSeries rs;  // computed for series when it is shown or needed (ensureRelativeStrength)
};

// The stock's relative strength for its series, paired as the settings say; computed again only
// when the series, the index or the pairing changed.
inline void ensureRelativeStrength(StockData& stock, const IndexSeries& index, const Config& config) {
  ensureRelativeStrength(stock.rs, stock.series, index, rsPairingOf(config));
}

}  // namespace zv
