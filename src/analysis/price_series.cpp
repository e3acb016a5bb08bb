// Placeholder: implemented on its own branch.
#include "analysis/price_series.h"
namespace zv {
bool parseStockFile(PriceSeries& s, const std::string&, std::string&) { s.rowCount = 0; return false; }
bool parseStockFile(PriceSeries& s, const std::string&) { s.rowCount = 0; return false; }
bool parseStockText(PriceSeries& s, std::string_view) { s.rowCount = 0; return false; }
std::string stockNameFromPath(std::string_view) { return {}; }
double highestValue(const double*, int, int& d) { d = 0; return 0; }
double highestValue(const int32_t*, int, int& d) { d = 0; return 0; }
double lowestValue(const double*, int) { return 0; }
double lowestValue(const int32_t*, int) { return 0; }
void computeAverageVolume(PriceSeries&) {}
}  // namespace zv
