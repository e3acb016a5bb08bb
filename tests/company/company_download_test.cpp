#include "company/company_download.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "company/company_fixture.h"
#include "platform/http_client.h"
#include "support/test_http_server.h"

namespace zv {
namespace {

struct Quote {
  std::string exchange, name;
  double eps = -1, yest = -1, nyest = -1;
  std::string failure;
};
Quote parse(const std::string& line) {
  Quote q;
  q.exchange = parseQuoteLine(line, q.name, q.eps, q.yest, q.nyest, &q.failure);
  return q;
}

TEST(QuoteLineTest, FieldsInOrderAndFailuresKeepWhatCameBefore) {
  const struct {
    const char* line;
    const char* exchange;
    const char* name;
    double eps, yest, nyest;
    bool fails;
  } cases[] = {
      {"\"Qazar Tools\",\"NasdaqNM\",1.25,1.5,1.75\r\n", "NasdaqNM", "Qazar Tools", 1.25, 1.5, 1.75, false},
      {"\"Qazar, Inc.\",\"NYSE\",-0.5,0,2", "NYSE", "Qazar, Inc.", -0.5, 0, 2, false},
      {"\"Qazar Tools\",\"NYSE\",N/A,N/A,N/A", "", "Qazar Tools", -1, -1, -1, true},
      {"\"Qazar Tools\",\"NYSE\",1,N/A,3", "", "Qazar Tools", 1, -1, -1, true},
      {"\"Qazar Tools\",\"NYSE\",1", "", "Qazar Tools", 1, -1, -1, true},
      {"just one field", "", "", -1, -1, -1, true},
      {"", "", "", -1, -1, -1, true},
  };
  for (const auto& c : cases) {
    Quote q = parse(c.line);
    EXPECT_EQ(q.exchange, c.exchange) << c.line;
    EXPECT_EQ(q.name, c.name) << c.line;
    EXPECT_EQ(q.eps, c.eps) << c.line;
    EXPECT_EQ(q.yest, c.yest) << c.line;
    EXPECT_EQ(q.nyest, c.nyest) << c.line;
    EXPECT_EQ(!q.failure.empty(), c.fails) << c.line;
  }
}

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
  EXPECT_EQ(summary, "Late summary");
  EXPECT_EQ(industry, "Late Industry");
}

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
    std::string summary = "old", industry = "old";
    parseProfilePage(c.page, summary, industry);
    EXPECT_EQ(summary, c.summary) << c.page;
    EXPECT_EQ(industry, c.industry) << c.page;
  }
}

// A quote service and profile pages for a handful of symbols.
class CompanyServer {
 public:
  CompanyServer() : server_(100, std::chrono::seconds(30)) {
    server_.server().Get("/d/quotes.csv", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string s = req.get_param_value("s");
      symbolsAsked.push_back(s);
      if (s == "FAIL") {
        res.status = 500;
        return;
      }
      if (s == "SLOW") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      EXPECT_EQ(req.get_param_value("f"), "nxee7e8");
      res.set_content(quotes.count(s) ? quotes[s] : "\"Unknown\",N/A,N/A,N/A,N/A\r\n", "text/plain");
    });
    server_.server().Get("/q/pr", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string s = req.get_param_value("s");
      if (s == "FAIL") {
        res.status = 500;
        return;
      }
      if (s == "SLOW") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      res.set_content(pages.count(s) ? pages[s] : "<html>no markers</html>", "text/html");
    });
  }
  std::string start() { return server_.start(); }
  std::map<std::string, std::string> quotes, pages;
  std::vector<std::string> symbolsAsked;

 private:
  test::TestHttpServer server_;
};

struct DownloadFixture {
  CompanyServer server;
  std::unique_ptr<HttpClient> http = makeCurlHttpClient();
  test::CompanyDb db;
  CompanyServices services;
  DownloadFixture() {
    server.quotes["QZAR"] = "\"Qazar &amp; Sons\",\"NasdaqNM\",1.5,1.75,2\r\n";
    server.pages["QZAR"] = profilePage("Qazar's summary", "Tools &amp; Hardware");
    server.quotes["NAEPS"] = "\"No Earnings Ltd\",\"NYSE\",N/A,N/A,N/A\r\n";
    server.pages["LONG"] = profilePage("A long page", "Long Industry", 40000);
    server.quotes["LONG"] = "\"Long Page Corp\",\"AMEX\",0.5,0.6,0.7\r\n";
    services.http = http.get();
    const std::string base = server.start();
    services.quoteServiceAddress = base;
    services.profilePageAddress = base;
    services.timeoutSeconds = 10;
    services.log = &db.log;
  }
};

