/*
 * Gives tests scratch folders, small files, made-up chart answers and runs of the command-line
 * program. runCli quotes the paths, starts the program through a shell, reads stdout from the pipe
 * and stderr back from a file; runCliAtOnce calls it from several threads. The scratch folder must
 * exist before runCli and last until it returns.
 */
#include "support/test_support.h"

#include <sys/wait.h>

#include <cstdio>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zv::test {

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("zorvanes-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    // create_directories returns false for a folder that already exists, so true means this object
    // made it and may delete it later.
    if (std::filesystem::create_directories(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, std::string_view content) {
  std::filesystem::create_directories(file.parent_path());
  // Binary mode keeps CR LF and every other byte as given.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string chartAnswer(const std::string& symbol, int days, std::string_view names) {
  std::string ts, prices, volumes;
  for (int i = 0; i < days; ++i) {
    const std::string sep = i ? "," : "";
    // Day i = 2 gets 1704292200, price 22.5 and volume 300.
    ts += sep + std::to_string(1704119400 + i * 86400);
    prices += sep + std::to_string(20 + i) + ".5";
    volumes += sep + std::to_string(100 * (i + 1));
  }
  const std::string meta =
      R"({"symbol":")" + symbol + "\"," + std::string(names) + (names.empty() ? "" : ",") + R"("gmtoffset":-18000})";
  return R"({"chart":{"result":[{"meta":)" + meta + R"(,"timestamp":[)" + ts + R"(],"indicators":{"quote":[{"open":[)" +
         prices + R"(],"high":[)" + prices + R"(],"low":[)" + prices + R"(],"close":[)" + prices + R"(],"volume":[)" +
         volumes + R"(]}],"adjclose":[{"adjclose":[)" + prices + "]}]}}],\"error\":null}}";
}

bool pngSize(const std::string& bytes, int& width, int& height) {
  // 24 bytes are needed because the height fills offsets 20 to 23.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t at) {
    // Without the unsigned casts a byte above 127 could be sign-extended and spoil the higher
    // bits; 00 00 02 80 gives 640.
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  width = be(16);
  height = be(20);
  return true;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string shellQuote(const std::string& text) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CliRun runCli(const std::filesystem::path& settingsFile, const std::string& args,
              const std::filesystem::path& scratchDir) {
  const auto errFile = scratchDir / "stderr.txt";
  const std::string settings = settingsFile.empty() ? "" : " --settings " + shellQuote(settingsFile.string());
  const std::string cmd = shellQuote(std::string(ZORVANES_BINARY_DIR) + "/zorvanes-cli") + settings + " " + args +
                          " 2>" + shellQuote(errFile.string());
  CliRun r{};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return CliRun{-1, "", "cannot start zorvanes-cli"};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  // WEXITSTATUS means something only after a normal exit; any other end gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(errFile);
  return r;
}

std::vector<CliRun> runCliAtOnce(const std::filesystem::path& settingsFile, const std::vector<std::string>& args,
                                 const std::filesystem::path& scratchDir) {
  // Sized before the threads start, so each writes its own element without a lock or a
  // reallocation.
  std::vector<CliRun> runs(args.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < args.size(); ++i) {
    // runCli always uses the name stderr.txt, so runs sharing a folder would overwrite each
    // other's errors.
    const auto scratch = scratchDir / ("run" + std::to_string(i));
    std::filesystem::create_directories(scratch);
    // i and scratch are copied because they change or end with each pass; the rest is referenced
    // and outlives the joins.
    threads.emplace_back([&, i, scratch] { runs[i] = runCli(settingsFile, args[i], scratch); });
  }
  for (auto& t : threads) t.join();
  return runs;
}

}  // namespace zv::test
