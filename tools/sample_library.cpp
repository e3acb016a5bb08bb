/*
 * Generates a price library from a seed: a market index, one price file per stock and, if asked
 * for, watch lists, company data and settings. generateSampleLibrary makes the dates and index
 * returns first, because every stock's bars follow those returns. Worker threads then turn each
 * Profile into segments, the segments into bars in whole ticks, and the bars into text. Random
 * draws come from generators seeded by options.seed, so the order of the draws is part of the
 * output: adding, dropping or moving one changes everything drawn after it. On failure, files
 * already written stay.
 */
#include "tools/sample_library.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/price_file.h"
#include "common/date.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Every history ends on this day, so a library looks the same whenever it is generated.
constexpr int kEndYear = 2026, kEndMonth = 12, kEndDay = 17;

// splitmix64: tiny, fast and the same on every platform. Only +, -, *, / on doubles below,
// so the generated text does not depend on the maths library either.
struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits are what a double holds exactly, so the result cannot round up to 1.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Gives 0 to n - 1; n must be above 0.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Roughly normal with mean 0 and deviation 1 (a sum of four uniforms).
  double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772; }
};

// Makes the seed of a separate generator from the library's seed a and a number b. The
// multiplication spreads neighbouring numbers over all the bits, so stocks 1 and 2 get unrelated
// histories; b = 0 would leave a as it is.
uint64_t mix(uint64_t a, uint64_t b) {
  Rng r{a ^ (b * 0xD1B54A32D192ED03ull)};
  return r.next();
}

// Showcase follows a script in planSegments and is not among the styles drawn for unnamed stocks.
enum class Style { Growth, Ranging, Decline, Cyclic, Volatile, Showcase };

struct Profile {
  // Null for a stock beyond kNamed, whose name comes from sampleSymbol.
  const char* symbol;
  Style style;
  int days;       // length of the history in the bundled sample
  double price;   // rough price level at the start
  double volume;  // typical daily volume
  int decimals;   // decimals the price service writes for it
};

// The bundled sample: invented symbols. QZAR is the one to look at first: long bases, a
// breakout and boxes in every view.
constexpr std::array<Profile, 30> kNamed = {{
    {"QZAR", Style::Showcase, 1001, 38.0, 2400000, 2}, {"JQEL", Style::Growth, 1001, 22.0, 1800000, 2},
    {"ZVOT", Style::Ranging, 1001, 61.0, 900000, 2},   {"KXUR", Style::Growth, 1001, 14.5, 5200000, 2},
    {"QOVJ", Style::Ranging, 1001, 112.0, 650000, 2},  {"YZIM", Style::Decline, 1001, 74.0, 1300000, 2},
    {"WQAX", Style::Cyclic, 1001, 45.0, 2100000, 2},   {"VJOR", Style::Growth, 800, 9.8, 7400000, 2},
    {"ZYQE", Style::Ranging, 1001, 33.0, 1500000, 2},  {"OQTX", Style::Volatile, 1001, 3.2, 14000000, 4},
    {"JUZK", Style::Growth, 1001, 57.0, 1100000, 2},   {"QIBX", Style::Ranging, 600, 27.0, 800000, 2},
    {"ZUKQ", Style::Cyclic, 1001, 88.0, 700000, 2},    {"EVJX", Style::Decline, 1001, 19.0, 3300000, 2},
    {"HQOZ", Style::Growth, 260, 41.0, 2600000, 2},    {"BZXU", Style::Ranging, 1001, 150.0, 420000, 2},
    {"FQUY", Style::Volatile, 1001, 7.4, 9100000, 3},  {"GXOQ", Style::Growth, 1001, 31.0, 2900000, 2},
    {"VQIZ", Style::Ranging, 200, 16.0, 1200000, 2},   {"JZUR", Style::Cyclic, 1001, 52.0, 1600000, 2},
    {"QAXV", Style::Growth, 100, 24.0, 3800000, 2},    {"ZOJX", Style::Ranging, 1001, 67.0, 980000, 2},
    {"IQUX", Style::Decline, 450, 12.0, 4500000, 2},   {"KQZE", Style::Growth, 1001, 95.0, 760000, 2},
    {"UZQO", Style::Ranging, 1001, 43.0, 1400000, 2},  {"WXEJ", Style::Cyclic, 150, 29.0, 2000000, 2},
    {"YQUZ", Style::Growth, 1001, 18.0, 6100000, 2},   {"JXAZ", Style::Ranging, 1001, 81.0, 560000, 2},
    {"QEZB", Style::Volatile, 1001, 11.0, 8300000, 2}, {"MUXQ", Style::Growth, 1001, 36.0, 2200000, 2},
}};