TEST(CompanyDownloadTest, StoresTheRowWithoutQuotesAndEntities) {
  DownloadFixture f;
  f.db.store.SetStockData("QZAR", "", 50, 60, "", "", "", 0, 0, 0);
  ASSERT_TRUE(getDataForStock(f.db.store, f.services, "QZAR"));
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
}

TEST(CompanyDownloadTest, FailuresStoreWhatTheyLeftAndAreLogged) {
  DownloadFixture f;
  getDataForStock(f.db.store, f.services, "NAEPS");
  auto r = *f.db.store.record("NAEPS");
  EXPECT_EQ(r.name, "No Earnings Ltd");
  EXPECT_EQ(r.exchange, "");
  EXPECT_EQ(r.eps, 0);
  EXPECT_EQ(r.yearEPSEstimate, 0);
  EXPECT_EQ(r.description, "");  // a page without markers
  EXPECT_TRUE(f.db.log.has("NAEPS"));

  getDataForStock(f.db.store, f.services, "FAIL");
  r = *f.db.store.record("FAIL");
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.exchange, "");
  EXPECT_TRUE(f.db.log.has("HTTP status 500"));

  getDataForStock(f.db.store, f.services, "LONG");
  EXPECT_EQ(f.db.store.record("LONG")->description, "A long page");
}

TEST(CompanyDownloadTest, ServerThatNeverAnswersTimesOut) {
  DownloadFixture f;
  f.services.timeoutSeconds = 1;
  getDataForStock(f.db.store, f.services, "SLOW");
  const auto r = *f.db.store.record("SLOW");
  EXPECT_EQ(r.name, "");
  EXPECT_TRUE(f.db.log.has("the quote request failed"));
  EXPECT_TRUE(f.db.log.has("the profile page failed"));
}

TEST(CompanyDownloadTest, RefusedConnectionIsLogged) {
  test::CompanyDb db;
  auto http = makeCurlHttpClient();
  CompanyServices services;
  services.http = http.get();
  services.quoteServiceAddress = services.profilePageAddress = "http://127.0.0.1:1/";
  services.timeoutSeconds = 5;
  services.log = &db.log;
  getDataForStock(db.store, services, "QZAR");
  EXPECT_TRUE(db.log.has("the quote request failed"));
  EXPECT_EQ(db.store.record("QZAR")->exchange, "");
}

TEST(CompanyDownloadTest, ToolsCommandSkipsStoredNamesInNameOrder) {
  DownloadFixture f;
  test::TempDir stocks;
  for (const char* file : {"QZAR.txt", "naeps.txt", "^ixic.txt", "Known.txt", "notes.dat"})
    test::writeFile(stocks / file, "Date,Open,High,Low,Close,Volume\r\n");
  f.db.store.SetStockData("Known", "", 0, 0, "", "", "Known Already", 0, 0, 0);
  std::vector<std::string> captions;
  CompanyWalkOptions options;
  options.progress = [&](int, int, const std::string& symbol) { captions.push_back(symbol); };
  const CompanyWalkStatus status = downloadCompanyData(f.db.store, f.services, stocks.path(), options);
  EXPECT_EQ(captions, (std::vector<std::string>{"^ixic", "Known", "naeps", "QZAR"}));
  EXPECT_EQ(status.downloaded, 3);
  EXPECT_EQ(f.server.symbolsAsked, (std::vector<std::string>{"^ixic", "naeps", "QZAR"}));
  EXPECT_EQ(f.db.store.record("Known")->name, "Known Already");
  EXPECT_EQ(f.db.store.record("QZAR")->exchange, "NasdaqNM");
}

TEST(CompanyDownloadTest, SymbolsArePercentEncoded) {
  CompanyServices s;
  s.quoteServiceAddress = "http://127.0.0.1:9/";
  s.profilePageAddress = "http://127.0.0.1:9/";
  EXPECT_EQ(quoteRequestUrl(s, "A&f=x", "nxee7e8"), "http://127.0.0.1:9/d/quotes.csv?s=A%26f%3Dx&f=nxee7e8");
  EXPECT_EQ(profileRequestUrl(s, "^IXIC"), "http://127.0.0.1:9/q/pr?s=%5EIXIC");
}

}  // namespace
}  // namespace zv
