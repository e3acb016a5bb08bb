// Reading a stock.
#include "analysis/stock_data.h"

#include "analysis/price_file.h"

namespace zv {

bool openSymbol(StockData& stock, const Config& config, const IndexSeries& index, const std::string& symbol,
                std::string& readBuffer) {
  const auto path = findPriceFile(config.stockFilePath, symbol);
  if (!path) {
    stock.series.resize(0);  // as a failed read leaves it
    return false;
  }
  if (!parseStockFile(stock.series, path->string(), readBuffer)) return false;
  if (config.showRS) ensureRelativeStrength(stock, index, config);
  return true;
}

}  // namespace zv
