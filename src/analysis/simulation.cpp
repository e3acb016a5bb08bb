// Placeholder: implemented on its own branch.
#include "analysis/simulation.h"
#include "analysis/analysis_context.h"
namespace zv {
int simulateTrades(AnalysisContext&, int, int, bool, bool, bool) { return 0; }
bool rsConditionMet(const AnalysisContext&, int, bool) { return true; }
void appendLog(AnalysisContext&, std::string_view, bool) {}
}  // namespace zv
