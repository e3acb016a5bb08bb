/*
 * Tests EPSStore, which keeps lines of EPS data by symbol, ignoring case, and can read them from a
 * file, look them up, replace them, fetch them from the quote service and write them back. A write
 * merges the store's own changes into what the file holds at that moment, so that several stores
 * can share one file. The later tests cover what must be refused: answers that are not a usable
 * quote line for the symbol, and writes over a file that was not read to its end.
 */
#include "company/eps_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "company/company_download.h"
#include "company/company_fixture.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "support/test_http_server.h"

namespace zv {
namespace {

TEST(EPSStoreTest, RepeatedKeyStopsTheReadingAtThatLine) {
  test::TempDir dir;
  test::writeFile(dir / "eps.dat", "AAA,1\r\nBBB,2\r\nabc,3\r\nDDD,4\r\nEEE,5\r\nFFF,6\r\nABC,7\r\nGGG,8\r\n");
  EPSStore store;
  // The read counts as successful although it stops early. GGG stands after the repeated key, so
  // the store does not know it.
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
  // The text uses bare line feeds and its last line has no ending; both are accepted.
  store.readEPSText("\"QZAR\",1.25,1.5,1.75\nPLAIN,N/A\nLAST,-0.5");
  EXPECT_EQ(store.GetEPS("qzar"), 1.25);  // the quoted key of a downloaded line
  EXPECT_EQ(store.GetEPS("PLAIN"), 0);    // not a number
  EXPECT_EQ(store.GetEPS("LAST"), -0.5);
  // GetEPS gives 0 for a symbol that is missing as well as for one without a number, so only
  // CheckExists can tell the two apart.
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
  // The sum is 0.30000000000000004 as a double and is written as 0.3. The replaced entry also
  // takes the new spelling and moves behind BBB.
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
  // A directory stands where the file should be, so the write has to fail and say so through its
  // result.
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
      // Each thread has a store of its own; the file is all they share, so an entry can survive
      // only if the writes merge.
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
  // The two lines from the start plus one from each of the six runs make eight; a lost update
  // would give fewer.
  EXPECT_EQ(merged.lines().size(), 2u + kRuns);
  for (int i = 0; i < kRuns; ++i) EXPECT_TRUE(merged.CheckExists("S" + std::to_string(i))) << i;
  // A run replaces its own entry only; an entry another run wrote after this one read stays.
  EPSStore mine;
  mine.ReadEPSData(file);
  // Added behind the store's back, after it has read the file.
  test::writeFile(file, test::readFile(file) + "LATE,9\r\n");
  mine.SetEPS("shared", 3);
  ASSERT_TRUE(mine.WriteEPSData());
  // The write also brings the foreign entry into the store's own memory, not just into the file.
  EXPECT_EQ(mine.GetEPS("LATE"), 9);
  EXPECT_TRUE(test::readFile(file).ends_with("LATE,9\r\nshared,3\r\n")) << test::readFile(file);
}

TEST(EPSStoreTest, DownloadCachesOnlyAQuoteLineOfTheSymbol) {
  test::TestHttpServer server(40, std::chrono::seconds(30));
  const std::map<std::string, std::string> answers = {
      {"qzar", "\"QZAR\",2.5,2.75,3\r\nsecond line\r\n"},
      {"NAEPS", "\"NAEPS\",N/A,N/A,N/A\r\n"},
      {"NEWCO", "\"NEWCO\",N/A,1.5,2\r\n"},
      {"MACCR", "\"MACCR\",1.5,1.75,2\rMACCR,junk\n"},  // lines ended by a bare CR
      {"HTML", "<!DOCTYPE html>\n<html><body>Rate limited, try later</body></html>"},
      {"OTHER", "\"MSFT\",9,9,9\r\n"},
      {"WORDS", "\"WORDS\",abc,1,2\r\n"},
      {"FEW", "\"FEW\",1\r\n"},
      {"HUGE", "\"HUGE\"," + std::string(100000, '1') + ",1,2\r\n"},
  };
  server.server().Get("/d/quotes.csv", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string s = req.get_param_value("s");
    // This request asks for four fields, beginning with the symbol, where the company download
    // asks for five.
    EXPECT_EQ(req.get_param_value("f"), "see7e8");
    // BAD has no entry, so it is the symbol that gets the status 500.
    if (!answers.count(s)) {
      res.status = 500;
      return;
    }
    res.set_content(answers.at(s), "text/plain");
  });
  const std::string base = server.start();
  auto http = makeCurlHttpClient();
  test::RecordingLog log;
  CompanyServices services;
  services.http = http.get();
  services.quoteServiceAddress = base;
  services.timeoutSeconds = 10;
  services.maxAnswerBytes = 64 * 1024;
  services.log = &log;
  // All the symbols refused below have an old line here, so an answer that was wrongly cached
  // would replace something and be noticed.
  const std::string old = "NEWCO,3.25\r\nQZAR,1\r\nOTHER,9\r\nHTML,4\r\nWORDS,5\r\nFEW,6\r\nHUGE,7\r\nBAD,8\r\n";
  EPSStore store;
  store.readEPSText(old);
  std::string why;
  ASSERT_TRUE(store.downloadEPS(services, "qzar", &why)) << why;  // line 0 only, the symbol in any case
  EXPECT_EQ(store.lines().back(), "\"QZAR\",2.5,2.75,3");
  EXPECT_EQ(store.GetEPS("QZAR"), 2.5);
  ASSERT_TRUE(store.downloadEPS(services, "NAEPS", &why)) << why;
  // NAEPS had no line before; its "N/A" line is cached and reads as 0.
  EXPECT_EQ(store.GetEPS("NAEPS"), 0);
  ASSERT_TRUE(store.downloadEPS(services, "MACCR", &why)) << why;
  EXPECT_EQ(store.lines().back(), "\"MACCR\",1.5,1.75,2");

