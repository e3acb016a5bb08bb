// Helpers shared by the tests: scratch folders and small files.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// A fresh folder under the system temp folder, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& file, std::string_view content);
std::string readFile(const std::filesystem::path& file);
// The members a chart answer's meta names an instrument with, as the service sends them.
inline constexpr std::string_view kChartMetaNames =
    R"("longName":"Qazar Tools Inc.","shortName":"Qazar Tools","fullExchangeName":"NasdaqGS",)"
    R"("exchangeName":"NMS","instrumentType":"EQUITY","currency":"USD")";
// A chart service's answer for symbol: days daily bars from 1 January 2024 on (14:30 UTC, New
// York's offset), its meta holding names (JSON members, none when empty) beside the symbol.
std::string chartAnswer(const std::string& symbol, int days, std::string_view names = kChartMetaNames);
// Width and height from a PNG header (big-endian at offsets 16 and 20); false when it is none.
bool pngSize(const std::string& bytes, int& width, int& height);

}  // namespace zv::test

namespace zv::test {

// A word for /bin/sh: the text in single quotes.
std::string shellQuote(const std::string& text);

struct CliRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the built zorvanes-cli with --settings settingsFile (none when empty) and args (shell words: quote paths
// with shellQuote); stderr goes through a file in scratchDir.
CliRun runCli(const std::filesystem::path& settingsFile, const std::string& args,
              const std::filesystem::path& scratchDir);
// Runs every command line at once (each from a thread of its own, with a scratch folder of its
// own under scratchDir) and waits for all; the runs in the order of the command lines.
std::vector<CliRun> runCliAtOnce(const std::filesystem::path& settingsFile, const std::vector<std::string>& args,
                                 const std::filesystem::path& scratchDir);

}  // namespace zv::test

namespace zv::test {

// Sets (or, with nullptr, clears) an environment variable for one scope.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvScope() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace zv::test
