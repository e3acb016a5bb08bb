// --format json and csv over the sample library: the data of the text forms, English field
// names, ISO dates, numbers as numbers; the text form stays the default, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/csv.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

using nlohmann::json;

// Runs commands in their text, JSON and CSV forms and checks that the forms carry the same data.
// The fixture's helpers run a command, record a failure if it exits with an error, and return the
// parsed result. Most expected values are not written down but taken from the text output of the
// same command, run separately, so the text serves as the reference. Some tests first add a record
// or run the signals, and the commands after that read what was stored.
class OutputForms : public SampleLibraryTest {
 protected:
  std::string firstSymbol() {
    CliRun r = cli("list all");
    return r.out.substr(0, r.out.find('\n'));
  }
  // A bad exit code or unparsable output is recorded as a failure with the arguments, and the test
  // goes on; output that isn't JSON comes back as a null value.
  json jsonOf(const std::string& args) {
    CliRun r = cli(args + " --format json");
    EXPECT_EQ(r.exitCode, 0) << args << ": " << r.err;
    try {
      return json::parse(r.out);
    } catch (const std::exception& e) {
      ADD_FAILURE() << args << ": not JSON: " << e.what() << "\n" << r.out;
      return json();
    }
  }
  // Row 0 is the header, so a table of n entries gives n + 1 rows. Records that consist of a
  // single empty field, such as a blank line, are dropped.
  std::vector<std::vector<std::string>> csvOf(const std::string& args) {
    CliRun r = cli(args + " --format csv");
    EXPECT_EQ(r.exitCode, 0) << args << ": " << r.err;
    std::vector<std::vector<std::string>> rows;
    for (auto& record : parseCsv(r.out).records)
      if (record.fields.size() > 1 || !record.fields[0].empty()) rows.push_back(record.fields);
    return rows;
  }
};

// The search resumes one character after each hit, so matches that share a character are all
// counted: "\tBuy\tBuy\t" holds "\tBuy\t" twice.
int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Checks the shape only: ten characters with hyphens at positions 4 and 7. Null or a number
// becomes an empty string and gives false instead of throwing.
bool isIsoDate(const json& v) {
  const std::string s = v.is_string() ? v.get<std::string>() : "";
  return s.size() == 10 && s[4] == '-' && s[7] == '-';
}

TEST_F(OutputForms, TextStaysTheDefault) {
  const std::string symbol = firstSymbol();
  // The plain names are wrapped in std::string because the elements of a braced list in a
  // range-for must all have one type, and the concatenations are already strings.
  for (const std::string& args :
       {"info " + symbol, "show " + symbol, "boxes " + symbol, std::string("lists"), std::string("list all"),
        std::string("scan buy --list all"), std::string("bool list"), "company " + symbol})
    EXPECT_EQ(cli(args + " --format text").out, cli(args).out) << args;
  EXPECT_EQ(cli("info " + symbol + " --format csv").exitCode, 2);  // not a table
}

TEST_F(OutputForms, StockCommandsGiveTheirFiguresAsData) {
  const std::string symbol = firstSymbol();
  const json info = jsonOf("info " + symbol);
  EXPECT_EQ(info["symbol"], symbol);
  EXPECT_TRUE(info["days"].is_number_integer());
  EXPECT_TRUE(isIsoDate(info["latest_date"])) << info;
  EXPECT_TRUE(info["highest_high"].is_number());

  const json show = jsonOf("show " + symbol);
  EXPECT_EQ(show["date"], info["latest_date"]);
  const std::string text = cli("show " + symbol).out;  // "Last Day - date: open,high,low,close,volume, ..."
  // dump() writes the number as JSON does, so the text must print the open with the same digits,
  // directly after the colon.
  EXPECT_NE(text.find(": " + show["open"].dump()), std::string::npos) << text << show;
  EXPECT_TRUE(show["volume"].is_number_integer());

  const json boxes = jsonOf("boxes " + symbol);
  ASSERT_TRUE(boxes.is_array());
  const auto rows = csvOf("boxes " + symbol);
  // One CSV row per JSON element, plus the header.
  ASSERT_EQ(rows.size(), boxes.size() + 1);
  const std::string boxText = cli("boxes " + symbol).out;
  size_t textLines = 0;
  for (char c : boxText) textLines += c == '\n';
  EXPECT_EQ(boxes.size(), textLines);  // every box and Zorvane, and the "last" line
  for (const json& b : boxes) {
    EXPECT_TRUE(b["kind"] == "box" || b["kind"] == "zorvane" || b["kind"] == "last") << b;
    // The dates and day numbers are checked for boxes only; the other kinds are not held to these
    // fields.
    if (b["kind"] == "box") {
      EXPECT_TRUE(isIsoDate(b["top_date"]) && b["top_day"].is_number_integer() && b["top"].is_number()) << b;
    }
  }
  // The last line of the text, "last" TAB top,bottom, is the last row.
  const json& last = boxes.back();
  ASSERT_EQ(last["kind"], "last");
  // The newline in front ties "last" to the start of a line, so at least one line must come before
  // it.
  EXPECT_NE(boxText.find("\nlast\t" + last["top"].dump() + "," + last["bottom"].dump() + "\n"), std::string::npos)
      << boxText << last;

  // What is stored; what is not is null, never the panel's "N/A" or "Not yet downloaded".
  const json company = jsonOf("company " + symbol);
  const std::string companyText = cli("company " + symbol).out;
  // The name may be null when nothing is stored for the symbol; then there is nothing to compare.
  if (company["name"].is_string()) {
    // The text is read from its eleventh character, after the label, so changing the label's width
    // breaks this check.
    EXPECT_EQ(company["name"], companyText.substr(10, company["name"].get<std::string>().size()));
  }
  // An unknown symbol is not an error: jsonOf expects exit code 0, and the object still has its
  // fields, all null in those tested.
  const json unknown = jsonOf("company NOSUCH");
  for (const char* field : {"name", "exchange", "industry", "eps_rank", "rs_rank", "business_summary"})
    EXPECT_TRUE(unknown[field].is_null()) << field << unknown;
  EXPECT_NE(cli("company NOSUCH").out.find("Not yet downloaded"), std::string::npos);
}

