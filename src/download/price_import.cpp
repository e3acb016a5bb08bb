#include "download/price_import.h"

#include "download/price_download.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "analysis/price_series.h"
#include "common/date.h"
#include "common/symbol.h"
#include "platform/file_system.h"

namespace zv {

namespace {

enum Column { kDate, kOpen, kHigh, kLow, kClose, kVolume, kAdjClose, kColumns };
constexpr const char* kColumnNames[kColumns] = {"Date", "Open", "High", "Low", "Close", "Volume", "Adj Close"};

std::string_view trimField(std::string_view f) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.front() == '"')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '"' || f.back() == '\r')) f.remove_suffix(1);
  return f;
}

// "Adj. Close", "adj_close", "Adjusted Close" -> "adjclose" / "adjustedclose".
std::string headerKey(std::string_view name) {
  std::string key;
  for (char c : trimField(name)) {
    if (c == ' ' || c == '_' || c == '.' || c == '-') continue;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return key;
}

int columnOf(std::string_view name) {
  const std::string key = headerKey(name);
  if (key == "adjustedclose") return kAdjClose;
  for (int c = 0; c < kColumns; ++c)
    if (key == headerKey(kColumnNames[c])) return c;
  return -1;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  while (true) {
    const size_t comma = line.find(',', from);
    fields.push_back(
        trimField(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
    if (comma == std::string_view::npos) return fields;
    from = comma + 1;
  }
}

std::optional<double> number(std::string_view f) {
  double v = 0;
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void appendShortest(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  out.append(buf, r.ptr);
}

struct Day {
  Date date;
  double open, high, low, close, adjClose;
  int64_t volume;
};

// One data row in the columns found; nothing when a field is "null" or does not convert.
std::optional<Day> readRow(std::string_view line, const int (&at)[kColumns]) {
  const auto fields = splitFields(line);
  auto field = [&](int c) -> std::optional<std::string_view> {
    if (at[c] < 0 || static_cast<size_t>(at[c]) >= fields.size()) return std::nullopt;
    return fields[static_cast<size_t>(at[c])];
  };
  Day day{};
  const auto date = field(kDate);
  const auto parsed = date ? parseDate(*date) : std::nullopt;
  if (!parsed) return std::nullopt;
  day.date = *parsed;
  double* prices[] = {&day.open, &day.high, &day.low, &day.close};
  for (int c = kOpen; c <= kClose; ++c) {
    const auto f = field(c);
    const auto v = f ? number(*f) : std::nullopt;
    if (!v || !isStorablePrice(*v)) return std::nullopt;
    *prices[c - kOpen] = *v;
  }
  const auto vf = field(kVolume);
  const auto volume = vf ? number(*vf) : std::nullopt;
  if (!volume || *volume < 0 || std::round(*volume) > static_cast<double>(kMaxVolume)) return std::nullopt;
  day.volume = static_cast<int64_t>(std::round(*volume));
  day.adjClose = day.close;
  if (at[kAdjClose] >= 0) {
    const auto af = field(kAdjClose);
    const auto adj = af ? number(*af) : std::nullopt;
    if (!adj) return std::nullopt;
    day.adjClose = *adj;
  }
  return day;
}

}  // namespace

ConvertedPrices convertPriceCsv(std::string_view csv) {
  ConvertedPrices out;
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  size_t from = 0;
  auto nextLine = [&](std::string_view& line) {
    if (from >= csv.size()) return false;
    const size_t lf = csv.find('\n', from);
    line = csv.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    from = lf == std::string_view::npos ? csv.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  std::string_view line;
  bool header = false;
  while (!header && nextLine(line)) header = !trimField(line).empty();
  if (!header) {
    out.error = "the file is empty";
    return out;
  }
  int at[kColumns];
  std::fill(std::begin(at), std::end(at), -1);
  const auto names = splitFields(line);
  for (size_t i = 0; i < names.size(); ++i)
    if (const int c = columnOf(names[i]); c >= 0 && at[c] < 0) at[c] = static_cast<int>(i);
  for (int c = kDate; c <= kVolume; ++c) {
    if (at[c] < 0) {
      out.error = std::string("the header has no ") + kColumnNames[c] + " column";
      return out;
    }
  }
  std::vector<Day> days;
  while (nextLine(line)) {
    if (trimField(line).empty()) continue;
    if (auto day = readRow(line, at))
      days.push_back(*day);
    else
      ++out.rowsLeftOut;
  }
  // Newest first, whatever order the file had; a date given twice keeps its first row.
  std::stable_sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.date > b.date; });
  days.erase(std::unique(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.date == b.date; }),
             days.end());
  if (days.empty()) {
    out.error = "no line reads as a day of prices";
    return out;
  }
  out.text.reserve(48 + days.size() * 64);
  out.text = "Date,Open,High,Low,Close,Volume,Adj Close\r\n";
  for (const Day& d : days) {
    const YearMonthDay ymd = ymdFromDate(d.date);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    out.text += date;
    for (double p : {d.open, d.high, d.low, d.close}) {
      out.text += ',';
      appendShortest(out.text, p);
    }
    out.text += ',' + std::to_string(d.volume) + ',';
    appendShortest(out.text, d.adjClose);
    out.text += "\r\n";
  }
  out.days = static_cast<int>(days.size());
  out.ok = true;
  return out;
}

ImportResult importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                             std::string_view symbol) {
  ImportResult result;
  result.symbol = symbol.empty() ? file.stem().string() : std::string(symbol);
  const std::string name = file.filename().string();
  if (!isSafeSymbol(result.symbol)) {
    result.error = name + ": " + unsafeSymbolMessage(result.symbol);
    return result;
  }
  std::string text;
  if (!readWholeFile(file, text)) {
    result.error = name + ": the file cannot be read";
    return result;
  }
  const ConvertedPrices converted = convertPriceCsv(text);
  if (!converted.ok) {
    result.error = name + ": " + converted.error;
    return result;
  }
  result.target = *stockFilePathFor(stockFolder, result.symbol);
  // Written beside the library file under a name the library does not list, read back, and
  // only then renamed over it.
  const std::filesystem::path staged = stockFolder / ("." + result.symbol + ".import");
  std::string error;
  if (!writeFileAtomic(staged, converted.text, &error)) {
    result.error = name + ": " + (error.empty() ? "the new price file could not be written" : error);
    return result;
  }
  PriceSeries check;
  const bool readBack = parseStockFile(check, staged.string()) && check.rowCount == std::min(converted.days, kMaxDays);
  std::error_code ec;
  if (readBack) std::filesystem::rename(staged, result.target, ec);
  if (!readBack || ec) {
    std::filesystem::remove(staged, ec);
    result.error =
        name + ": the new price file did not read back; " + result.target.filename().string() + " is unchanged";
    return result;
  }
  result.days = converted.days;
  result.ok = true;
  return result;
}

std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& folder) {
  std::vector<std::string> names = listFolder(folder, ".csv");
  for (std::string& n : listFolder(folder, ".txt")) names.push_back(std::move(n));
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
  std::vector<std::filesystem::path> files;
  files.reserve(names.size());
  for (const std::string& n : names) files.push_back(folder / n);
  return files;
}

}  // namespace zv