enum class Kind { Up, Down, Range };
// A stretch of days with one behaviour. A trend uses drift, negative when falling, and a range
// uses band; the other one stays 0.
struct Segment {
  Kind kind;
  int length;
  double drift = 0;  // daily drift of a trend
  double band = 0;   // half width of a range, as a fraction of its centre
};

// The regimes of a stock, oldest first, covering at least days days.
std::vector<Segment> planSegments(Style style, int days, Rng& rng) {
  std::vector<Segment> plan;
  int covered = 0;
  // The segments below are written as braced lists, whose values are evaluated from left to right,
  // so the length is drawn before the drift or band. Ordinary function arguments have no fixed
  // order, and the output could then differ between compilers.
  auto add = [&](Segment s) {
    plan.push_back(s);
    covered += s.length;
  };
  if (style == Style::Showcase) {
    // Scripted newest stretch (the last 300 days): a trend, a base of 70 days, a breakout,
    // another base, a short run and a range to the end.
    int lead = std::max(0, days - 300);
    // Fills the days before the script with pairs of a rise and a base. With 1001 days lead is
    // 701; with 300 or fewer there is nothing to fill.
    while (covered < lead) {
      add({Kind::Up, rng.below(30) + 25, rng.between(0.0025, 0.004)});
      add({Kind::Range, rng.below(40) + 35, 0, rng.between(0.05, 0.08)});
    }
    // The six lengths add up to 40 + 70 + 30 + 50 + 25 + 90 = 305, enough for the 300 days left to
    // the script. generateBars trims what is too much.
    add({Kind::Up, 40, 0.004});
    add({Kind::Range, 70, 0, 0.07});
    add({Kind::Up, 30, 0.005});
    add({Kind::Range, 50, 0, 0.06});
    add({Kind::Up, 25, 0.004});
    add({Kind::Range, 90, 0, 0.07});
    return plan;
  }
  // Segments are added whole, so the plan usually runs past days; it must not fall short, as
  // generateBars relies on that.
  while (covered < days) {
    // Drawn on every pass, even for a style that does not use it; moving it into the cases would
    // change the later draws.
    double pick = rng.uniform();
    switch (style) {
      case Style::Growth:
        add({Kind::Up, rng.below(45) + 25, rng.between(0.002, 0.005)});
        add({Kind::Range, rng.below(50) + 30, 0, rng.between(0.05, 0.09)});
        if (pick < 0.2) add({Kind::Down, rng.below(15) + 8, -rng.between(0.003, 0.006)});
        break;
      case Style::Ranging:
        add({Kind::Range, rng.below(140) + 60, 0, rng.between(0.07, 0.12)});
        if (pick < 0.5)
          add({Kind::Up, rng.below(20) + 10, rng.between(0.002, 0.004)});
        else
          add({Kind::Down, rng.below(20) + 10, -rng.between(0.002, 0.004)});
        break;
      case Style::Decline:
        add({Kind::Down, rng.below(50) + 30, -rng.between(0.002, 0.004)});
        add({Kind::Range, rng.below(50) + 30, 0, rng.between(0.05, 0.09)});
        if (pick < 0.3) add({Kind::Up, rng.below(20) + 10, rng.between(0.002, 0.004)});
        break;
      case Style::Cyclic:
        add({Kind::Up, rng.below(40) + 40, rng.between(0.003, 0.005)});
        add({Kind::Range, rng.below(30) + 25, 0, rng.between(0.05, 0.08)});
        add({Kind::Down, rng.below(40) + 30, -rng.between(0.003, 0.005)});
        add({Kind::Range, rng.below(30) + 25, 0, rng.between(0.05, 0.08)});
        break;
      case Style::Volatile:
      // Showcase has returned above and is listed only so that the switch names every style.
      case Style::Showcase:
        add({pick < 0.5 ? Kind::Up : Kind::Down, rng.below(30) + 15,
             (pick < 0.5 ? 1 : -1) * rng.between(0.003, 0.007)});
        add({Kind::Range, rng.below(60) + 20, 0, rng.between(0.1, 0.18)});
        break;
    }
  }
  return plan;
}

