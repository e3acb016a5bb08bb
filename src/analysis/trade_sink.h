// The trades of the simulation as they happen: each tranche bought, then how its holding ended.
// The sink gets days and dates, never log text; with no sink nothing is recorded.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "common/date.h"

namespace zv {

enum class PassMode;  // simulation.h

// How the holding of a pass ended.
enum class TradeEnd {
  StopLoss,   // a day's low fell below the stop loss: sold at the stop loss
  GapDown,    // the day opened below the stop loss: sold at the open
  EndOfData,  // still held on the latest day: valued at its close, not sold
};

class TradeSink {
 public:
  virtual ~TradeSink() = default;
  // One tranche bought on day (date) at price.
  virtual void tradeBought(int day, Date date, double price, int shares, PassMode pass) = 0;
  // The whole holding of the pass sold (or valued, for EndOfData) at price.
  virtual void holdingEnded(int day, Date date, double price, TradeEnd end) = 0;
};

// One tranche from its buy to the end of its holding.
struct Trade {
  std::string symbol;
  PassMode pass{};   // the strategy that bought
  int step = 0;      // the sweep step, from 0
  int position = 0;  // the stock's holdings, counted from 0: tranches of one holding share it
  Date buyDate{};
  int buyDay = 0;  // days back from the stock's latest (0), as the simulation counts them
  double buyPrice = 0;
  int shares = 0;
  Date sellDate{};       // the latest day for a holding still open
  int sellDay = 0;       // 0 for a holding still open
  double sellPrice = 0;  // the latest close for a holding still open
  TradeEnd end = TradeEnd::EndOfData;
  bool open() const { return end == TradeEnd::EndOfData; }
  double profitLoss() const { return shares * sellPrice - shares * buyPrice; }
};

// The text of an end for tables and files: "Stop loss", "Gap down", "Open".
const char* tradeEndText(TradeEnd end);
// The strategy as the result row names it: "Zorvane" or "Pyramiding Boxes".
const char* catalystText(PassMode pass);

// Collects the trades of one stock's back-test; the catalyst is the pass that bought.
class TradeRecorder : public TradeSink {
 public:
  explicit TradeRecorder(std::string symbol) : symbol_(std::move(symbol)) {}
  void tradeBought(int day, Date date, double price, int shares, PassMode pass) override;
  void holdingEnded(int day, Date date, double price, TradeEnd end) override;
  std::vector<Trade> take() { return std::move(trades_); }

 private:
  std::string symbol_;
  std::vector<Trade> trades_;
  size_t firstOpen_ = 0;  // the first tranche of the holding not yet ended
  int position_ = 0;
};

}  // namespace zv