TEST_F(OutputForms, ListsScansAndRecordsAsTables) {
  const json lists = jsonOf("lists");
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists[0]["name"], cli("lists").out.substr(0, cli("lists").out.find('\n')));
  const auto symbols = csvOf("list all");
  EXPECT_EQ(symbols[0], std::vector<std::string>{"symbol"});
  EXPECT_EQ(symbols[1][0], firstSymbol());

  const json hits = jsonOf("scan buy --list all");
  const std::string text = cli("scan buy --list all").out;
  // Rebuilds the text form from the JSON, one symbol per line, so both the symbols and their order
  // must match.
  std::string fromJson;
  for (const json& h : hits) fromJson += h["symbol"].get<std::string>() + "\n";
  EXPECT_EQ(fromJson, text);
  ASSERT_FALSE(hits.empty());  // the sample library must signal

  ASSERT_EQ(cli("bool add all.inc union growth.inc both.inc").exitCode, 0);
  const json records = jsonOf("bool list");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["number"], 1);
  EXPECT_EQ(records[0]["operation"], "union");
  EXPECT_EQ(records[0]["damaged"], false);
}

TEST_F(OutputForms, BatchAndLiveGiveOneRowPerStepOrSignal) {
  // Each range is first, last, step: stop losses 0.5 and 1 with 10 and 20 days make 2 x 2 = 4
  // steps, and 5 CSV rows with the header.
  const std::string sweep = "--list all --stoploss 0.5,1,0.5 --rsdays 10,20,10";
  const json steps = jsonOf("batch " + sweep);
  ASSERT_EQ(steps.size(), 4u);
  const std::string report = cli("batch " + sweep).out;
  int best = 0;
  for (const json& s : steps) {
    // The report's totals, to the cent, and the statistics beside them.
    const double total = s["total"].get<double>();
    // Losses carry their own sign, so they are added. The tolerance leaves a little over a cent
    // for rounding.
    EXPECT_NEAR(total, s["total_gains"].get<double>() + s["total_losses"].get<double>(), 0.011);
    // The allowance grows with the tranches bought: nine of them allow 0.011 * 10 = 0.11.
    EXPECT_NEAR(s["net_profit"].get<double>(), total, 0.011 * (s["tranches_bought"].get<int>() + 1));
    EXPECT_TRUE(isIsoDate(s["first_date"])) << s;
    // Each flag adds 0 or 1, so exactly one step may be the best, and only if the report names a
    // maximum profit.
    best += s["best"].get<bool>();
  }
  EXPECT_EQ(best, report.find("Maximum profit") != std::string::npos ? 1 : 0);
  // Each step's result rows, as the report has them, in list order.
  const size_t listed = static_cast<size_t>(countOf(cli("list all").out, "\n"));
  for (const json& s : steps) {
    ASSERT_EQ(s["rows"].size(), listed) << s;
    for (const json& row : s["rows"]) {
      ASSERT_TRUE(row["read"].get<bool>()) << row;
      const std::string catalyst = row["catalyst"].get<std::string>();
      // A Zorvane row has an extra tab before its trades: with 12 trades it reads symbol, tab,
      // Zorvane, two tabs, 12, tab. The closing tab keeps 1 from matching the start of 12.
      const std::string line = row["symbol"].get<std::string>() + "\t" + catalyst +
                               (catalyst == "Zorvane" ? "\t\t" : "\t") +
                               std::to_string(row["total_trades"].get<int>()) + "\t";
      EXPECT_NE(report.find("\n" + line), std::string::npos) << line;
    }
  }
  const auto rows = csvOf("batch " + sweep);
  ASSERT_EQ(rows.size(), 5u);
  // The column is looked up by name; if it is missing, the index equals the row's size and the
  // next check stops the test before it is used.
  const size_t total = std::find(rows[0].begin(), rows[0].end(), "total") - rows[0].begin();
  ASSERT_LT(total, rows[0].size());
  // Totals are written with two decimals: "12.50" has 5 characters and its point at 2, which
  // leaves 3.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][total].size() - rows[i][total].find('.'), 3u);

  // A live run: every stock's line of the text, Buy with its levels or Skip.
  const json lines = jsonOf("live --list all");
  const std::string live = cli("live --list all").out;
  ASSERT_FALSE(lines.empty());
  size_t buys = 0;
  for (const json& b : lines) {
    const std::string symbol = b["symbol"].get<std::string>();
    if (b["action"] == "Buy") {
      ++buys;
      EXPECT_TRUE(isIsoDate(b["signal_date"]) && b["stop_buy"].is_number() && b["stop_loss_level"].is_number()) << b;
      EXPECT_NE(live.find("\n" + symbol + "\tBuy\t"), std::string::npos) << symbol;
    } else {
      EXPECT_EQ(b["action"], "Skip") << b;
      // A skipped stock's line ends right after the word, without levels.
      EXPECT_NE(live.find("\n" + symbol + "\tSkip\n"), std::string::npos) << symbol;
    }
  }
  // Skipped stocks get a row too, so the rows add up to the whole list, not just to the signals.
  EXPECT_EQ(lines.size(), static_cast<size_t>(countOf(cli("list all").out, "\n")));
  EXPECT_EQ(buys, static_cast<size_t>(countOf(live, "\tBuy\t")));
}

