// Placeholder: implemented on its own branch.
#include "analysis/backtest.h"
#include "analysis/analysis_context.h"
namespace zv {
void backTest(AnalysisContext&, bool, bool, bool, bool, bool) {}
bool tryZorvane(AnalysisContext&, bool, bool, bool) { return false; }
void tryPyramiding(AnalysisContext&, bool, bool, bool) {}
void writeResultRow(AnalysisContext&, int) {}
}  // namespace zv
