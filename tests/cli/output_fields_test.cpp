// Every field the machine-readable outputs write is in the table of fields of the README and of
// the manual page: run every command with --format json and csv and every CSV file option over
// the sample library, gather the names, and look each up.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "common/csv.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

using nlohmann::json;

const std::filesystem::path kSource = ZORVANES_SOURCE_DIR;

// The `name` of each "| `name` | ... |" row of the README's section "### Fields".
std::set<std::string> readmeFields() {
  const std::string text = readFile(kSource / "README.md");
  std::set<std::string> names;
  const size_t from = text.find("\n### Fields\n");
  if (from == std::string::npos) return names;
  for (size_t at = text.find("\n| `", from); at != std::string::npos && text.compare(at + 1, 3, "| `") == 0;
       at = text.find('\n', at + 1)) {
    const size_t start = at + 4;
    names.insert(text.substr(start, text.find('`', start) - start));
  }
  return names;
}

// The name of each ".TP" / ".B name" of the manual page's section FIELDS.
std::set<std::string> manualFields() {
  const std::string text = readFile(kSource / "packaging" / "zorvanes-cli.1.in");
  std::set<std::string> names;
  const size_t from = text.find("\n.SH FIELDS\n");
  const size_t to = text.find("\n.SH ", from + 1);
  if (from == std::string::npos) return names;
  for (size_t at = text.find("\n.TP\n.B ", from); at < to; at = text.find("\n.TP\n.B ", at + 1)) {
    const size_t start = at + 8;
    names.insert(text.substr(start, text.find('\n', start) - start));
  }
  return names;
}

void addKeys(const json& value, std::set<std::string>& names) {
  if (value.is_array()) {
    for (const json& item : value) addKeys(item, names);
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      names.insert(key);
      addKeys(item, names);
    }
  }
}

class OutputFields : public SampleLibraryTest {
 protected:
  std::string file(const char* name) const { return shellQuote((dir / name).string()); }
  // The JSON fields and CSV header of a command run both ways.
  void gather(const std::string& args, bool table = true) {
    const CliRun j = cli(args + " --format json");
    ASSERT_EQ(j.exitCode, 0) << args << ": " << j.err;
    addKeys(json::parse(j.out), written[args]);
    if (!table) return;
    const CliRun c = cli(args + " --format csv");
    ASSERT_EQ(c.exitCode, 0) << args << ": " << c.err;
    for (const std::string& name : csvFields(c.out)) written[args].insert(name);
  }
  void gatherFile(const std::string& what, const std::filesystem::path& csv) {
    for (const std::string& name : csvFields(readFile(csv))) written[what].insert(name);
  }
  std::map<std::string, std::set<std::string>> written;  // the fields by the output that wrote them
};

TEST_F(OutputFields, EveryFieldWrittenIsInTheTablesOfFields) {
  const std::string symbol = [&] {
    const std::string list = cli("list all").out;
    return list.substr(0, list.find('\n'));
  }();
  ASSERT_EQ(cli("bool add all union growth both").exitCode, 0);
  gather("info " + symbol, false);
  gather("show " + symbol, false);
  gather("boxes " + symbol);
  gather("scan 52week --list all");
  gather("company " + symbol, false);
  gather("bool list");
  gather("lists");
  gather("list all");
  gather("screen --in-box --price-min 1 --avgvol-min 1 --near-high 50");
  gather("live --list all");
  gather("batch --list all --stoploss 0.5,1,0.5 --rsdays 10,20,10");
  const std::string sweep = "batch --list all --stoploss 0.5,1,0.5 --trades-csv " + file("t.csv") + " --grid-csv " +
                            file("g.csv") + " --stats " + file("s.csv");
  ASSERT_EQ(cli(sweep).exitCode, 0);
  gatherFile("batch --trades-csv", dir / "t.csv");
  gatherFile("batch --grid-csv", dir / "g.csv");
  gatherFile("batch --stats", dir / "s.csv");
  ASSERT_EQ(cli("live --list all --stoploss 1,2,1 --trades-csv " + file("l.csv")).exitCode, 0);
  gatherFile("live --trades-csv", dir / "l.csv");
  ASSERT_EQ(cli("signals --run --date 2026-12-18 --list all").exitCode, 0);
  gather("signals --date 2026-12-18");
  gatherFile("signals-DATE.csv", dir / "watchlists" / "signals-2026-12-18.csv");

  const std::set<std::string> readme = readmeFields(), manual = manualFields();
  ASSERT_GT(readme.size(), 50u);
  EXPECT_EQ(readme, manual) << "the README and the manual page list other fields";
  size_t checked = 0;
  for (const auto& [output, names] : written) {
    EXPECT_FALSE(names.empty()) << output;
    for (const std::string& name : names) {
      EXPECT_TRUE(readme.count(name)) << output << " writes " << name << ", which the README does not name";
      EXPECT_TRUE(manual.count(name)) << output << " writes " << name << ", which the manual page does not name";
      ++checked;
    }
  }
  EXPECT_GT(checked, 100u);
}

}  // namespace
}  // namespace zv::test
