// Company data as comma-separated text (RFC 4180): the import and export of the company database.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/csv.h"
#include "company/stock_data_store.h"

namespace zv {

struct CsvRefusal {
  int line = 0;
  std::string reason;
};

// The rows of a company CSV: a header row naming any of Symbol, Name, Exchange, Industry, EPS,
// YearEPSEstimate, NextYearEPSEstimate, Description (any order and case; others ignored; Symbol
// required). An empty cell is an absent value.
struct CompanyCsv {
  std::vector<std::pair<int, CompanyRecord>> rows;  // with their line numbers
  std::vector<CsvRefusal> refused;
  std::string error;  // the whole text was refused (no header, no Symbol column)
};
CompanyCsv parseCompanyCsv(std::string_view text);

struct CompanyImportReport {
  int read = 0;
  int inserted = 0;
  int updated = 0;
  std::vector<CsvRefusal> refused;
  std::string error;  // nothing was imported
  // "N rows read, N inserted, N updated, N refused" and a line per refused row.
  std::string text() const;
};

// Updates the named columns of existing rows or inserts new rows, in one transaction; ranks
// and averages are left alone.
CompanyImportReport importCompanyCsv(StockDataStore& store, std::string_view text);

// Every row with the twelve columns, a header row first, CR LF line ends; nullopt when the
// table could not be read.
std::optional<std::string> exportCompanyCsv(StockDataStore& store);

}  // namespace zv
