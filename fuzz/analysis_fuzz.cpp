// Any bytes as a price file through the whole chain: view window, box pass, back-test.
// The first bytes pick the settings and the back-test arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/price_file.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "common/text_forms.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

// Discards all drawing but remembers the pen width, so code that reads the width back gets what it
// set. The size is fixed at 640 x 480.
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

// Builds 700 closes once, cycling from 100 to 112 (day 13 is back at 100), so none of them is
// zero.
const zv::IndexSeries& index() {
  static const zv::IndexSeries series = [] {
    zv::IndexSeries s;
    for (int i = 0; i < 700; ++i) s.indexCloses[i] = 100 + (i % 13);
    s.indexAvailable = true;
    return s;
  }();
  return series;
}

// Rows run newest first, so a larger day number is an older day: a box's top comes before its
// bottom in time, and its end, unless -1, comes after the bottom.
void checkLists(const zv::StockRun& ctx) {
  const int n = ctx.stock.series.rowCount;
  const zv::BoxList& bl = ctx.found.boxes;
  check(countOf(bl) >= 0 && countOf(bl) <= zv::kMaxBoxes);
  for (int b = 0; b < countOf(bl); ++b) {
    check(bl[b].topDay > bl[b].bottomDay && bl[b].topDay < n && bl[b].bottomDay >= 3);
    check(bl[b].endDay == -1 || (bl[b].endDay >= 0 && bl[b].endDay < bl[b].bottomDay));
  }
  const zv::ZorvaneList& zl = ctx.found.zorvanes;
  check(countOf(zl) >= 0 && countOf(zl) <= zv::kMaxZorvanes);
  // Together these bounds put startDay at 83 or more (41 + 42), so a series of fewer than 84 rows
  // must give an empty list.
  for (int z = 0; z < countOf(zl); ++z)
    check(zl[z].startDay - zl[z].breakoutDay >= 42 && zl[z].breakoutDay >= 41 && zl[z].startDay < n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four bytes are settings and the rest is the price text, which may be empty.
  if (size < 4) return 0;
  const uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  static zv::Config config;
  // For a = 0x94 (148) the view is 1 + 148 % 6 = 5, the buy mode is 1 + 9 % 2 = 2, and the top bit
  // turns unusual volume on.
  config.currentView = 1 + a % 6;  // 6 is outside the table
  config.buyMode = 1 + (a >> 4) % 2;
  config.stopLossLimit = (b % 64) / 8.0;
  // The signed cast also yields negative days, from -128 up to 127.
  config.rsDayCurr = static_cast<int8_t>(c);
  config.unusualVolumePercentage = (d % 5) / 4.0;
  config.useUnusualVolume = a & 0x80;
  config.showRS = b & 0x80;
  const bool live = b & 0x40, rs = c & 0x01, batch = c & 0x02, zorvane = c & 0x04, pyramiding = c & 0x08;

  // Built on the first input and reused for later ones, so the config and index they are given are
  // static too.
  static zv::StockRun plain(config, index());
  static zv::StockRun drawn(config, index());
  static NullSurface surface;
  static zv::StockChart chart(drawn, &surface);
  drawn.overlays = &chart;
  for (zv::StockRun* ctx : {&plain, &drawn}) {
    // The result is not looked at, so a text the reader refuses still goes through the remaining
    // steps.
    zv::parseStockText(ctx->stock.series, text);
    if (config.showRS) zv::computeRelativeStrength(ctx->stock.rs, ctx->stock.series, *ctx->index);
    // Both outputs are emptied for each input, so the comparison after the loop covers this input
    // alone.
    ctx->log.clear();
    ctx->report.batchResults.clear();
    zv::showStock(*ctx, ctx == &drawn ? &chart : nullptr, true);
    checkLists(*ctx);
    zv::backTest(*ctx, {.batch = batch, .live = live, .zorvane = zorvane, .pyramiding = pyramiding, .positiveRS = rs});
  }
  // Drawing changes no result.
  check(plain.log == drawn.log && plain.report.batchResults == drawn.report.batchResults &&
        plain.view.bottomText == drawn.view.bottomText);
  check(plain.results.tradeCount == drawn.results.tradeCount && plain.results.sharesHeld == drawn.results.sharesHeld);
  return 0;
}
