// A stock as a list walk reads it before its job runs: its data and the box pass over the days
// its view covers. Each run reads values of its own, so nothing on screen changes them under it.
#pragma once
#include <optional>
#include <string>

#include "analysis/boxes.h"
#include "analysis/stock_data.h"
#include "analysis/view_span.h"

namespace zv {

struct Config;
struct IndexSeries;

struct PreparedStock {
  StockData stock;    // series, rs
  BoxAnalysis found;  // boxes, zorvanes, lastBoxText
  ViewSpan span;      // the days the view covers under the setting currentView
};

// openSymbol of symbol with readBuffer, its span, and the box pass over the span (reported to
// no one). Nothing when the file could not be read.
std::optional<PreparedStock> prepareStock(const Config& config, const IndexSeries& index, const std::string& symbol,
                                          std::string& readBuffer);

}  // namespace zv
