/*
 * Tests the download of a stock's quote line and profile page, from parsing one answer up to a
 * walk over a folder of stock files. The parser tests call the parse functions directly with
 * literal text. Most of the others start a local HTTP server with canned answers, point a
 * CompanyServices at it, and then compare the returned outcome with the row in a scratch database.
 * What a fetch does to the database depends on whether the symbol had a row before, so many tests
 * set one up first or leave it out on purpose. The server also notes the symbols it is asked for,
 * which shows the stocks that a walk skipped.
 */
#include "company/company_download.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "company/company_fixture.h"
#include "platform/http_client.h"
#include "support/sqlite_rows.h"
#include "support/test_http_server.h"

namespace zv {
namespace {

// What one parseQuoteLine call left behind. The numbers start at -1 and the texts empty, so a
// field that was not assigned can be told from one that was set to 0.
struct Quote {
  std::string exchange, name;
  double eps = -1, yest = -1, nyest = -1;
  std::string failure;
  bool refused = false;
};
// Splits the returned optional into two fields. No value gives refused = true; a value that is an
// empty string, as after an "N/A", gives refused = false with an empty exchange.
Quote parse(const std::string& line) {
  Quote q;
  const auto exchange = parseQuoteLine(line, q.name, q.eps, q.yest, q.nyest, &q.failure);
  q.refused = !exchange;
  q.exchange = exchange.value_or("");
  return q;
}

// The fails and refused columns differ because an "N/A" line sets a failure text and still returns
// a value. For 1,N/A,3 the EPS becomes 1 and the reading ends at the second number, so nyest stays
// at -1 although a 3 follows.
TEST(QuoteLineTest, OnlyAQuoteLineIsReadAndNotAvailableEndsTheReading) {
  const struct {
    const char* line;
    const char* exchange;
    const char* name;
    double eps, yest, nyest;
    bool fails, refused;
  } cases[] = {
      {"\"Qazar Tools\",\"NasdaqNM\",1.25,1.5,1.75\r\n", "NasdaqNM", "Qazar Tools", 1.25, 1.5, 1.75, false, false},
      {"\"Qazar, Inc.\",\"NYSE\",-0.5,0,2\r\n\r\n", "NYSE", "Qazar, Inc.", -0.5, 0, 2, false, false},
      // "N/A" is the service's "no value": what comes before it is kept, the exchange is not.
      {"\"Qazar Tools\",\"NYSE\",N/A,N/A,N/A", "", "Qazar Tools", -1, -1, -1, true, false},
      {"\"Qazar Tools\",\"NYSE\",1,N/A,3", "", "Qazar Tools", 1, -1, -1, true, false},
      // Anything else is refused whole: nothing is assigned.
      {"\"Qazar Tools\",\"NYSE\",1e308,abc,1", "", "", -1, -1, -1, true, true},
      {"\"Qazar Tools\",\"NYSE\",1", "", "", -1, -1, -1, true, true},
      {"\"Qazar Tools\",\"NYSE\",1,2,3,4", "", "", -1, -1, -1, true, true},
      {"<html lang=en>,<head>,1,2,3\n<body>", "", "", -1, -1, -1, true, true},
      {"<html lang=en>,b,1,2,3", "", "", -1, -1, -1, true, true},
      {"\"Qazar\",\"NYSE\",1,2,3\r\nsecond line", "NYSE", "Qazar", 1, 2, 3, false, false},  // line 0
      {"\"Qazar\",\"NYSE\",inf,2,3", "", "", -1, -1, -1, true, true},
      {"just one field", "", "", -1, -1, -1, true, true},
      {"", "", "", -1, -1, -1, true, true},
  };
  for (const auto& c : cases) {
    // Each case parses into a new Quote, so no value of an earlier line can pass for a result of
    // this one.
    Quote q = parse(c.line);
    EXPECT_EQ(q.exchange, c.exchange) << c.line;
    EXPECT_EQ(q.name, c.name) << c.line;
    EXPECT_EQ(q.eps, c.eps) << c.line;
    EXPECT_EQ(q.yest, c.yest) << c.line;
    EXPECT_EQ(q.nyest, c.nyest) << c.line;
    EXPECT_EQ(!q.failure.empty(), c.fails) << c.line;
    EXPECT_EQ(q.refused, c.refused) << c.line;
  }
}

// Builds a page with the markers that parseProfilePage looks for around the two texts. The padding
// goes in front of the first marker and moves both texts that many characters further into the
// page.
std::string profilePage(const std::string& summary, const std::string& industry, size_t padding = 0) {
  return "<html><body>" + std::string(padding, ' ') + "<b>MULTEX ABRIDGED BUSINESS SUMMARY</b><table><tr><td>" +
         summary + "</td></tr></table><a href=x>View Key Statistics</a> <td>Industry: <a href=\"/ind/tools.html\">" +
         industry + "</a></td></body></html>";
}

TEST(ProfilePageTest, SummaryAndIndustryAreCutOut) {
  std::string summary, industry;
  parseProfilePage(profilePage("Qazar makes the world's tools.", "Tools &amp; Hardware"), summary, industry);
  EXPECT_EQ(summary, "Qazar makes the world's tools.");
  EXPECT_EQ(industry, "Tools & Hardware");
  // Far past 32,767 characters the page is still read whole.
  parseProfilePage(profilePage("Late summary", "Late Industry", 70000), summary, industry);
  // The same two strings were passed again, so these checks also show that a second page replaces
  // the first one's texts instead of adding to them.
  EXPECT_EQ(summary, "Late summary");
  EXPECT_EQ(industry, "Late Industry");
}

// Each damaged page spoils one marker with a replacement of the same length, so the rest of the
// page stays where it was. The last case cuts the page at its final closing link tag, which leaves
// the industry without an end while the summary is still complete.
TEST(ProfilePageTest, MissingMarkerLeavesItsOutputEmpty) {
  const std::string page = profilePage("Summary", "Industry");
  const struct {
    std::string page;
    const char* summary;
    const char* industry;
  } cases[] = {
      {"<html>nothing here</html>", "", ""},
      {std::string(page).replace(page.find("MULTEX"), 6, "XXXXXX"), "", "Industry"},
      {std::string(page).replace(page.find("View Key"), 8, "View Any"), "", "Industry"},
      {std::string(page).replace(page.find("Industry:"), 9, "Sector:  "), "Summary", ""},
      {std::string(page).replace(page.find("tools.html"), 10, "tools.htm_"), "Summary", ""},
      {page.substr(0, page.rfind("</a>")), "Summary", ""},
  };
  for (const auto& c : cases) {
    // Both outputs start with a text, because a marker that is not found has to clear its output
    // and not leave the caller's earlier value standing.
    std::string summary = "old", industry = "old";
    parseProfilePage(c.page, summary, industry);
    EXPECT_EQ(summary, c.summary) << c.page;
    EXPECT_EQ(industry, c.industry) << c.page;
  }
}

// A quote service and profile pages for a handful of symbols.
class CompanyServer {
 public:
  // Both routes look their answer up at the time of the request, so a test may still add a symbol
  // after the server has started. The lookup is by exact spelling: "naeps" does not find the entry
  // for "NAEPS".
  CompanyServer() : server_(100, std::chrono::seconds(30)) {
    server_.server().Get("/d/quotes.csv", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string s = req.get_param_value("s");
      // Noted before the answer is chosen, so requests that end in status 500 are in the list too.
      symbolsAsked.push_back(s);
      if (s == "FAIL") {
        res.status = 500;
        return;
      }
      if (s == "SLOW") server_.holdAnswer();
      EXPECT_EQ(req.get_param_value("f"), "nxee7e8");
      // A symbol without an entry still gets a well-formed line, with a name and "N/A" for the
      // rest. Its fetch therefore succeeds and stores the name "Unknown".
      res.set_content(quotes.count(s) ? quotes[s] : "\"Unknown\",N/A,N/A,N/A,N/A\r\n", "text/plain");
    });
    server_.server().Get("/q/pr", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string s = req.get_param_value("s");
      // PFAIL fails on this route only. Its quote arrives intact, which gives the tests a fetch
      // that breaks off halfway.
      if (s == "FAIL" || s == "PFAIL") {
        res.status = 500;
        return;
      }
      if (s == "SLOW") server_.holdAnswer();
      res.set_content(pages.count(s) ? pages[s] : "<html>no markers</html>", "text/html");
    });
  }
  std::string start() { return server_.start(); }
  std::map<std::string, std::string> quotes, pages;
  // The symbols of the quote requests in the order they came; requests for profile pages are not
  // noted.
  std::vector<std::string> symbolsAsked;

