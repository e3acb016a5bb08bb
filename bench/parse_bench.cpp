// Reading price files: parseStockFile over the 5,000-stock library against merely reading the
// same files' bytes in the same run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/price_file.h"
#include "bench/bench_library.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> libraryFiles() {
  const auto& lib = zv::bench::benchLibrary(5000);
  std::vector<std::string> paths;
  for (const std::string& symbol : lib.symbols) paths.push_back((lib.dataDir / (symbol + ".txt")).string());
  return paths;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Each file is read twice in a row: its bytes only, then parseStockFile, each timed. MB/s is
// parseStockFile's; "parse/read" is how many times the cost of the bare read a parse takes.
void BM_ParseStockFile(benchmark::State& state) {
  const std::vector<std::string> paths = libraryFiles();
  zv::PriceSeries series;
  std::string buffer;
  double readSeconds = 0, parseSeconds = 0;
  int64_t bytes = 0, rows = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      auto start = Clock::now();
      zv::readWholeFile(path, buffer);
      benchmark::DoNotOptimize(buffer.data());
      readSeconds += seconds(start);
      start = Clock::now();
      zv::parseStockFile(series, path, buffer);
      parseSeconds += seconds(start);
      bytes += static_cast<int64_t>(buffer.size());
      rows += series.rowCount;
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["MB/s"] = static_cast<double>(bytes) / parseSeconds / 1e6;
  state.counters["read MB/s"] = static_cast<double>(bytes) / readSeconds / 1e6;
  state.counters["parse/read"] = parseSeconds / readSeconds;
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseStockFile)->Unit(benchmark::kMillisecond)->MinTime(3);

// The baseline of the same text: every field through std::from_chars, the rest alike.
bool fromCharsReader(zv::PriceSeries& s, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', text.size()));
  if (!nl) return false;
  p = nl + 1;
  int rows = 0;
  if (s.rowCount != zv::kMaxDays) s.resize(zv::kMaxDays);  // once: the reference keeps every slot
  while (p < end && rows < zv::kMaxDays) {
    const char* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* lineEnd = e ? e : end;
    const char* next = e ? e + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    const char* c = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(lineEnd - p)));
    auto date = c ? zv::parseDate(std::string_view(p, static_cast<size_t>(c - p))) : std::nullopt;
    bool ok = date.has_value();
    double* fields[] = {&s.opens[rows], &s.highs[rows], &s.lows[rows], &s.closes[rows]};
    for (double* f : fields) {
      if (!ok) break;
      auto r = std::from_chars(c + 1, lineEnd, *f);
      ok = r.ec == std::errc() && (r.ptr == lineEnd || *r.ptr == ',');
      c = r.ptr;
    }
    if (ok) {
      auto r = std::from_chars(c + 1, lineEnd, s.volumes[rows]);
      ok = r.ec == std::errc() && (r.ptr == lineEnd || *r.ptr == ',');
    }
    if (ok) s.dates[rows++] = *date;
    p = next;
  }
  return rows > 0;
}

// The text alone, already in memory: what the reader costs beyond the file system, against
// the same rows read field by field with std::from_chars, alternating text by text.
void BM_ParseStockText(benchmark::State& state) {
  const std::vector<std::string> paths = libraryFiles();
  std::vector<std::string> texts(200);
  for (size_t i = 0; i < texts.size(); ++i) zv::readWholeFile(paths[i], texts[i]);
  zv::PriceSeries series, reference;
  double ownSeconds = 0, referenceSeconds = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto start = Clock::now();
      zv::parseStockText(series, text);
      benchmark::DoNotOptimize(series.rowCount);
      ownSeconds += seconds(start);
      start = Clock::now();
      fromCharsReader(reference, text);
      benchmark::DoNotOptimize(reference.rowCount);
      referenceSeconds += seconds(start);
      bytes += static_cast<int64_t>(text.size());
    }
  }
  state.counters["MB/s"] = static_cast<double>(bytes) / ownSeconds / 1e6;
  state.counters["from_chars MB/s"] = static_cast<double>(bytes) / referenceSeconds / 1e6;
  state.counters["speed-up"] = referenceSeconds / ownSeconds;
}
BENCHMARK(BM_ParseStockText)->Unit(benchmark::kMillisecond);

}  // namespace

// A settings file near the store's bound (about 44,000 keys in 1 MB): reading a value and saving
// one, against reading the file's bytes in the same run. Both should grow with the file, not
// with its keys squared.
void BM_SettingsFileNearTheBound(benchmark::State& state) {
  const char* base = std::getenv("ZORVANES_BENCH_DIR");
  const std::filesystem::path file = std::filesystem::path(base ? base : "bench-data") / "settings-near-bound.ini";
  std::filesystem::create_directories(file.parent_path());
  std::string text = "[Big]\r\n";
  for (int i = 0; text.size() < zv::kMaxSettingsFileBytes - 64; ++i)
    text += "Key " + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  double readSeconds = 0, storeSeconds = 0;
  std::string buffer;
  int round = 0;
  for (auto _ : state) {
    zv::writeFileAtomic(file, text);
    auto start = Clock::now();
    zv::readWholeFile(file, buffer);
    readSeconds += seconds(start);
    start = Clock::now();
    zv::IniSettingsStore store(file);
    benchmark::DoNotOptimize(store.value("Big", "Key 1", ""));
    store.setValue("Big", "Key 2", "round " + std::to_string(++round));
    store.flush();
    storeSeconds += seconds(start);
  }
  state.counters["store/read"] = storeSeconds / readSeconds;
  state.counters["store_ms"] = benchmark::Counter(storeSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsFileNearTheBound)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
