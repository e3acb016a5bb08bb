// Placeholder: implemented on its own branch.
#include "app/stock_view.h"
#include "analysis/analysis_context.h"
namespace zv {
void computeViewWindow(AnalysisContext&) {}
void ShowView(AnalysisContext&) {}
void showStock(AnalysisContext&, bool) {}
bool openSymbol(AnalysisContext&, const std::string&) { return false; }
}  // namespace zv