 private:
  // Declared last so that it is destroyed first: the route handlers use the maps and the list
  // above, which must outlive the server.
  test::TestHttpServer server_;
};

// A running server, a client, a database and the services that join them. The services hold plain
// pointers to the client and to the database's log, so they can be used only while this object
// lives.
struct DownloadFixture {
  CompanyServer server;
  std::unique_ptr<HttpClient> http = makeCurlHttpClient();
  test::CompanyDb db;
  CompanyServices services;
  DownloadFixture() {
    const std::string page = profilePage("A summary", "An Industry");
    server.quotes["QZAR"] = "\"Qazar &amp; Sons\",\"NasdaqNM\",1.5,1.75,2\r\n";
    server.pages["QZAR"] = profilePage("Qazar's summary", "Tools &amp; Hardware");
    server.quotes["NAEPS"] = "\"No Earnings Ltd\",\"NYSE\",N/A,N/A,N/A\r\n";
    server.pages["NAEPS"] = page;
    // The padding makes the page more than 40,000 characters long, which is still under the answer
    // limit of 65,536 bytes set below.
    server.pages["LONG"] = profilePage("A long page", "Long Industry", 40000);
    server.quotes["LONG"] = "\"Long Page Corp\",\"AMEX\",0.5,0.6,0.7\r\n";
    // Copies the line set just above. The order matters, because indexing the map with a symbol
    // that is not there yet would add an empty answer.
    server.quotes["PFAIL"] = server.quotes["LONG"];
    // The first line has five fields with numbers in the last three, just like a quote. Only the
    // check for markup can refuse it.
    server.quotes["HTML"] = "<html lang=en>,<head>,1,2,3\n<body>" + std::string(500, 'x') + "</body></html>";
    server.pages["HTML"] = page;
    // The first number is valid and the second is not, so a parser that assigned values as it went
    // would leave 1e308 behind.
    server.quotes["BADLINE"] = "\"Bad Line Co\",\"NYSE\",1e308,abc,1\r\n";
    server.pages["BADLINE"] = page;
    server.quotes["HUGE"] = "\"" + std::string(200000, 'H') + "\",\"NYSE\",1,2,3\r\n";
    server.pages["HUGE"] = page;
    server.quotes["NOPAGE"] = server.quotes["LONG"];
    server.quotes["BIG"] = "\"" + std::string(1000, 'N') + "\",\"" + std::string(1000, 'E') + "\",1,2,3\r\n";
    server.pages["BIG"] = profilePage(std::string(20000, 'S'), std::string(1000, 'I'));
    services.http = http.get();
    const std::string base = server.start();
    services.quoteServiceAddress = base;
    services.profilePageAddress = base;
    services.timeoutSeconds = 10;
    // 65,536 bytes. The 200,000 letters of HUGE go over it and the answer is refused, while BIG,
    // with a page of about 21,000 characters, passes and is shortened only later.
    services.maxAnswerBytes = 64 * 1024;
    services.log = &db.log;
  }
};

