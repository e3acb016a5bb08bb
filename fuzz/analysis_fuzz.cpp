// Any bytes as a price file through the whole chain: view window, box pass, back-test.
// The first bytes pick the settings and the back-test arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/analysis_context.h"
#include "analysis/price_file.h"
#include "chart/chart.h"
#include "common/text_forms.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

class NullSurface : public zv::Surface {
 public:
  int scaleWidth() const override { return 640; }
  int scaleHeight() const override { return 480; }
  void clear() override {}
  void setPenWidth(int width) override { pen_ = width; }
  int penWidth() const override { return pen_; }
  void line(int, int, int, int, zv::Colour) override {}
  void rectangle(int, int, int, int, zv::Colour) override {}
  void fillRectangle(int, int, int, int, zv::Colour) override {}
  void text(int, int, std::string_view, zv::Colour) override {}

 private:
  int pen_ = 1;
};

const zv::IndexSeries& index() {
  static const zv::IndexSeries series = [] {
    zv::IndexSeries s;
    for (int i = 0; i < 700; ++i) s.indexCloses[i] = 100 + (i % 13);
    s.indexAvailable = true;
    return s;
  }();
  return series;
}

void checkLists(const zv::AnalysisContext& ctx) {
  const int n = ctx.series.rowCount;
  const zv::BoxList& bl = ctx.boxes;
  check(bl.boxCount >= 0 && bl.boxCount <= zv::kMaxBoxes);
  for (int b = 0; b < bl.boxCount; ++b) {
    check(bl.boxTopDay[b] > bl.boxBottomDay[b] && bl.boxTopDay[b] < n && bl.boxBottomDay[b] >= 3);
    check(bl.boxEndDay[b] == -1 || (bl.boxEndDay[b] >= 0 && bl.boxEndDay[b] < bl.boxBottomDay[b]));
  }
  const zv::ZorvaneList& zl = ctx.zorvanes;
  check(zl.zorvaneCount >= 0 && zl.zorvaneCount <= zv::kMaxZorvanes);
  for (int z = 0; z < zl.zorvaneCount; ++z)
    check(zl.zorvaneStartDay[z] - zl.zorvaneBreakoutDay[z] >= 42 && zl.zorvaneBreakoutDay[z] >= 41 &&
          zl.zorvaneStartDay[z] < n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  static zv::Config config;
  config.currentView = 1 + a % 6;  // 6 is outside the table
  config.buyMode = 1 + (a >> 4) % 2;
  config.stopLossLimit = (b % 64) / 8.0;
  config.rsDayCurr = static_cast<int8_t>(c);
  config.unusualVolumePercentage = (d % 5) / 4.0;
  config.useUnusualVolume = a & 0x80;
  config.showRS = b & 0x80;
  const bool live = b & 0x40, rs = c & 0x01, batch = c & 0x02, zorvane = c & 0x04, pyramiding = c & 0x08;

  static zv::AnalysisContext plain(config, index());
  static zv::AnalysisContext drawn(config, index());
  static NullSurface surface;
  static zv::StockChart chart(drawn, &surface);
  drawn.overlays = &chart;
  for (zv::AnalysisContext* ctx : {&plain, &drawn}) {
    zv::parseStockText(ctx->series, text);
    if (config.showRS) zv::computeRelativeStrength(ctx->rs, ctx->series, *ctx->index);
    ctx->log.clear();
    ctx->batchResults.clear();
    zv::showStock(*ctx, ctx == &drawn ? &chart : nullptr, true);
    checkLists(*ctx);
    zv::backTest(*ctx, {.batch = batch, .live = live, .zorvane = zorvane, .pyramiding = pyramiding, .positiveRS = rs});
  }
  // Drawing changes no result.
  check(plain.log == drawn.log && plain.batchResults == drawn.batchResults && plain.bottomText == drawn.bottomText);
  check(plain.results.tradeCount == drawn.results.tradeCount && plain.results.sharesHeld == drawn.results.sharesHeld);
  return 0;
}
