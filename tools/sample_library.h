// Deterministic synthetic price libraries: the bundled sample library and the large
// libraries of the benchmarks.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace zv {

// The largest volumeScale: the largest generated volume, 2 * 10^9 times it, stays a volume the
// price files take.
inline constexpr int kMaxVolumeScale = 1000000;

struct SampleLibraryOptions {
  int stockCount = 30;  // price files besides the index
  int days = 1001;      // longest history; the sample varies lengths below it
  uint64_t seed = 20261218;
  bool varyLengths = true;     // some stocks shorter than the one-year view
  bool withWatchLists = true;  // a few .inc files in <root>/watchlists
  bool withSettings = true;    // <root>/zorvanes.ini pointing at <root>/data and <root>/watchlists
  // <root>/watchlists/stockdata.mdb: invented names, exchanges, industries, EPS and estimates of
  // every stock (with the watch lists only).
  bool withCompanyData = true;
  // Every volume (the index's too) is multiplied by this before it is cut to a whole number:
  // 1000 puts most volumes above 2^31. At 1 the volumes are those of every earlier library.
  double volumeScale = 1;
};

// Writes <root>/data/<SYMBOL>.txt (CR LF, header line, newest first), <root>/data/^ixic.txt over
// the same days, and per the options the watch lists, the company database and the settings file.
// False with a message on failure.
bool generateSampleLibrary(const std::filesystem::path& root, const SampleLibraryOptions& options,
                           std::string* error = nullptr);

// The symbol of stock number i of a generated library (stable names).
std::string sampleSymbol(int i);

}  // namespace zv