  const struct {
    const char* symbol;
    const char* failure;
  } refused[] = {
      {"NEWCO", "no EPS in the answer"},  // the cached EPS stays
      {"HTML", "not a quote line: 1 fields where 4 belong"},
      {"OTHER", "a quote line for another symbol (MSFT)"},
      {"WORDS", "not a quote line: \"abc\" where a number belongs"},
      {"FEW", "not a quote line: 2 fields where 4 belong"},
      {"HUGE", "answer too large"},
      {"BAD", "HTTP status 500"},
  };
  // Taken after the three accepted downloads, so that the comparison at the end covers the refused
  // ones alone.
  const std::vector<std::string> before = store.lines();
  for (const auto& r : refused) {
    why.clear();
    EXPECT_FALSE(store.downloadEPS(services, r.symbol, &why)) << r.symbol;
    EXPECT_EQ(why, r.failure) << r.symbol;
    EXPECT_TRUE(log.has(std::string("EPS of ") + r.symbol + ": " + r.failure)) << r.symbol;
  }
  EXPECT_EQ(store.lines(), before);  // every old line kept
  EXPECT_EQ(store.GetEPS("NEWCO"), 3.25);
}

TEST(EPSStoreTest, AFileNotReadWholeIsNeverRewritten) {
  test::TempDir dir;
  const auto file = dir / "eps.dat";
  // Larger than any file is read (sparse, so it costs no disk).
  test::writeFile(file, "AAA,1\r\n");
  // One byte over the limit is enough for the read to be refused.
  std::filesystem::resize_file(file, kMaxWholeFileBytes + 1);
  EPSStore store;
  EXPECT_FALSE(store.ReadEPSData(file));
  EXPECT_NE(store.unreadableReason(), "");
  // A change in memory is still allowed; it is the write that must fail.
  store.SetEPS("QZAR", 1);
  std::string error;
  EXPECT_FALSE(store.WriteEPSData(&error));
  EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::file_size(file), kMaxWholeFileBytes + 1);

  // The lines after a repeated symbol would be lost by a write.
  test::writeFile(file, "AAA,1\r\nBBB,2\r\naaa,3\r\nCCC,4\r\n");
  EXPECT_TRUE(store.ReadEPSData(file));
  // The read returned true, so the reason is the only sign that the lines from the third on are
  // not in the store.
  EXPECT_EQ(store.unreadableReason(), "line 3 repeats the symbol aaa");
  store.SetEPS("QZAR", 1);
  EXPECT_FALSE(store.WriteEPSData(&error));
  EXPECT_NE(error.find("line 3 repeats the symbol aaa"), std::string::npos) << error;
  EXPECT_EQ(test::readFile(file), "AAA,1\r\nBBB,2\r\naaa,3\r\nCCC,4\r\n");

  // A missing file is no reason: it is made.
  EXPECT_FALSE(store.ReadEPSData(dir / "new.dat"));
  // The same store is used again, so this also shows that a new read clears the reason left by the
  // previous file.
  EXPECT_EQ(store.unreadableReason(), "");
  store.SetEPS("QZAR", 1.5);
  EXPECT_TRUE(store.WriteEPSData(&error)) << error;
  // Only QZAR is written: the lines read from the earlier file are not carried over into the new
  // one.
  EXPECT_EQ(test::readFile(dir / "new.dat"), "QZAR,1.5\r\n");
}

}  // namespace
}  // namespace zv
