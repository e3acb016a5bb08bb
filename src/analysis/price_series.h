// The price series of one stock and its price file: header line, then one day per line,
// newest first, "Date,Open,High,Low,Close,Volume[,...]".
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date.h"

namespace zv {

inline constexpr int kMaxDays = 1001;
// The largest volume a day may hold: every whole number below 2^53 is exact in a double, so
// the scales, averages and texts carry each volume exactly (and no two volumes' texts give one
// double), and sums of the 139 days of the average stay far inside 64 bits.
inline constexpr int64_t kMaxVolume = (int64_t{1} << 53) - 1;

// Why the last read of a price file gave no series.
enum class PriceFileProblem {
  None,
  Missing,         // no such file: the data was not downloaded yet
  Folder,          // the name is a folder
  NotRegularFile,  // a FIFO, device or socket
  NoPermission,
  ReadError,   // the system failed the read (the error number is kept)
  Empty,       // not even a header line
  HeaderOnly,  // a header line and no day lines
  Binary,      // bytes that are not text
  NoDayLine,   // lines, none of which is a day line
};

// Day index: day 0 is the latest day, day rowCount - 1 the oldest. Each day array holds exactly
// the rowCount days read (its capacity is kept between reads, so a warm series allocates nothing).
struct PriceSeries {
  std::vector<Date> dates;
  std::vector<double> opens;
  std::vector<double> highs;
  std::vector<double> lows;
  std::vector<double> closes;
  std::vector<int64_t> volumes;
  int rowCount = 0;  // the size of every day array; change it with resize
  std::string stockSymbol;
  std::string loadedFilePath;
  double highestHigh = 0;
  double lowestLow = 0;
  int64_t highestVolume = 0;
  Date latestDate{};
  Date oldestDate{};
  double averageVolume = 0;
  int skippedLines = 0;  // day lines of the last read that were not taken (bad fields or values)
  PriceFileProblem problem = PriceFileProblem::None;
  int systemError = 0;  // the error number behind NoPermission and ReadError
  // New for every read and every resize, unique in the process: values derived from the days
  // (the relative strength) remember it and are computed again only when it changed.
  uint64_t readStamp = 0;

  // Sizes every day array to days (new days are zero) and sets rowCount; a new readStamp.
  void resize(int days);
  // A new readStamp, for code that changes days by hand after a read.
  void markChanged();
};

// A number never handed out before in this process (never 0), for readStamp.
uint64_t nextReadStamp();

// Reads the price file into series. True when the file is a regular file holding at least one
// day line. A day line counts when its date converts, its four prices are positive finite numbers
// and its volume a whole number from 0 to kMaxVolume; other lines are skipped (and counted). The newest 1001 days
// are kept, newest first, whichever order the file's dates run in; a file newest first is read
// only as far as those days need. buffer is reused between reads and stays bounded whatever the
// file's size. On failure rowCount is 0, problem says why, and only the symbol and path change
// besides.
bool parseStockFile(PriceSeries& series, const std::string& path, std::string& buffer);
bool parseStockFile(PriceSeries& series, const std::string& path);

namespace price_file_detail {
// parseStockFile reading the file in pieces of at most pieceBytes (a line longer than a piece is
// skipped); the fuzz target takes small pieces to reach every piece boundary.
bool parseStockFileInPieces(PriceSeries& series, const std::string& path, std::string& buffer, size_t pieceBytes);
}  // namespace price_file_detail

// Parses the content of a price file (header line first) into series. Sets the derived values.
// False (rowCount 0, problem set) when no day line was found.
bool parseStockText(PriceSeries& series, std::string_view text);

// Why the last read failed, for the user: "Data Not Downloaded Yet" for a missing file, else what
// is wrong with the file, naming it.
std::string priceFileProblemText(const PriceSeries& series);

// The price file of symbol in folder: <symbol>.txt, or when there is none the file of that name
// in other letter case ("aapl" finds AAPL.txt), or <symbol>.txt again when neither exists.
// Nothing when the symbol may not name a file.
std::optional<std::filesystem::path> findPriceFile(const std::filesystem::path& folder, std::string_view symbol);

// Called, when set, after each read of a price file that skipped lines (from any thread; the
// function must be safe to call so). Set it before any read starts.
using SkippedLinesReport = void (*)(const std::string& path, int skippedLines);
void setSkippedLinesReport(SkippedLinesReport report);

// The file name without extension: everything from the last "." is cut, then only the text
// after the last "\" or "/" remains.
std::string stockNameFromPath(std::string_view path);

// Largest of values[0..count-1]; dayIndex gets the smallest index holding it (0 when none beats
// element 0). count < 1 gives 0 and dayIndex 0.
double highestValue(const double* values, int count, int& dayIndex);
double highestValue(const int64_t* values, int count, int& dayIndex);
double lowestValue(const double* values, int count);
double lowestValue(const int64_t* values, int count);

// Sum of the volumes of the oldest 139 days (fewer when fewer are loaded), divided by 138.
void computeAverageVolume(PriceSeries& series);

}  // namespace zv