// Every column of a row, for comparing a row before and after.
std::string rowText(const CompanyRecord& r) {
  // NULL and an empty text come out differently, as NULL and '', so a column that changes from one
  // to the other shows up in the comparison.
  auto text = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("NULL"); };
  auto number = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("NULL"); };
  return r.symbol + " " + text(r.name) + " " + text(r.exchange) + " " + text(r.industry) + " " + text(r.description) +
         " " + number(r.eps) + " " + number(r.yearEPSEstimate) + " " + number(r.nextYearEPSEstimate) + " " +
         number(r.epsRank) + " " + number(r.rsRank) + " " + number(r.avgRS) + " " + number(r.prevAvgRS);
}

TEST(CompanyDownloadTest, StoresTheRowWithoutQuotesAndEntities) {
  DownloadFixture f;
  // The row has an RS rank of 50 and an EPS rank of 60 beforehand; without them the zeros checked
  // at the end would prove nothing about a reset.
  f.db.store.SetStockData("QZAR", "", 50, 60, "", "", "", 0, 0, 0);
  const StockFetch fetched = getDataForStock(f.db.store, f.services, "QZAR");
  ASSERT_TRUE(fetched.stored) << fetched.failure;
  const auto r = *f.db.store.record("QZAR");
  EXPECT_EQ(r.name, "Qazar & Sons");
  EXPECT_EQ(r.exchange, "NasdaqNM");
  EXPECT_EQ(r.eps, 1.5);
  EXPECT_EQ(r.yearEPSEstimate, 1.75);
  EXPECT_EQ(r.nextYearEPSEstimate, 2);
  EXPECT_EQ(r.description, "Qazar's summary");
  EXPECT_EQ(r.industry, "Tools & Hardware");
  EXPECT_EQ(r.epsRank, 0);  // every download resets the ranks
  EXPECT_EQ(r.rsRank, 0);

  ASSERT_TRUE(getDataForStock(f.db.store, f.services, "LONG").stored);
  EXPECT_EQ(f.db.store.record("LONG")->description, "A long page");
}

