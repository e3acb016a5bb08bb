// EPSStore: the cache of quote lines "eps.dat" in the stock-file folder, keyed by symbol
// (without regard to letter case), in insertion order.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

struct CompanyServices;
struct Config;

inline constexpr const char* kEPSFileName = "eps.dat";
inline constexpr const char* kNoEPSInTheAnswer = "no EPS in the answer";
// stockFilePath + "/eps.dat".
std::filesystem::path epsDataPath(const Config& config);

class EPSStore {
 public:
  // Writes the entries set or downloaded since the last read or write over the file as it is
  // now: under the file's lock it reads the file again, replaces or appends those entries, writes
  // it (each line + CR LF, atomically) and takes the result as its cache, so entries other runs
  // wrote meanwhile stay. False with error set on failure (the file as it was), or when no path
  // was read; a file that exists but cannot be read whole (unreadableReason) is never written
  // over.
  bool WriteEPSData(std::string* error = nullptr);
  // Sets the path and loads the cache from it. A missing file leaves the cache empty (false); a
  // file that cannot be read (no permission, too large, ...) too, with unreadableReason set; a
  // key met again stops the reading at that line, the lines before it kept (and the file is not
  // rewritten: the lines after it would be lost).
  bool ReadEPSData(const std::filesystem::path& FileName);
  // Loads from text as ReadEPSData does from a file (the path is left alone).
  void readEPSText(std::string_view text);
  // Why the file of the last ReadEPSData was not read whole; empty when it was, or was missing.
  const std::string& unreadableReason() const { return unreadable_; }

  // Caches symbol + "," + value (invariant form) under symbol, replacing an entry.
  void SetEPS(std::string_view symbol, double value);
  // True when an entry is cached under key.
  bool CheckExists(std::string_view key) const;
  // The second field of the cached line as a number; 0 when not cached or not a number.
  double GetEPS(std::string_view symbol) const;
  // Fetches the quote line for the codes "see7e8" and caches it under symbol. Only a quote line
  // of that symbol with numbers (or "N/A") where numbers go is taken; otherwise false, the cache
  // as it was, and failure (when given) says why: "HTTP status 404", "answer too large", ...
  // An answer without an EPS ("N/A") for a symbol already cached keeps the cached line and fails
  // with kNoEPSInTheAnswer.
  bool downloadEPS(const CompanyServices& services, std::string_view symbol, std::string* failure = nullptr);

  const std::vector<std::string>& lines() const { return lines_; }
  const std::filesystem::path& filePath() const { return path_; }

 private:
  bool add(std::string_view key, std::string line);  // false when the key is cached
  void remove(std::string_view key);

  std::filesystem::path path_;
  std::string unreadable_;
  std::vector<std::string> lines_;  // insertion order
  std::vector<std::string> keys_;   // lower-cased, one per line
  std::unordered_map<std::string, size_t> index_;
  std::vector<std::string> changed_;  // lower-cased keys added since the last read or write
};

}  // namespace zv
