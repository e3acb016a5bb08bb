// Placeholder: implemented on its own branch.
#include "analysis/relative_strength.h"
namespace zv {
bool readIndexFile(IndexSeries&, const std::string&) { return false; }
void computeRelativeStrength(RSSeries&, const PriceSeries&, const IndexSeries&) {}
}  // namespace zv
