// Placeholder: implemented on its own branch.
#include "analysis/boxes.h"
#include "analysis/analysis_context.h"
namespace zv {
int searchSpan(const AnalysisContext&) { return 0; }
void findBoxes(AnalysisContext&) {}
void findZorvanes(AnalysisContext&) {}
void analyseBoxes(AnalysisContext&, bool) {}
int findUnusualVolume(AnalysisContext&, int&) { return 0; }
}  // namespace zv
