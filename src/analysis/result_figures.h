// The figures a back-test's results are pictured by: the sweep grid's cells and the equity
// curve's points. The back-test makes them; the chart draws them.
#pragma once
#include <vector>

#include "common/date.h"

namespace zv {

// The sweep grid: stop losses across, RS days down; a cell per step, in the steps' order.
struct HeatMap {
  std::vector<double> stopLosses;  // the columns
  std::vector<int> rsDays;         // the rows
  struct Cell {
    int column = 0, row = 0;
    double total = 0;  // the step's total profit and loss
  };
  std::vector<Cell> cells;  // index = the step
  int best = -1;            // the cell outlined; -1: none
  int selected = -1;        // the cell marked by a thin inner frame; -1: none
};

// The running total of profit and loss after each day that ended a holding.
struct EquityPoint {
  Date date{};
  double total = 0;
};

}  // namespace zv