// A fund or an index: "N/A" for its earnings, a profile page without a business summary.
TEST(CompanyDownloadTest, NotAvailableNumbersAndAPageWithoutMarkersStoreTheName) {
  DownloadFixture f;
  // FUND gets a quote but no page entry, so the server sends its page without markers and both
  // page texts end up empty.
  f.server.quotes["FUND"] = "\"Broad Market Index Fund\",\"NasdaqGM\",N/A,N/A,N/A\r\n";
  const struct {
    const char* symbol;
    // The columns are joined by "|". The exchange is empty although the server sent one, because
    // an "N/A" after it drops it, and the missing numbers are stored as 0.0 and not as NULL.
    const char* row;  // Name, Exchange, EPS, the estimates, Industry, Description, the ranks
  } cases[] = {
      {"NAEPS", "No Earnings Ltd||0.0|0.0|0.0|An Industry|A summary|0.0|0.0"},
      {"FUND", "Broad Market Index Fund||0.0|0.0|0.0|||0.0|0.0"},
  };
  for (const auto& c : cases) {
    const StockFetch fetched = getDataForStock(f.db.store, f.services, c.symbol);
    EXPECT_TRUE(fetched.stored) << c.symbol << ": " << fetched.failure;
    EXPECT_EQ(test::sqliteRows(f.db.file, std::string("SELECT Name, Exchange, EPS, YearEPSEstimate, "
                                                      "NextYearEPSEstimate, Industry, Description, EPSRank, RSRank "
                                                      "FROM Stocks WHERE Symbol = '") +
                                              c.symbol + "'"),
              std::vector<std::string>{c.row})
        << c.symbol;
    // A fetch that stored its row leaves a log entry too when numbers were not available.
    EXPECT_TRUE(f.db.log.has(c.symbol));
  }
}