// Whole ticks keep the prices exact: at 2 decimals 38.25 is 3825, at 4 decimals 382500.
struct Bar {
  int64_t open, high, low, close;  // in ticks of 10^-decimals
  int64_t volume;
};

int64_t ticks(double v) { return static_cast<int64_t>(std::llround(v)); }

int64_t pow10i(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Bars oldest first. indexReturns are the market's daily returns over the same days.
std::vector<Bar> generateBars(const Profile& profile, int days, const std::vector<double>& indexReturns,
                              double volumeScale, Rng& rng) {
  const double scale = static_cast<double>(pow10i(profile.decimals));
  const double baseVol = profile.style == Style::Volatile ? 0.03 : 0.017;
  // How strongly the stock follows the market: at 1.3 an index day of +1% adds 1.3% to its return.
  const double beta = rng.between(0.5, 1.3);
  std::vector<Segment> plan = planSegments(profile.style, days, rng);
  // Trim the oldest segments so the plan ends exactly on the newest day.
  int total = 0;
  for (const Segment& s : plan) total += s.length;
  // Not negative, since the plan covers at least days. A plan of 1040 days for a history of 1001
  // drops the oldest 39.
  int skip = total - days;

  std::vector<Bar> bars;
  bars.reserve(static_cast<size_t>(days));
  double close = profile.price * rng.between(0.85, 1.15);
  double volumeLevel = profile.volume;
  double peak = close;  // highest high so far: the ceiling of a base
  int surgeLeft = 0;
  // The index returns are oldest first and end on the same day as the stock, so 200 days out of
  // 1001 start at 801. days must not exceed their number, or the unsigned subtraction wraps;
  // profileFor sees to that.
  const size_t indexOffset = indexReturns.size() - static_cast<size_t>(days);
  int day = 0;
  for (const Segment& seg : plan) {
    // A range settles 2 to 7% below the price at which it starts, which leaves room under the
    // ceiling.
    double centre = close * (seg.kind == Kind::Range ? rng.between(0.93, 0.98) : 1.0);
    double ceiling = peak * 0.995;  // a base stays below the high that started it
    for (int k = 0; k < seg.length; ++k) {
      if (skip > 0) {
        // Days before the history starts still move the price, so trimming keeps the shape.
        --skip;
        // Only the plain drift is applied, without noise and without a random draw.
        if (seg.kind != Kind::Range) close *= 1 + seg.drift;
        // A dropped day has no high, so peak follows the close here, down as well as up.
        peak = close;
        continue;
      }
      double vol = baseVol * rng.between(0.7, 1.3);
      double ret = beta * indexReturns[indexOffset + static_cast<size_t>(day)] + vol * rng.normal();
      if (seg.kind == Kind::Range) {
        // Pulls the price back by 8% of its distance from the centre: with a centre of 40 and a
        // close of 38 this adds 0.08 * 2 / 38, about 0.4%.
        ret += 0.08 * (centre - close) / close;
        // The band is a soft limit: beyond it each day gets a further 1% push back, but the price
        // may stay outside for a while. A centre of 40 and a band of 0.07 give 37.2 to 42.8.
        double band = centre * seg.band;
        if (close > centre + band) ret -= 0.01;
        if (close < centre - band) ret += 0.01;
      } else {
        ret += seg.drift;
      }
      bool surging = surgeLeft > 0;
      // About one day in 70 starts a surge. The draw comes last in the condition, so a day already
      // surging and a declining stock use up no random number.
      if (!surging && profile.style != Style::Decline && rng.uniform() < 1.0 / 70) {
        // Counts today as well, since it is lowered below: a surge lasts this day and the next
        // two.
        surgeLeft = 3;
        surging = true;
      }
      if (surging) {
        // A surge day gains at least 1.2%: a return of -1% becomes +1.2%, and one of +1% becomes
        // +2.2%.
        ret = std::max(ret, 0.0) + 0.012;
        --surgeLeft;
      }
      double prev = close;
      // Opens near the previous close, with a gap of about a third of the day's volatility.
      double open = prev * (1 + 0.35 * vol * rng.normal());
      close = prev * (1 + ret);
      double high = std::max(open, close) * (1 + vol * 0.45 * rng.uniform());
      double low = std::min(open, close) * (1 - vol * 0.45 * rng.uniform());
      // Cuts the bar off at the ceiling, so a base does not pass the high that came before it. A
      // surge day is exempt and may break out. close and open are lowered first, because low is
      // then held to the smaller of them.
      if (seg.kind == Kind::Range && !surging && high > ceiling && ceiling > centre) {
        high = ceiling;
        close = std::min(close, high);
        open = std::min(open, high);
        low = std::min(low, std::min(open, close));
      }
      // Keep prices positive and within what the chart's scales expect.
      if (low < 0.5) {
        // All four prices are raised by the same factor, which keeps the bar's shape: a low of 0.4
        // gives 1.25. The floor of 0.05 avoids dividing by zero or a negative low and limits the
        // factor to 10.
        double lift = 0.5 / std::max(low, 0.05);
        open *= lift, high *= lift, low *= lift, close *= lift;
      }
      high = std::min(high, 20000.0);
      // The cap on high has to be passed on, or open and close could lie above it.
      open = std::min(open, high), close = std::min(close, high), low = std::min(low, high);

      Bar bar;
      bar.open = ticks(open * scale);
      bar.close = ticks(close * scale);
      bar.high = std::max({ticks(high * scale), bar.open, bar.close});
      // At least one tick, so no low is written as zero.
      bar.low = std::max<int64_t>(1, std::min({ticks(low * scale), bar.open, bar.close}));
      // The next day starts from the rounded close, the price that stands in the file, and not
      // from a hidden more precise one.
      close = static_cast<double>(bar.close) / scale;
      peak = std::max(peak, static_cast<double>(bar.high) / scale);
      if (seg.kind != Kind::Range) ceiling = peak * 0.995;

      volumeLevel = volumeLevel * (1 + 0.02 * rng.normal());
      // The level wanders from day to day but stays between 0.4 and 2.5 times the typical volume:
      // 400000 to 2500000 for a stock of 1000000.
      volumeLevel = std::clamp(volumeLevel, profile.volume * 0.4, profile.volume * 2.5);
      double move = ret < 0 ? -ret : ret;
      // Large moves in either direction bring more trading: a return of 3% adds 12%.
      double volume = volumeLevel * rng.between(0.6, 1.4) * (1 + 4 * move);
      if (surging) volume *= rng.between(2.6, 4.0);
      // The cap comes before the scale, so at scale 1 every volume fits a signed 32-bit integer
      // and only a larger scale goes beyond it.
      bar.volume = static_cast<int64_t>(std::min(volume, 2.0e9) * volumeScale);
      bars.push_back(bar);
      // Counts only the bars kept, which holds the index return in step with the stock's day.
      ++day;
    }
  }
  return bars;
}

// The market index: a few thousand points, gently rising.
std::vector<Bar> generateIndex(int days, double volumeScale, std::vector<double>& returns, Rng& rng) {
  returns.resize(static_cast<size_t>(days));
  // All returns are drawn before any bar, oldest first, and handed back to the caller for
  // generateBars.
  for (double& r : returns) r = 0.0004 + 0.011 * rng.normal();
  std::vector<Bar> bars;
  bars.reserve(static_cast<size_t>(days));
  double close = 4200;
  for (double r : returns) {
    double open = close * (1 + 0.003 * rng.normal());
    close *= 1 + r;
    double high = std::max(open, close) * (1 + 0.004 * rng.uniform());
    double low = std::min(open, close) * (1 - 0.004 * rng.uniform());
    Bar bar{ticks(open * 100), ticks(high * 100), ticks(low * 100), ticks(close * 100),
            static_cast<int64_t>(1.5e9 * rng.between(0.7, 1.3) * volumeScale)};
    // Open and close were rounded to ticks on their own, so high and low are widened to take them
    // in.
    bar.high = std::max({bar.high, bar.open, bar.close});
    bar.low = std::min({bar.low, bar.open, bar.close});
    close = static_cast<double>(bar.close) / 100;
    bars.push_back(bar);
  }
  return bars;
}

// Trading days, newest first: the weekdays back from the end date.
std::vector<Date> tradingDays(int count) {
  std::vector<Date> days;
  days.reserve(static_cast<size_t>(count));
  Date d = dateFromYmd(kEndYear, kEndMonth, kEndDay);
  while (static_cast<int>(days.size()) < count) {
    int w = weekday(d);
    // Leaves out Saturdays and Sundays only; public holidays count as trading days.
    if (w != 0 && w != 6) days.push_back(d);
    d.serial -= 1;
  }
  return days;
}

// The prices in ticks as the price service writes them: a tick divided by the power of ten is
// the double nearest the decimal, whose shortest text is that decimal without trailing zeros.
std::string barsText(const std::vector<Bar>& bars, const std::vector<Date>& dates, int decimals) {
  const double unit = static_cast<double>(pow10i(decimals));
  std::vector<PriceLine> lines;
  lines.reserve(bars.size());
  const size_t n = bars.size();
  // There may be more dates than bars: a stock with 200 bars takes the newest 200 dates, so a
  // short history starts later but ends on the same day.
  for (size_t day = 0; day < n; ++day) {
    const Bar& b = bars[n - 1 - day];  // bars are oldest first, the file newest first
    const double close = static_cast<double>(b.close) / unit;
    lines.push_back({{dates[day], static_cast<double>(b.open) / unit, static_cast<double>(b.high) / unit,
                      static_cast<double>(b.low) / unit, close, b.volume},
                     close});
  }
  return priceFileText(lines, {PriceDigits::Exact, CsvLineEnd::CrLf});
}

// The settings of stock i: from the table for the first 30, drawn from rng for the others. The
// draws are made even when varyLengths is off, so the style and price of a stock do not depend on
// that option.
Profile profileFor(int i, const SampleLibraryOptions& options, Rng& rng) {
  Profile p;
  if (i < static_cast<int>(kNamed.size())) {
    p = kNamed[static_cast<size_t>(i)];
  } else {
    static constexpr Style kStyles[] = {Style::Growth, Style::Ranging, Style::Decline, Style::Cyclic, Style::Volatile};
    p.symbol = nullptr;
    p.style = kStyles[rng.below(5)];
    // One stock in ten gets a short history of 100 to 999 days.
    p.days = rng.uniform() < 0.1 ? rng.below(900) + 100 : options.days;
    p.price = rng.between(3.0, 160.0);
    p.volume = rng.between(1.0e5, 2.0e7);
    // Stocks starting below 5 get four decimals, so that one tick is small against the price.
    p.decimals = p.price < 5 ? 4 : 2;
  }
  // options.days is the upper limit, the length of the index: a table entry of 600 days stays 600
  // with a limit of 1001 and becomes 250 with a limit of 250.
  p.days = options.varyLengths ? std::min(p.days, options.days) : options.days;
  p.days = std::max(p.days, 1);
  return p;
}

std::string listText(const std::vector<std::string>& symbols) {
  std::string text;
  for (const std::string& s : symbols) text += s + "\r\n";
  return text;
}

// An invented company for stock i: the same name, industry and numbers on every run.
struct SampleCompany {
  std::string name, exchange, industry, summary;
  double eps, yearEstimate, nextYearEstimate;
};

SampleCompany sampleCompany(int i, uint64_t seed) {
  static constexpr const char* kFirst[] = {"Qua",  "Belv", "Tor", "Marr", "Vint", "Sol",  "Drav", "Kell",
                                           "Norv", "Pell", "Zan", "Orv",  "Trel", "Hask", "Ulm",  "Wend"};
  static constexpr const char* kSecond[] = {"ara", "ont", "ix", "elle", "wick", "ome", "andel", "usk"};
  static constexpr const char* kKind[] = {"Tools", "Mills", "Foods", "Systems", "Holdings", "Works", "Labs", "Energy"};
  static constexpr const char* kIndustry[] = {
      "Machine Tools & Accessories", "Textile Industrial", "Processed Foods", "Application Software",
      "Diversified Investments",     "Building Materials", "Biotechnology",   "Oil & Gas Refining"};
  static constexpr const char* kExchange[] = {"NasdaqNM", "NYSE", "AMEX"};
  // A generator apart from the one for prices, so the price files are the same with or without
  // company data.
  Rng rng{mix(seed, 0xC0FFEEull + static_cast<uint64_t>(i))};
  SampleCompany c;
  // One draw picks both the last word of the name and the industry, so the two tables must keep
  // the same order: "Foods" goes with "Processed Foods".
  const int kind = rng.below(8);
  std::string stem = std::string(kFirst[rng.below(16)]) + kSecond[rng.below(8)];
  // Every seventh has an owner's name, apostrophe and all.
  c.name = i % 7 == 3 ? stem + "'s " + kKind[kind] : stem + " " + kKind[kind];
  c.exchange = kExchange[rng.below(3)];
  c.industry = kIndustry[kind];
  c.summary = c.name + " is an invented company of the sample library (" + c.industry + ").";
  // Cents: some losses, mostly profits, estimates around the last year.
  auto cents = [](double v) { return static_cast<double>(std::llround(v * 100)) / 100; };
  c.eps = cents(rng.between(-0.8, 4.5));
  // Built on the rounded figure before it: earnings of 1.00 give 0.40 to 1.90 for this year, and
  // next year's estimate starts from that.
  c.yearEstimate = cents(c.eps + rng.between(-0.6, 0.9));
  c.nextYearEstimate = cents(c.yearEstimate + rng.between(-0.4, 0.8));
  return c;
}

bool writeCompanyData(const fs::path& file, int count, uint64_t seed, std::string& message) {
  std::error_code ec;
  // An earlier file has to go first, since anything but Created from Init counts as a failure
  // below.
  fs::remove(file, ec);
  StockDataStore store;
  if (store.Init(file) != StockDataInit::Created) {
    message = "Cannot create " + file.string();
    return false;
  }
  // One transaction takes in all the companies. The function returns false at the first one that
  // cannot be stored, and the caller then gets the message.
  const bool stored = store.inTransaction([&] {
    for (int i = 0; i < count; ++i) {
      const SampleCompany c = sampleCompany(i, seed);
      if (!store.SetStockData(sampleSymbol(i), c.summary, 0, 0, c.industry, c.exchange, c.name, c.eps, c.yearEstimate,
                              c.nextYearEstimate))
        return false;
    }
    return true;
  });
  if (!stored) message = "Cannot write " + file.string();
  return stored;
}

}  // namespace

