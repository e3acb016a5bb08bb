// zorvanes-genlib ROOT [--count N] [--seed S] [--volume-scale X]: writes a generated price
// library under ROOT. Without --count, the bundled sample (named stocks of varied lengths, watch
// lists, settings); with it, N stocks of full length, as the benchmarks use. --volume-scale
// multiplies every volume (1000 puts most of them above 2^31).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/sample_library.h"

namespace {

template <typename T>
bool number(std::string_view text, T& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

int usage() {
  std::fprintf(stderr, "usage: zorvanes-genlib ROOT [--count N] [--seed S] [--volume-scale X]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zv::SampleLibraryOptions options;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      if (!number(argv[++i], options.stockCount) || options.stockCount < 1) return usage();
      options.varyLengths = false;
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!number(argv[++i], options.seed)) return usage();
    } else if (arg == "--volume-scale" && i + 1 < argc) {
      if (!number(argv[++i], options.volumeScale)) return usage();  // generateSampleLibrary checks its range
    } else if (!arg.empty() && arg[0] != '-' && root.empty()) {
      root = arg;
    } else {
      return usage();
    }
  }
  if (root.empty()) return usage();
  std::string error;
  if (!zv::generateSampleLibrary(root, options, &error)) {
    std::fprintf(stderr, "zorvanes-genlib: %s\n", error.c_str());
    return 1;
  }
  std::printf("Wrote %d price files and the index to %s/data\n", options.stockCount, root.c_str());
  return 0;
}
