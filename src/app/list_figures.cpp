/*
 * Computes the figures shown beside each symbol of a list and formats them for their columns.
 * fillListFigures reads the price files on several threads and lets listFiguresOf combine prices
 * with the company record. Each figure is optional, and one that could not be computed stays unset
 * and ends up as an empty cell. listFigure gives the bare number, and listFigureText builds its
 * text on that.
 */
#include "app/list_figures.h"

#include <algorithm>

#include "analysis/price_file.h"
#include "analysis/stock_figures.h"
#include "common/number_forms.h"
#include "settings/config.h"

namespace zv {

const char* listColumnTitle(ListColumn column) {
  switch (column) {
    case ListColumn::Symbol:
      return "Symbol";
    case ListColumn::LastClose:
      return "Close";
    case ListColumn::Change:
      return "Chg %";
    case ListColumn::VolumeRatio:
      return "Vol/Avg";
    case ListColumn::RSRank:
      return "RS";
    case ListColumn::EPSRank:
      return "EPS";
  }
  return "";
}

std::optional<double> listFigure(const ListFigures& figures, ListColumn column) {
  switch (column) {
    case ListColumn::Symbol:
      return std::nullopt;
    case ListColumn::LastClose:
      return figures.lastClose;
    case ListColumn::Change:
      return figures.changePercent;
    case ListColumn::VolumeRatio:
      return figures.volumeRatio;
    case ListColumn::RSRank:
      return figures.rsRank;
    case ListColumn::EPSRank:
      return figures.epsRank;
  }
  return std::nullopt;
}

namespace {

std::string fixedText(double value, int decimals, bool sign) {
  const std::string text = formatFixed(value, decimals, false, false);
  // Judged on the rounded text, not the value: 0.004 at two decimals is "0.00" and gets no plus,
  // while 1.5 becomes "+1.50".
  const bool positive = text[0] != '-' && text.find_first_not_of("0.") != std::string::npos;
  return sign && positive ? "+" + text : text;
}

}  // namespace

std::string listFigureText(const ListFigures& figures, ListColumn column) {
  const auto value = listFigure(figures, column);
  if (!value) return {};
  switch (column) {
    case ListColumn::LastClose:
      return formatGeneral(*value);
    case ListColumn::Change:
      return fixedText(*value, 2, true);
    case ListColumn::VolumeRatio:
      return fixedText(*value, 2, false);
    // Only the two ranks get here, as Symbol has no figure and has already returned; they are
    // shown without decimals.
    default:
      return fixedText(*value, 0, false);
  }
}

ListFigures listFiguresOf(const PriceSeries& series, const CompanyRecord* company) {
  ListFigures figures;
  // Prices and ranks are filled independently, so a stock without price rows can still show its
  // ranks, and one without a company record its prices.
  if (series.rowCount > 0) {
    figures.lastClose = lastClose(series);
    figures.changePercent = changePercent(series, 1);
    figures.volumeRatio = volumeRatio(series);
  }
  if (company) {
    figures.rsRank = company->rsRank;
    figures.epsRank = company->epsRank;
  }
  return figures;
}

RunStatus fillListFigures(const std::vector<std::string>& symbols, const Config& config, const CompanyTable* company,
                          const RunOptions& options, std::vector<ListFigures>& figures) {
  // Sized before the threads start: each task writes only the element of its own index, so the
  // vector must not grow during the run and needs no lock.
  figures.assign(symbols.size(), {});
  const int threads = runThreadCount(options, static_cast<int>(symbols.size()));
  // One per thread slot, reused from symbol to symbol, so tasks running side by side never share a
  // series or a read buffer.
  struct Reader {
    PriceSeries series;
    std::string buffer;
  };
  // At least one reader is made, even when the thread count comes out as 0.
  std::vector<Reader> readers(static_cast<size_t>(std::max(threads, 1)));
  return runEach(static_cast<int>(symbols.size()), options, [&](int slot, int i) {
    const std::string& symbol = symbols[static_cast<size_t>(i)];
    Reader& reader = readers[static_cast<size_t>(slot)];
    // The reader still holds the previous symbol's rows. Without this, a symbol with no price file
    // would show the figures of another stock.
    reader.series.resize(0);
    if (const auto file = findPriceFile(config.stockFilePath, symbol))
      if (!parseStockFile(reader.series, file->string(), reader.buffer)) reader.series.resize(0);
    figures[static_cast<size_t>(i)] = listFiguresOf(reader.series, company ? company->find(symbol) : nullptr);
  });
}

}  // namespace zv