std::string sampleSymbol(int i) {
  if (i >= 0 && i < static_cast<int>(kNamed.size())) return kNamed[static_cast<size_t>(i)].symbol;
  // Beyond the named ones: "X" and letters (no named symbol starts with "X").
  int k = std::max(0, i - static_cast<int>(kNamed.size()));
  std::string s = "X";
  // Three letters cover 26 * 26 * 26 = 17576 stocks, and later ones get four, counted from 0
  // again. Stock 30 is XAAA, 31 is XAAB, 56 is XABA and 17606 is XAAAA.
  int letters = k < 26 * 26 * 26 ? 3 : 4;
  if (letters == 4) k -= 26 * 26 * 26;
  std::string tail(static_cast<size_t>(letters), 'A');
  // Writes k in base 26 from the last letter to the first, with A as zero.
  for (int pos = letters - 1; pos >= 0; --pos) {
    tail[static_cast<size_t>(pos)] = static_cast<char>('A' + k % 26);
    k /= 26;
  }
  return s + tail;
}

bool generateSampleLibrary(const fs::path& root, const SampleLibraryOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  // A count of 0 is accepted and gives the index without any stocks.
  if (options.stockCount < 0 || options.days < 1) return fail("Nothing to generate: bad count or days");
  // Written as a negated range so that NaN is refused too, as every comparison with it is false.
  if (!(options.volumeScale > 0 && options.volumeScale <= kMaxVolumeScale))
    return fail("The volume scale must be above 0 and at most " + std::to_string(kMaxVolumeScale));
  const fs::path dataDir = root / "data";
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return fail("Cannot create " + dataDir.string() + ": " + ec.message());

  const std::vector<Date> dates = tradingDays(options.days);
  Rng indexRng{mix(options.seed, 0x1D3C)};
  std::vector<double> indexReturns;
  // Has to run before the workers start: it fills indexReturns, which they only read.
  std::vector<Bar> indexBars = generateIndex(options.days, options.volumeScale, indexReturns, indexRng);
  std::string message;
  if (!writeFileAtomic(dataDir / "^ixic.txt", barsText(indexBars, dates, 2), &message)) return fail(message);

  const int count = options.stockCount;
  // Each worker writes only the entry of its own stock, so no lock is needed; the entries are read
  // after the threads have been joined.
  std::vector<Style> styles(static_cast<size_t>(count));
  std::atomic<int> nextStock{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  // Each stock draws from its own generator, so the files do not depend on the thread count.
  auto worker = [&] {
    // The shared counter gives each stock to one worker. After a failure the others finish the
    // stock in hand and take no more.
    for (int i = nextStock++; i < count && !failed; i = nextStock++) {
      Rng rng{mix(options.seed, static_cast<uint64_t>(i) + 1)};
      Profile profile = profileFor(i, options, rng);
      styles[static_cast<size_t>(i)] = profile.style;
      std::vector<Bar> bars = generateBars(profile, profile.days, indexReturns, options.volumeScale, rng);
      std::string text = barsText(bars, dates, profile.decimals);
      std::string writeError;
      if (!writeFileAtomic(dataDir / (sampleSymbol(i) + ".txt"), text, &writeError)) {
        std::lock_guard<std::mutex> lock(errorMutex);
        // Several workers may fail at once; the exchange lets only the first one set the message.
        if (!failed.exchange(true)) message = writeError;
      }
    }
  };
  // hardware_concurrency may return 0 when the number is not known, which becomes 1 here.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: three stocks on eight cores make two extra
  // threads.
  for (int t = 1; t < std::min(threads, count); ++t) pool.emplace_back(worker);
  worker();
  // Must come before failed, message and styles are used below, as the workers may still be
  // changing them until then.
  for (std::thread& t : pool) t.join();
  if (failed) return fail(message);

  if (options.withWatchLists) {
    std::vector<std::string> all, growth, ranging;
    for (int i = 0; i < count; ++i) {
      std::string symbol = sampleSymbol(i);
      Style style = styles[static_cast<size_t>(i)];
      // The showcase stock counts as growth; declining, cyclic and volatile stocks appear only in
      // all.inc.
      if (style == Style::Growth || style == Style::Showcase) growth.push_back(symbol);
      if (style == Style::Ranging) ranging.push_back(symbol);
      // Moved last, after the copies for the other lists have been made.
      all.push_back(std::move(symbol));
    }
    const fs::path lists = root / "watchlists";
    fs::create_directories(lists, ec);
    for (auto& [name, symbols] :
         {std::pair{"all.inc", &all}, std::pair{"growth.inc", &growth}, std::pair{"ranging.inc", &ranging}}) {
      if (!writeFileAtomic(lists / name, listText(*symbols), &message)) return fail(message);
    }
    // The company data lies in the watch-list folder and is therefore written only together with
    // the lists.
    if (options.withCompanyData && !writeCompanyData(lists / kStockDataFileName, count, options.seed, message))
      return fail(message);
  }
  if (options.withSettings) {
    // The settings hold full paths, so they do not depend on the folder the program is started
    // from.
    fs::path absolute = fs::absolute(root, ec).lexically_normal();
    if (ec) return fail("Cannot resolve " + root.string() + ": " + ec.message());
    // A root given as "lib/" keeps its slash up to here; it is cut off so that the paths do not
    // read "lib//data".
    std::string base = absolute.string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string ini = "[Paths]\r\nStock File Path=" + base + "/data\r\nInc File Path=" + base + "/watchlists\r\n";
    if (!writeFileAtomic(root / "zorvanes.ini", ini, &message)) return fail(message);
  }
  return true;
}

}  // namespace zv
