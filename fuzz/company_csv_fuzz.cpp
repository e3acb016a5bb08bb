// Company CSV files of any bytes through the RFC 4180 reading and the company columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/symbol.h"
#include "company/company_csv.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zv::CsvText csv = zv::parseCsv(text);
  int line = 0;
  for (const zv::CsvRecord& r : csv.records) {
    check(r.line > line);  // records go forward through the text
    line = r.line;
    check(!r.fields.empty());
  }
  const zv::CompanyCsv company = zv::parseCompanyCsv(text);
  if (!company.error.empty()) check(company.rows.empty());
  for (const auto& [at, record] : company.rows) check(at > 1 && zv::isSafeSymbol(record.symbol));
  return 0;
}
