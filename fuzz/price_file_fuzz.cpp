// The price-file reader on arbitrary bytes: it must never crash, never read past the input,
// and leave a consistent series; reading the same bytes twice gives the same series, and so does
// reading what the writer makes of it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "common/number_parse.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkConsistent(const zv::PriceSeries& s, bool ok) {
  check(s.rowCount >= 0 && s.rowCount <= zv::kMaxDays);
  check(ok == (s.rowCount > 0));
  const auto n = static_cast<size_t>(s.rowCount);
  check(s.dates.size() == n && s.opens.size() == n && s.highs.size() == n && s.lows.size() == n &&
        s.closes.size() == n && s.volumes.size() == n);
  if (!ok) return;
  check(s.latestDate == s.dates[0]);
  check(s.oldestDate == s.dates[s.rowCount - 1]);
  int64_t oldest = 0;
  for (int i = 0; i < s.rowCount; ++i) {
    check(std::isfinite(s.opens[i]) && std::isfinite(s.highs[i]) && std::isfinite(s.lows[i]) &&
          std::isfinite(s.closes[i]));
    check(s.opens[i] > 0 && s.highs[i] > 0 && s.lows[i] > 0 && s.closes[i] > 0 && s.volumes[i] >= 0 &&
          s.volumes[i] <= zv::kMaxVolume);
    check(s.highestHigh >= s.highs[i]);
    check(s.lowestLow <= s.lows[i]);
    check(s.highestVolume >= s.volumes[i]);
    if (i >= s.rowCount - 139) oldest += s.volumes[i];
  }
  check(sameBits(s.averageVolume, static_cast<double>(oldest) / 138.0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that reading one byte past the input is caught.
  std::vector<char> bytes(data, data + size);
  const std::string_view text(bytes.data(), bytes.size());

  static zv::PriceSeries first, second;
  const bool ok1 = zv::parseStockText(first, text);
  checkConsistent(first, ok1);
  const bool ok2 = zv::parseStockText(first, text);
  check(ok1 == ok2);
  checkConsistent(first, ok2);
  // A series that held something else before reads the same.
  second.resize(0);
  const bool ok3 = zv::parseStockText(second, text);
  check(ok3 == ok1 && second.rowCount == first.rowCount);
  for (int i = 0; i < first.rowCount; ++i) {
    check(first.dates[i] == second.dates[i] && first.volumes[i] == second.volumes[i]);
    check(sameBits(first.opens[i], second.opens[i]) && sameBits(first.closes[i], second.closes[i]));
    check(sameBits(first.highs[i], second.highs[i]) && sameBits(first.lows[i], second.lows[i]));
  }

  // Whatever was read, written by the writer and read again, is the same days to the bit (when
  // its dates run newest first: a file of another order is read turned round).
  if (ok1 && std::is_sorted(first.dates.rbegin(), first.dates.rend())) {
    std::vector<zv::PriceLine> lines;
    for (int i = 0; i < first.rowCount; ++i)
      lines.push_back(
          {{first.dates[i], first.opens[i], first.highs[i], first.lows[i], first.closes[i], first.volumes[i]},
           std::nullopt});
    const std::string written = zv::priceFileText(lines, {zv::PriceDigits::Exact, zv::CsvLineEnd::CrLf});
    check(zv::parseStockText(second, written) && second.rowCount == first.rowCount && second.skippedLines == 0);
    for (int i = 0; i < first.rowCount; ++i) {
      check(first.dates[i] == second.dates[i] && first.volumes[i] == second.volumes[i]);
      check(sameBits(first.opens[i], second.opens[i]) && sameBits(first.closes[i], second.closes[i]));
      check(sameBits(first.highs[i], second.highs[i]) && sameBits(first.lows[i], second.lows[i]));
    }
  }

  // The relative strength of whatever was read stays within its arrays.
  static zv::IndexSeries index;
  static zv::RSSeries rs;
  index.indexAvailable = true;
  zv::computeRelativeStrength(rs, first, index);

  // Every field-sized prefix of the input as a number: the same value as the whole-text parse.
  const size_t n = std::min<size_t>(size, 40);
  double whole = 0, field = 0;
  const bool okWhole = zv::parseDecimal(std::string_view(bytes.data(), n), whole);
  const char* end = zv::parseDecimalField(bytes.data(), bytes.data() + n, bytes.data() + bytes.size(), '\x01', field);
  if (n == 0 || std::memchr(bytes.data(), '\x01', n) == nullptr) {
    check(okWhole == (end != nullptr && end == bytes.data() + n));
    if (okWhole) check(sameBits(whole, field));
    // And both are what from_chars makes of it (which takes no leading "+").
    const char* p = bytes.data();
    const char* last = p + n;
    if (p != last && *p == '+' && !(n > 1 && (p[1] == '-' || p[1] == '+'))) ++p;
    double reference = 0;
    auto [ptr, ec] = std::from_chars(p, last, reference);
    const bool okReference = ec == std::errc() && ptr == last && std::isfinite(reference);
    check(okReference == okWhole);
    if (okWhole) check(sameBits(whole, reference));

    // The same for whole numbers, the volumes: the 64-bit range exactly, as from_chars reads it.
    int64_t wholeInt = 0, fieldInt = 0, referenceInt = 0;
    const bool okInt = zv::parseInt64(std::string_view(bytes.data(), n), wholeInt);
    const char* intEnd =
        zv::parseInt64Field(bytes.data(), bytes.data() + n, bytes.data() + bytes.size(), '\x01', fieldInt);
    check(okInt == (intEnd != nullptr && intEnd == bytes.data() + n));
    auto [intPtr, intEc] = std::from_chars(p, last, referenceInt);
    check(okInt == (intEc == std::errc() && intPtr == last));
    if (okInt) check(wholeInt == fieldInt && wholeInt == referenceInt);
  }
  return 0;
}
