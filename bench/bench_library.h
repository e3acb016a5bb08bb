// The generated library the benchmarks read: built once per size under the build folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/relative_strength.h"
#include "settings/config.h"

namespace zv::bench {

struct BenchLibrary {
  std::filesystem::path root;  // <root>/data, <root>/watchlists
  std::filesystem::path dataDir;
  std::vector<std::string> symbols;  // in list order
  std::filesystem::path listFile;    // <root>/watchlists/all.inc
};

// Generates (once; reused while its marker file exists) a library of count stocks of 1001 days.
const BenchLibrary& benchLibrary(int count = 5000);

// The bytes of every price file of lib read by `cat` itself through a pipe: the floor of any walk.
size_t catPriceFiles(const BenchLibrary& lib);

// The 5,000-stock library with the settings every engine benchmark runs it at (five-year view,
// relative strength shown and checked over 10 days) and its index read.
struct BenchSetup {
  BenchSetup();
  const BenchLibrary& lib = benchLibrary(5000);
  Config config = defaultConfig();
  IndexSeries index;
};

// That setup with nothing drawn (the setting enableGraphUpdate off), as the list benchmarks run; made once.
BenchSetup& quietBenchSetup();

}  // namespace zv::bench
