// Putting the stock of a context on screen: the view window, the chart and the status text.
#pragma once
#include <string>

namespace zv {

struct AnalysisContext;

// dayCount and the date labels for the setting currentView (1..5; other values change nothing).
void computeViewWindow(AnalysisContext& ctx);
// computeViewWindow, Difference and dayCount for short series, bottomText; then, when the
// context has a surface, the chart base, one bar per shown day, the average-volume line and
// (showRS) the RS line.
void ShowView(AnalysisContext& ctx);
// ShowView, then analyseBoxes(draw), then appends lastBoxText to bottomText.
void showStock(AnalysisContext& ctx, bool draw);

// Reads <StockFilePath>/<symbol>.txt into the context and, when showRS is on, its relative
// strength. False for a missing or unreadable file or an unsafe symbol.
bool openSymbol(AnalysisContext& ctx, const std::string& symbol);

}  // namespace zv
