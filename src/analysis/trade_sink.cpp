// Collecting a stock's trades from the simulation's events.
#include "analysis/trade_sink.h"

#include "analysis/simulation.h"

namespace zv {

const char* tradeEndText(TradeEnd end) {
  switch (end) {
    case TradeEnd::StopLoss:
      return "Stop loss";
    case TradeEnd::GapDown:
      return "Gap down";
    case TradeEnd::EndOfData:
      return "Open";
  }
  return "";
}

const char* catalystText(PassMode pass) { return pass == PassMode::Zorvane ? "Zorvane" : "Pyramiding Boxes"; }

// The sell fields keep their defaults here, so open() is true for the new tranche until
// holdingEnded fills them in.
void TradeRecorder::tradeBought(int day, Date date, double price, int shares, PassMode pass) {
  Trade t;
  t.symbol = symbol_;
  t.pass = pass;
  t.position = position_;
  t.buyDate = date;
  t.buyDay = day;
  t.buyPrice = price;
  t.shares = shares;
  trades_.push_back(std::move(t));
}

// Closes the tranches from firstOpen_ on with one shared day, price and end. After two first buys,
// entries 0 and 1 are filled, position_ becomes 1 and firstOpen_ 2.
void TradeRecorder::holdingEnded(int day, Date date, double price, TradeEnd end) {
  for (size_t i = firstOpen_; i < trades_.size(); ++i) {
    trades_[i].sellDate = date;
    trades_[i].sellDay = day;
    trades_[i].sellPrice = price;
    trades_[i].end = end;
  }
  // An end with nothing bought since the last one uses up no number.
  if (firstOpen_ < trades_.size()) ++position_;
  firstOpen_ = trades_.size();
}

}  // namespace zv
