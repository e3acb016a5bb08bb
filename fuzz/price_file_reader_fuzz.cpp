// The price-file reader on arbitrary files: read in pieces of any size it gives the series the
// whole text gives (lines longer than a piece aside), and a file that is no regular file (a FIFO,
// a folder, a device) is refused without waiting, whatever it holds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/price_file.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

namespace fs = std::filesystem;

fs::path scratchPath() { return fs::temp_directory_path() / ("zorvanes-reader-fuzz-" + std::to_string(::getpid())); }

// This process's folder, removed when it ends.
const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = scratchPath();
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratchPath(), ec);
    });
    return d;
  }();
  return dir;
}

size_t longestLine(std::string_view text) {
  size_t longest = 0;
  while (!text.empty()) {
    const size_t nl = std::min(text.find('\n'), text.size());
    longest = std::max(longest, nl);
    text.remove_prefix(std::min(nl + 1, text.size()));
  }
  return longest;
}

bool sameDays(const zv::PriceSeries& a, const zv::PriceSeries& b) {
  return a.rowCount == b.rowCount && a.dates == b.dates && a.opens == b.opens && a.highs == b.highs &&
         a.lows == b.lows && a.closes == b.closes && a.volumes == b.volumes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned kind = data[0] % 8;      // mostly regular files
  const size_t piece = 1 + data[1] % 97;  // pieces of 1..97 bytes
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const fs::path file = scratch() / "STOCK.txt";
  std::error_code ec;
  fs::remove_all(file, ec);
  switch (kind) {
    case 0:
      check(::mkfifo(file.c_str(), 0600) == 0);
      break;
    case 1:
      fs::create_directories(file);
      break;
    case 2:
      fs::create_symlink("/dev/zero", file);
      break;
    default: {
      FILE* f = std::fopen(file.c_str(), "wb");
      check(f != nullptr);
      check(std::fwrite(text.data(), 1, text.size(), f) == text.size());
      std::fclose(f);
    }
  }

  static zv::PriceSeries fromFile, fromText;
  static std::string buffer;
  const bool okFile = zv::price_file_detail::parseStockFileInPieces(fromFile, file.string(), buffer, piece);
  check(buffer.size() <= 97);  // never more than one piece, whatever the file's size
  check(static_cast<size_t>(fromFile.rowCount) == fromFile.dates.size() && fromFile.rowCount <= zv::kMaxDays);
  if (kind < 3) {
    check(!okFile && fromFile.rowCount == 0);
    check(fromFile.problem == (kind == 1 ? zv::PriceFileProblem::Folder : zv::PriceFileProblem::NotRegularFile));
    return 0;
  }
  const bool okText = zv::parseStockText(fromText, text);
  if (longestLine(text) < piece) {
    check(okFile == okText);
    check(sameDays(fromFile, fromText));
    check(fromFile.skippedLines == fromText.skippedLines);
    check(fromFile.problem == fromText.problem);
  }
  return 0;
}