TEST(CompanyDownloadTest, AFailedOrRefusedAnswerChangesNothingStored) {
  DownloadFixture f;
  const struct {
    const char* symbol;
    const char* failure;
  } cases[] = {
      {"FAIL", "quote: HTTP status 500"},
      {"PFAIL", "profile page: HTTP status 500"},
      {"HTML", "quote: not a quote line: markup or control characters in field 1"},
      {"BADLINE", "quote: not a quote line: \"abc\" where a number belongs"},
      {"HUGE", "quote: answer too large"},
  };
  for (const auto& c : cases) {
    // A row without a name (so the Tools command would fetch it) and every other column set.
    f.db.store.SetStockData(c.symbol, "Old summary", 50, 60, "Old Industry", "OldEx", "", 7, 8, 9);
    // Set separately because SetStockData does not touch the averages; without this call two
    // columns of the comparison would be NULL.
    f.db.store.SetRSAvg(c.symbol, 1.5, 1.25);
    // Must be taken before the fetch, as it is the only copy of the old row to compare with.
    const std::string before = rowText(*f.db.store.record(c.symbol));
    const StockFetch fetched = getDataForStock(f.db.store, f.services, c.symbol);
    EXPECT_FALSE(fetched.stored) << c.symbol;
    EXPECT_EQ(fetched.failure, c.failure) << c.symbol;
    // PFAIL is the telling case: its quote was read without error, yet none of it may reach a row
    // that already exists once the page has failed.
    EXPECT_EQ(rowText(*f.db.store.record(c.symbol)), before) << c.symbol;
    EXPECT_TRUE(f.db.log.has(std::string("Company data for ") + c.symbol)) << c.symbol;
  }
}

// The row holds what the answers gave, empty texts and zeros elsewhere; the fetch still failed.
TEST(CompanyDownloadTest, ASymbolWithoutARowGetsOneWhateverItsFetchGave) {
  // None of the symbols has a row here, unlike in the test before. PFAIL now keeps the name,
  // exchange and EPS of its quote, since there is no older data that they could overwrite.
  DownloadFixture f;
  const struct {
    const char* symbol;
    const char* failure;
    const char* row;  // Name, Exchange, EPS, Description, EPSRank, RSRank, AvgRS
  } cases[] = {
      {"FAIL", "quote: HTTP status 500", "||0.0||0.0|0.0|NULL"},
      {"PFAIL", "profile page: HTTP status 500", "Long Page Corp|AMEX|0.5||0.0|0.0|NULL"},
      {"HTML", "quote: not a quote line: markup or control characters in field 1", "||0.0||0.0|0.0|NULL"},
      {"HUGE", "quote: answer too large", "||0.0||0.0|0.0|NULL"},
  };
  for (const auto& c : cases) {
    const StockFetch fetched = getDataForStock(f.db.store, f.services, c.symbol);
    // stored and rowAdded are independent: a failed fetch reports stored = false even though it
    // has just made a row.
    EXPECT_FALSE(fetched.stored) << c.symbol;
    EXPECT_TRUE(fetched.rowAdded) << c.symbol;
    EXPECT_EQ(fetched.failure, c.failure) << c.symbol;
    EXPECT_EQ(test::sqliteRows(f.db.file, std::string("SELECT Name, Exchange, EPS, Description, EPSRank, RSRank, "
                                                      "AvgRS FROM Stocks WHERE Symbol = '") +
                                              c.symbol + "'"),
              std::vector<std::string>{c.row})
        << c.symbol;
    // A second failure leaves the row as it is and makes no other.
    EXPECT_FALSE(getDataForStock(f.db.store, f.services, c.symbol).rowAdded);
    EXPECT_EQ(test::sqliteRows(f.db.file, std::string("SELECT count(*) FROM Stocks WHERE Symbol = '") + c.symbol + "'"),
              std::vector<std::string>{"1"});
  }
}

TEST(CompanyDownloadTest, LongTextsAreCutBeforeTheyAreStored) {
  DownloadFixture f;
  ASSERT_TRUE(getDataForStock(f.db.store, f.services, "BIG").stored);
  const auto r = *f.db.store.record("BIG");
  // The server sent 1,000 letters for the name, the exchange and the industry and 20,000 for the
  // description. The comparisons hold only if each text was cut to exactly its limit.
  EXPECT_EQ(r.name, std::string(kMaxNameLength, 'N'));
  EXPECT_EQ(r.exchange, std::string(kMaxNameLength, 'E'));
  EXPECT_EQ(r.industry, std::string(kMaxIndustryLength, 'I'));
  EXPECT_EQ(r.description, std::string(kMaxDescriptionLength, 'S'));
}

