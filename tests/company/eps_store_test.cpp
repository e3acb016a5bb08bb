#include "company/eps_store.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "company/company_download.h"
#include "company/company_fixture.h"
#include "platform/http_client.h"
#include "support/test_http_server.h"

namespace zv {
namespace {

TEST(EPSStoreTest, RepeatedKeyStopsTheReadingAtThatLine) {
  test::TempDir dir;
  test::writeFile(dir / "eps.dat", "AAA,1\r\nBBB,2\r\nabc,3\r\nDDD,4\r\nEEE,5\r\nFFF,6\r\nABC,7\r\nGGG,8\r\n");
  EPSStore store;
  EXPECT_TRUE(store.ReadEPSData(dir / "eps.dat"));
  EXPECT_EQ(store.lines().size(), 6u);  // lines 1-6: line 7 repeats line 3's key
  EXPECT_EQ(store.GetEPS("ABC"), 3);
  EXPECT_FALSE(store.CheckExists("GGG"));
}

TEST(EPSStoreTest, ReadingRulesAndLookups) {
  EPSStore store;
  test::TempDir dir;
  EXPECT_FALSE(store.ReadEPSData(dir / "missing.dat"));
  EXPECT_TRUE(store.lines().empty());
  store.readEPSText("\"QZAR\",1.25,1.5,1.75\nPLAIN,N/A\nLAST,-0.5");
  EXPECT_EQ(store.GetEPS("qzar"), 1.25);  // the quoted key of a downloaded line
  EXPECT_EQ(store.GetEPS("PLAIN"), 0);    // not a number
  EXPECT_EQ(store.GetEPS("LAST"), -0.5);
  EXPECT_EQ(store.GetEPS("NONE"), 0);
  EXPECT_TRUE(store.CheckExists("last"));
  EXPECT_FALSE(store.CheckExists("NONE"));
}

TEST(EPSStoreTest, SetEPSReplacesAndWriteKeepsOrderAtomically) {
  test::TempDir dir;
  const auto file = dir / "eps.dat";
  test::writeFile(file, "AAA,1\r\nBBB,2\r\n");
  EPSStore store;
  store.ReadEPSData(file);
  store.SetEPS("aaa", 0.1 + 0.2);
  store.SetEPS("CCC", 3);
  ASSERT_TRUE(store.WriteEPSData());
  EXPECT_EQ(test::readFile(file), "BBB,2\r\naaa,0.3\r\nCCC,3\r\n");
  EPSStore again;
  again.ReadEPSData(file);
  EXPECT_EQ(again.lines(), store.lines());
  // A failed write keeps the old file.
  std::filesystem::create_directory(dir / "taken");
  EPSStore nowhere;
  nowhere.ReadEPSData(dir / "taken");
  nowhere.SetEPS("DDD", 4);
  std::string error;
  EXPECT_FALSE(nowhere.WriteEPSData(&error));
  EXPECT_EQ(test::readFile(file), "BBB,2\r\naaa,0.3\r\nCCC,3\r\n");
}

TEST(EPSStoreTest, WritesOfSeveralRunsKeepEachOthersEntries) {
  test::TempDir dir;
  const auto file = dir / "eps.dat";
  test::writeFile(file, "OLD,1\r\nSHARED,2\r\n");
  constexpr int kRuns = 6;
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.emplace_back([&, i] {
      EPSStore store;  // each read before any write
      store.ReadEPSData(file);
      store.SetEPS("S" + std::to_string(i), i);
      std::string error;
      EXPECT_TRUE(store.WriteEPSData(&error)) << error;
      EXPECT_TRUE(store.CheckExists("OLD"));
    });
  for (auto& run : runs) run.join();
  EPSStore merged;
  merged.ReadEPSData(file);
  EXPECT_EQ(merged.lines().size(), 2u + kRuns);
  for (int i = 0; i < kRuns; ++i) EXPECT_TRUE(merged.CheckExists("S" + std::to_string(i))) << i;
  // A run replaces its own entry only; an entry another run wrote after this one read stays.
  EPSStore mine;
  mine.ReadEPSData(file);
  test::writeFile(file, test::readFile(file) + "LATE,9\r\n");
  mine.SetEPS("shared", 3);
  ASSERT_TRUE(mine.WriteEPSData());
  EXPECT_EQ(mine.GetEPS("LATE"), 9);
  EXPECT_TRUE(test::readFile(file).ends_with("LATE,9\r\nshared,3\r\n")) << test::readFile(file);
}

TEST(EPSStoreTest, DownloadCachesLineZeroOrKeepsTheCache) {
  test::TestHttpServer server(20, std::chrono::seconds(30));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("s") == "BAD") {
      res.status = 500;
      return;
    }
    EXPECT_EQ(req.get_param_value("f"), "see7e8");
    res.set_content("\"" + req.get_param_value("s") + "\",2.5,2.75,3\r\nsecond line\r\n", "text/plain");
  });
  const std::string base = server.start();
  auto http = makeCurlHttpClient();
  test::RecordingLog log;
  CompanyServices services;
  services.http = http.get();
  services.quoteServiceAddress = base;
  services.timeoutSeconds = 10;
  services.log = &log;
  EPSStore store;
  store.readEPSText("QZAR,1\r\nOTHER,9\r\n");
  ASSERT_TRUE(store.downloadEPS(services, "QZAR"));
  EXPECT_EQ(store.lines(), (std::vector<std::string>{"OTHER,9", "\"QZAR\",2.5,2.75,3"}));
  EXPECT_EQ(store.GetEPS("QZAR"), 2.5);
  EXPECT_FALSE(store.downloadEPS(services, "BAD"));
  EXPECT_FALSE(store.CheckExists("BAD"));
  EXPECT_TRUE(log.has("BAD"));
}

}  // namespace
}  // namespace zv
