// The import of a long price export (300,000 rows of a typical CSV with Adj Close) into an empty
// library folder, against reading and writing the same bytes in the same run. Besides the time
// each row reports:
//   import/copy - how many times the cost of that bare read and atomic write an import takes
//   peak_x_file - the most heap the import had in use at once beyond what was in use before it,
//                 as a multiple of the file's size (every operator new of the process is counted)
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "download/price_import.h"
#include "platform/file_system.h"

namespace {

std::atomic<size_t> heapLive{0}, heapPeak{0};

[[gnu::noinline]] void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  const size_t live = heapLive += malloc_usable_size(p);
  for (size_t peak = heapPeak.load(); live > peak && !heapPeak.compare_exchange_weak(peak, live);) {
  }
  return p;
}

[[gnu::noinline]] void uncounted(void* p) {
  if (!p) return;
  heapLive -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// Every allocation of the process counted, so the heap an import needs is measured as it runs.
void* operator new(size_t n) { return counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new[](size_t n) { return counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new(size_t n, std::align_val_t a) {
  return counted(
      std::aligned_alloc(static_cast<size_t>(a), (n + static_cast<size_t>(a) - 1) & ~(static_cast<size_t>(a) - 1)));
}
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { uncounted(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 300000;

// Plain decimals of a price walk, oldest first, the form spreadsheets and data sites export.
const std::filesystem::path& exportFile() {
  static const std::filesystem::path file = [] {
    const char* base = std::getenv("ZORVANES_BENCH_DIR");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "bench-data") / "import";
    std::filesystem::create_directories(dir);
    const auto path = dir / "LONG.csv";
    if (zv::fileExists(path)) return path;
    std::string text = "Date,Open,High,Low,Close,Adj Close,Volume\n";
    uint64_t seed = 12345;
    double price = 100;
    for (int i = 0; i < kRows; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      const double move = static_cast<double>(seed >> 40) / static_cast<double>(1ull << 24) * 0.018 - 0.009;
      const zv::Date d{-200000 + i};
      char line[160];
      const double close = price * (1 + move);
      std::snprintf(line, sizeof line, "%s,%.2f,%.2f,%.2f,%.2f,%.4f,%llu\n", zv::isoDate(d).c_str(), price,
                    price * 1.01, price * 0.99, close, close * 0.98,
                    static_cast<unsigned long long>(100000 + (seed >> 36) % 90000000));
      text += line;
      price = std::max(1.0, close);
    }
    zv::writeFileAtomic(path, text);
    return path;
  }();
  return file;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void BM_ImportLongExport(benchmark::State& state) {
  const auto& file = exportFile();
  const auto folder = file.parent_path() / "library";
  std::filesystem::create_directories(folder);
  zv::ImportOptions options;
  options.replace = true;
  const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
  double importTime = 0, copyTime = 0;
  size_t peakAdded = 0;
  std::string bytes;
  for (auto _ : state) {
    // The floor: the file's bytes read and written whole.
    auto start = Clock::now();
    zv::readWholeFile(file, bytes);
    zv::writeFileAtomic(folder / "COPY.txt", bytes);
    copyTime += seconds(start);
    std::string().swap(bytes);

    heapPeak = heapLive.load();
    const size_t before = heapPeak;
    start = Clock::now();
    const auto results = zv::importPriceFile(file, folder, options);
    importTime += seconds(start);
    peakAdded = std::max(peakAdded, heapPeak.load() - before);
    if (results.size() != 1 || !results[0].ok) state.SkipWithError("the import failed");
  }
  state.counters["import/copy"] = importTime / copyTime;
  state.counters["peak_x_file"] = static_cast<double>(peakAdded) / fileBytes;
  state.counters["MB"] = fileBytes / 1e6;
}
BENCHMARK(BM_ImportLongExport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