TEST(CompanyDownloadTest, ServerThatNeverAnswersTimesOut) {
  DownloadFixture f;
  f.services.timeoutSeconds = 1;
  // Wraps the real client and keeps the time-out it was asked for, so the test can check the value
  // passed on by the download.
  test::ShortTimeOutClient quick(*f.http);
  f.services.http = &quick;
  const StockFetch fetched = getDataForStock(f.db.store, f.services, "SLOW");
  EXPECT_EQ(quick.asked, std::chrono::seconds(1));
  EXPECT_FALSE(fetched.stored);
  // Only the start of the message is fixed, because the rest is the HTTP client's own wording.
  EXPECT_NE(fetched.failure.find("quote: "), std::string::npos);
  // Even a fetch that timed out leaves a row, with an empty name, so a later walk will ask for the
  // symbol again.
  EXPECT_EQ(f.db.store.record("SLOW")->name, "");
  EXPECT_TRUE(f.db.log.has("the quote request failed"));
}

TEST(CompanyDownloadTest, RefusedConnectionIsLogged) {
  test::CompanyDb db;
  auto http = makeCurlHttpClient();
  CompanyServices services;
  services.http = http.get();
  // Port 1 on the local machine, where nothing is expected to listen, so the connection is refused
  // at once instead of timing out.
  services.quoteServiceAddress = services.profilePageAddress = "http://127.0.0.1:1/";
  services.timeoutSeconds = 5;
  services.log = &db.log;
  EXPECT_FALSE(getDataForStock(db.store, services, "QZAR").stored);
  // The quote is requested before the profile page, so it is the quote request that the log names.
  EXPECT_TRUE(db.log.has("the quote request failed"));
  EXPECT_EQ(db.store.record("QZAR")->name, "");
}

TEST(CompanyDownloadTest, ToolsCommandSkipsStoredNamesAndCountsEachOutcome) {
  DownloadFixture f;
  test::TempDir stocks;
  // Six files but five stocks: the .dat file is not counted. The names mix upper and lower case to
  // test the order of the walk.
  for (const char* file : {"QZAR.txt", "naeps.txt", "^ixic.txt", "Known.txt", "FAIL.txt", "notes.dat"})
    test::writeFile(stocks / file, "Date,Open,High,Low,Close,Volume\r\n");
  f.db.store.SetStockData("Known", "", 0, 0, "", "", "Known Already", 0, 0, 0);
  // The walk asks for a symbol as its file name spells it, so the page needs a lower-case key. No
  // quote is set for that spelling, and naeps gets the "Unknown" line.
  f.server.pages["naeps"] = profilePage("Summary", "Industry");
  std::vector<std::string> captions, outcomes;
  CompanyWalkOptions options;
  options.progress = [&](int, int, const std::string& symbol) { captions.push_back(symbol); };
  // The index counts from 0, hence the + 1. A failed stock is written with its reason in place of
  // an outcome word.
  options.finished = [&](int i, int count, const std::string& symbol, CompanyOutcome outcome, const std::string& why) {
    outcomes.push_back(std::to_string(i + 1) + "/" + std::to_string(count) + " " + symbol + " " +
                       (outcome == CompanyOutcome::Fetched   ? "fetched"
                        : outcome == CompanyOutcome::Skipped ? "skipped"
                                                             : why));
  };
  const CompanyWalkStatus status = downloadCompanyData(f.db.store, f.services, stocks.path(), options);
  // The order is that of the lower-cased names: "^" (94) sorts before "a" (97), and naeps stands
  // between Known and QZAR. Plain byte order would put naeps last. Known is announced although it
  // is then skipped.
  EXPECT_EQ(captions, (std::vector<std::string>{"^ixic", "FAIL", "Known", "naeps", "QZAR"}));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"1/5 ^ixic fetched", "2/5 FAIL quote: HTTP status 500",
                                                "3/5 Known skipped", "4/5 naeps fetched", "5/5 QZAR fetched"}));
  // The three outcomes add up to the stocks done: 3 + 1 + 1 = 5.
  EXPECT_EQ(status.stocksDone, 5);
  EXPECT_EQ(status.downloaded, 3);
  EXPECT_EQ(status.failed, 1);
  EXPECT_EQ(status.skipped, 1);
  EXPECT_EQ(f.server.symbolsAsked, (std::vector<std::string>{"^ixic", "FAIL", "naeps", "QZAR"}));
  EXPECT_EQ(f.db.store.record("Known")->name, "Known Already");
  EXPECT_EQ(f.db.store.record("QZAR")->exchange, "NasdaqNM");
  EXPECT_EQ(f.db.store.record("^ixic")->name, "Unknown");

  // The index has its name now and is not asked for again; the failed stock is.
  f.server.symbolsAsked.clear();
  const CompanyWalkStatus again = downloadCompanyData(f.db.store, f.services, stocks.path());
  // FAIL has had a row since the first walk, but its name is empty, and the name is what decides
  // whether a stock is skipped. The other four have one, "Unknown" included.
  EXPECT_EQ(f.server.symbolsAsked, std::vector<std::string>{"FAIL"});
  EXPECT_EQ(again.skipped, 4);
}

