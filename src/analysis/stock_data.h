// A stock's data as read: its price series and its relative strength against the index.
#pragma once
#include <string>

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

// Reads <stockFilePath>/<symbol>.txt into stock (through readBuffer) and, when showRS is on, its
// relative strength. False for a missing or unreadable file or an unsafe symbol.
bool openSymbol(StockData& stock, const Config& config, const IndexSeries& index, const std::string& symbol,
                std::string& readBuffer);

}  // namespace zv
