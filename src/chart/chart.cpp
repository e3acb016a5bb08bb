// Placeholder: implemented on its own branch.
#include "chart/chart.h"
#include "analysis/analysis_context.h"
namespace zv {
const ViewInfo* viewInfo(int) { return nullptr; }
void initChart(AnalysisContext&) {}
void layoutChart(AnalysisContext&, int, int) {}
void setView(AnalysisContext&, int) {}
void drawChartBase(AnalysisContext&, int) {}
void drawPaneBorder(AnalysisContext&, const Frame&) {}
void drawGrid(AnalysisContext&) {}
void drawRangeLine(AnalysisContext&, double, double, int) {}
void drawTick(AnalysisContext&, double, int, int) {}
void drawVolumeBar(AnalysisContext&, int32_t, int) {}
void drawAverageVolumeLine(AnalysisContext&) {}
void drawRSLine(AnalysisContext&) {}
void drawBox(AnalysisContext&, int, bool) {}
void drawZorvane(AnalysisContext&, int) {}
void highlightBox(AnalysisContext&, int) {}
void drawLevelLine(AnalysisContext&, int, int, double, Colour) {}
void drawTradeMark(AnalysisContext&, int, int, int) {}
void printAt(AnalysisContext&, const std::string&, int, int) {}
int dayPosition(const AnalysisContext&, int) { return 0; }
int priceX(const AnalysisContext&, int) { return 0; }
int volumeX(const AnalysisContext&, int) { return 0; }
int priceY(const AnalysisContext&, double) { return 0; }
}  // namespace zv
