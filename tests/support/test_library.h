// A small library in a temporary folder (price files, watch lists, a settings file naming them) for tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/relative_strength.h"
#include "settings/config.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv::test {

inline constexpr std::string_view kPriceHeader = "Date,Open,High,Low,Close,Volume\r\n";

// Price files go to data/, watch lists to lists/, the settings to s.ini; each test adds what it needs.
class TestLibrary {
 public:
  // data/<symbol>.txt: the header line, then dayLines as given.
  void writePrices(const std::string& symbol, std::string_view dayLines) const {
    writeFile(dir / "data" / (symbol + ".txt"), std::string(kPriceHeader) + std::string(dayLines));
  }
  // lists/<name>.inc holding text as given.
  void writeList(const std::string& name, std::string_view text) const {
    writeFile(dir / "lists" / (name + ".inc"), text);
  }
  // s.ini naming the price folder and (unless withLists is false) the list folder, then extra lines.
  void writeSettings(std::string_view extra = "", bool withLists = true) const {
    std::string text = "[Paths]\nStock File Path=" + (dir / "data").string() + "\n";
    if (withLists) text += "Inc File Path=" + (dir / "lists").string() + "\n";
    writeFile(dir / "s.ini", text + std::string(extra));
  }

  TempDir dir;
};

// The library with the settings the core reads it with: the default configuration pointing at
// data/ and lists/ (no relative strength, no drawing) and an index that is not read yet.
struct EngineLibrary : TestLibrary {
  EngineLibrary() {
    config.stockFilePath = (dir / "data").string();
    config.incFilePath = (dir / "lists").string();
    config.showRS = false;
    config.enableGraphUpdate = false;
  }
  Config config = defaultConfig();
  IndexSeries index;
};

// A generated library of count sample stocks (their price files and the index, no lists or
// settings file) with the core's settings over it, the index read, and the stocks' symbols.
struct SampleEngineLibrary : EngineLibrary {
  explicit SampleEngineLibrary(int count) {
    SampleLibraryOptions options;
    options.stockCount = count;
    options.withSettings = false;
    options.withWatchLists = false;
    std::string error;
    ok = generateSampleLibrary(dir.path(), options, &error) &&
         readIndexFile(index, (dir / "data" / kIndexFileName).string());
    EXPECT_TRUE(ok) << error;
    for (int i = 0; i < count; ++i) symbols.push_back(sampleSymbol(i));
  }
  std::vector<std::string> symbols;
  bool ok = false;
};

// A test fixture on a library, running the command line on its s.ini.
class LibraryTest : public ::testing::Test, public TestLibrary {
 protected:
  // zorvanes-cli with s.ini, its scratch files in the library folder.
  CliRun cli(const std::string& args) const { return runCli(dir / "s.ini", args, dir.path()); }
};

// A test fixture on a generated library of 20 sample stocks with its own settings file and
// watch lists (no company data), running the command line on it.
class SampleLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SampleLibraryOptions opt;
    opt.stockCount = 20;
    opt.withCompanyData = false;
    std::string error;
    ASSERT_TRUE(generateSampleLibrary(dir.path(), opt, &error)) << error;
  }
  CliRun cli(const std::string& args) const { return runCli(dir / "zorvanes.ini", args, dir.path()); }

  TempDir dir;
};

}  // namespace zv::test
