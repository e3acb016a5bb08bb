/*
 * Loads a stock, then its view span, then its boxes, each step reading what the earlier ones
 * stored.
 */
#include "analysis/prepared_stock.h"

#include "settings/config.h"

namespace zv {

std::optional<PreparedStock> prepareStock(const Config& config, const IndexSeries& index, const std::string& symbol,
                                          std::string& readBuffer) {
  std::optional<PreparedStock> prepared(std::in_place);
  if (!openSymbol(prepared->stock, config, index, symbol, readBuffer)) return std::nullopt;
  setViewSpan(prepared->span, prepared->stock.series, config.currentView);
  // Must follow setViewSpan, since viewLength limits the days searched; no overlay sink is passed.
  analyseBoxes(prepared->stock.series, searchSpan(prepared->span.viewLength, prepared->stock.series), prepared->found);
  return prepared;
}

}  // namespace zv
