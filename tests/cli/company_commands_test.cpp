// The company commands end to end: import, ranks, rank scans, the panel's text, export, EPS.
#include <gtest/gtest.h>

#include <string>

#include "support/test_http_server.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

class CompanyCommands : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("^ixic", "2026-12-17,1,1,1,100,0\r\n");
    writeList("c", "QZAR\r\n");
    writeSettings();
  }
};

TEST_F(CompanyCommands, ImportRankScanShowAndExport) {
  writeFile(dir / "in.csv",
            "Symbol,Name,Exchange,Industry,EPS,YearEPSEstimate\r\n"
            "QZAR,Qazar's Tools,NasdaqNM,\"Tools, Hardware\",3,4\r\n"
            "BRVO,Bravo Mills,NYSE,Textiles,2,1\r\n"
            "CLMN,Columna,NYSE,Stone,1,1.5\r\n"
            ",No symbol,,,,\r\n");
  CliRun r = cli("company-import " + shellQuote((dir / "in.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "4 rows read, 3 inserted, 0 updated, 1 refused\nline 5: no symbol\n");
  r = cli("rank eps");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = cli("company QZAR");
  EXPECT_EQ(r.out,
            "Company : Qazar's Tools\nExchange : NasdaqNM\nIndustry : Tools, Hardware\nEPS Rank : 100\nRS Rank : 0\n"
            "Business Summary : \n");
  EXPECT_EQ(
      cli("company NONE").out,
      "Company : \nExchange : N/A\nIndustry : N/A\nEPS Rank : 0\nRS Rank : 0\nBusiness Summary : Not yet downloaded\n");
  EXPECT_EQ(cli("--set EPSRankScanPercentage=50 scan topeps").out, "QZAR\nBRVO\n");
  EXPECT_EQ(cli("--set EPSRankScanPercentage=100 scan inceps").out, "QZAR\nCLMN\n");
  r = cli("scan toprs -o " + shellQuote((dir / "lists" / "TopRSRank.inc").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "TopRSRank.inc"), "\r\n");
  r = cli("company-export " + shellQuote((dir / "out.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readFile(dir / "out.csv").find("QZAR,Qazar's Tools,NasdaqNM,\"Tools, Hardware\",3,4,,,100,"),
            std::string::npos);
  EXPECT_EQ(cli("rank neither").exitCode, 2);
  EXPECT_EQ(cli("scan 52week").exitCode, 2);
}

TEST_F(CompanyCommands, ForeignDatabaseFileIsLeftAlone) {
  writeFile(dir / "lists" / "stockdata.mdb", std::string("\x00\x01\x00\x00Another Engine!", 19));
  CliRun r = cli("company QZAR");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("without company data"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "stockdata.mdb"), std::string("\x00\x01\x00\x00Another Engine!", 19));
}

TEST_F(CompanyCommands, DownloadsThroughTheServicesSettings) {
  TestHttpServer server(20, std::chrono::seconds(30));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("f") == "see7e8")
      res.set_content("\"QZAR\",1.5,1.75,2\r\n", "text/plain");
    else
      res.set_content("\"Qazar &amp; Co\",\"NasdaqNM\",1.5,1.75,2\r\n", "text/plain");
  });
  server.server().Get("/q/pr", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>no markers</html>", "text/html");
  });
  const std::string base = server.start();
  const std::string services = "--set quoteServiceAddress=" + base + " --set profilePageAddress=" + base + " ";
  CliRun r = cli(services + "company-data --list c");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(cli("company QZAR").out.find("Company : Qazar & Co\nExchange : NasdaqNM\n"), std::string::npos);
  r = cli(services + "eps-download QZAR");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "data" / "eps.dat"), "\"QZAR\",1.5,1.75,2\r\n");
  EXPECT_EQ(cli("eps qzar").out, "1.5\n");
}

}  // namespace
}  // namespace zv::test