TEST_F(OutputForms, TodaysSignalsAreKeptInTheListFolderAndPrintedBack) {
  CliRun run = cli("signals --run --date 2026-12-18 --list all --list growth");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string live = cli("live --list all").out;
  const auto rows = parseCsv(readFile(dir / "watchlists" / "signals-2026-12-18.csv")).records;
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"list", "symbol", "signal_date", "stop_buy", "stop_loss_level"}));
  size_t inAll = 0;
  // The file holds the signals of both lists, so only the rows of all.inc can be set against the
  // live run over all.
  for (const auto& row : rows)
    if (row.fields[0] == "all.inc") {
      ++inAll;
      EXPECT_NE(live.find(row.fields[1] + "\tBuy\t"), std::string::npos) << row.fields[1];
    }
  size_t buys = 0;
  for (size_t at = live.find("\tBuy\t"); at != std::string::npos; at = live.find("\tBuy\t", at + 1)) ++buys;
  EXPECT_EQ(inAll, buys);
  // The first line of the run's output is the count for the list named first.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), std::to_string(buys) + " buy signals in all.inc");
  // The watch list holds each symbol once: every growth stock is in all too.
  CliRun list = cli("list signals");
  EXPECT_EQ(static_cast<size_t>(std::count(list.out.begin(), list.out.end(), '\n')), buys);
  // Printed back from the file, as the run printed them.
  EXPECT_EQ(cli("signals --date 2026-12-18").out, run.out);
  // Less the header, each CSV row is one entry, so a symbol that signals in two lists counts twice
  // here, unlike in the watch list.
  EXPECT_EQ(jsonOf("signals --date 2026-12-18").size(), rows.size() - 1);

  EXPECT_EQ(cli("signals --date 2026-12-17").exitCode, 1);  // no file of that day
  // A date that can't be read is a usage error, code 2, while a valid day without a file gives 1.
  EXPECT_EQ(cli("signals --date soon").exitCode, 2);
  CliRun missing = cli("signals --run --date 2026-12-18 --list nosuchlist");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nosuchlist.inc"), std::string::npos) << missing.err;
  // A stock without a price file: the others are scanned and kept, and the run says so.
  writeFile(dir / "watchlists" / "partial.inc", firstSymbol() + "\r\nNOPE\r\n");
  // The new date matters: the runs above used another day, so the file looked for below can only
  // come from this one. It must exist even though the exit code is 1.
  CliRun partial = cli("signals --run --date 2026-12-19 --list partial");
  EXPECT_EQ(partial.exitCode, 1);
  EXPECT_NE(partial.err.find("could not read 1 of 2 stocks of \"partial.inc\": NOPE"), std::string::npos)
      << partial.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "watchlists" / "signals-2026-12-19.csv"));
}

}  // namespace
}  // namespace zv::test
