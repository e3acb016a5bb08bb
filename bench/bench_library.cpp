/*
 * Builds the generated stock library the benchmarks read, or finds it again on disk, and hands it
 * out by reference. benchLibrary fills in the paths and symbols on a first call and generates
 * files only when the marker is absent. catPriceFiles pipes those price files through cat, and
 * BenchSetup adds settings and the index series.
 */
#include "bench/bench_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "platform/file_system.h"
#include "tools/sample_library.h"
#include "watchlists/watch_list.h"

namespace zv::bench {

const BenchLibrary& benchLibrary(int count) {
  // Map nodes never move, so a reference returned for one count stays valid when another count is
  // added.
  static std::map<int, BenchLibrary> cache;
  auto it = cache.find(count);
  if (it != cache.end()) return it->second;

  BenchLibrary lib;
  const char* base = std::getenv("ZORVANES_BENCH_DIR");
  lib.root = std::filesystem::path(base ? base : "bench-data") / ("lib" + std::to_string(count));
  lib.dataDir = lib.root / "data";
  lib.listFile = lib.root / "watchlists" / "all.inc";
  for (int i = 0; i < count; ++i) lib.symbols.push_back(sampleSymbol(i));

  // Written last, after the data and the list file, so a run cut short leaves no marker and the
  // next one generates again. Changed options take effect only once the marker is gone.
  auto marker = lib.root / ".complete";
  if (!fileExists(marker)) {
    SampleLibraryOptions options;
    options.stockCount = count;
    options.days = 1001;
    options.varyLengths = false;
    options.withWatchLists = false;
    options.withSettings = false;
    std::string error;
    if (!generateSampleLibrary(lib.root, options, &error)) throw std::runtime_error(error);
    std::filesystem::create_directories(lib.listFile.parent_path());  // the library has no list folder of its own
    if (!writeWatchListFile(lib.listFile, watchListText(lib.symbols, false), &error)) throw std::runtime_error(error);
    writeFileAtomic(marker, "ok\n");
  }
  return cache.emplace(count, std::move(lib)).first->second;
}

size_t catPriceFiles(const BenchLibrary& lib) {
  const std::string command = "cd '" + lib.dataDir.string() + "' && cat -- *.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start cat");
  static char chunk[1 << 16];
  size_t bytes = 0;
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) bytes += n;
  ::pclose(pipe);
  return bytes;
}

BenchSetup::BenchSetup() {
  // The member initializers have run by now, so the library's files exist before the index is
  // read.
  config.stockFilePath = lib.dataDir.string();
  config.currentView = 5;
  config.showRS = true;
  config.rsCheckEnabled = true;
  config.rsDayCurr = 10;
  if (!readIndexFile(index, (lib.dataDir / kIndexFileName).string()))
    throw std::runtime_error("no index file in the bench library");
}

BenchSetup& quietBenchSetup() {
  static BenchSetup s = [] {
    BenchSetup quiet;
    quiet.config.enableGraphUpdate = false;
    return quiet;
  }();
  return s;
}

}  // namespace zv::bench