// Services that answer 500 to everything (as retired ones do): every stock file gets a row, a
// row that was there keeps every column, and every stock counts as failed.
TEST(CompanyDownloadTest, AServiceThatFailsEveryStockStillGivesEachARow) {
  test::TestHttpServer server(100, std::chrono::seconds(30));
  // The pattern matches every path, so quotes and profile pages fail alike.
  server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  const std::string base = server.start();
  test::CompanyDb db;
  auto http = makeCurlHttpClient();
  CompanyServices services;
  services.http = http.get();
  services.quoteServiceAddress = services.profilePageAddress = base;
  services.timeoutSeconds = 10;
  test::TempDir stocks;
  const std::vector<std::string> symbols = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "^ixic"};
  for (const std::string& symbol : symbols) test::writeFile(stocks / (symbol + ".txt"), "Date,Open\r\n");
  // The name is left empty on purpose: with a name A3 would be skipped and not counted as failed.
  db.store.SetStockData("A3", "Old summary", 40, 50, "Old Industry", "NYSE", "", 1, 2, 3);
  // A3 is the only row at this moment, so the whole table can later be compared with the row of A3
  // alone.
  const std::vector<std::string> before = test::sqliteRows(db.file, "SELECT * FROM Stocks");

  const CompanyWalkStatus status = downloadCompanyData(db.store, services, stocks.path());
  EXPECT_EQ(status.failed, 10);
  EXPECT_EQ(status.downloaded, 0);
  // Both counts are 10 only if no symbol was added twice, A3 with its older row included.
  EXPECT_EQ(test::sqliteRows(db.file, "SELECT count(*), count(DISTINCT Symbol) FROM Stocks"),
            std::vector<std::string>{"10|10"});
  EXPECT_EQ(test::sqliteRows(db.file, "SELECT * FROM Stocks WHERE Symbol = 'A3'"), before);
  EXPECT_EQ(test::sqliteRows(db.file, "SELECT Name, Exchange, EPS, RSRank FROM Stocks WHERE Symbol = 'A7'"),
            std::vector<std::string>{"||0.0|0.0"});
}

TEST(CompanyDownloadTest, SymbolsArePercentEncoded) {
  CompanyServices s;
  s.quoteServiceAddress = "http://127.0.0.1:9/";
  s.profilePageAddress = "http://127.0.0.1:9/";
  // An unencoded "&" would end the symbol and start a second f parameter. The address ends in a
  // slash, and the result must not have two in a row.
  EXPECT_EQ(quoteRequestUrl(s, "A&f=x", "nxee7e8"), "http://127.0.0.1:9/d/quotes.csv?s=A%26f%3Dx&f=nxee7e8");
  EXPECT_EQ(profileRequestUrl(s, "^IXIC"), "http://127.0.0.1:9/q/pr?s=%5EIXIC");
}

}  // namespace
}  // namespace zv
