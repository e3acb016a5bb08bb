// A company database in a scratch folder and a log that keeps its entries, for the company tests.
#pragma once
#include <string>
#include <vector>

#include "common/event_log.h"
#include "company/stock_data_store.h"
#include "support/test_support.h"

namespace zv::test {

class RecordingLog : public EventLog {
 public:
  void logEvent(LogKind kind, std::string_view text) override { entries.push_back({kind, std::string(text)}); }
  struct Entry {
    LogKind kind;
    std::string text;
  };
  std::vector<Entry> entries;
  bool has(std::string_view part) const {
    for (const Entry& e : entries)
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }
};

struct CompanyDb {
  TempDir dir;
  RecordingLog log;
  StockDataStore store;
  std::filesystem::path file = dir / kStockDataFileName;
  CompanyDb() { store.Init(file, &log); }
  // A row named after its symbol with an EPS.
  void addEps(const std::string& symbol, double eps) {
    store.SetStockData(symbol, "", 0, 0, "", "", symbol, eps, 0, 0);
  }
};

}  // namespace zv::test
