/*
 * Turns comma-separated text into company records, merges them into the data store and writes
 * stored records back out as text. Parsing maps the header row to columns once, then fills a
 * record per row through applyCell, where a returned reason refuses that row and the others go on.
 * An empty text or a header without a symbol stops the whole parse, and the import then leaves the
 * store untouched. Parsed rows are merged in one transaction, so a failed merge voids the counts
 * of the rows before it.
 */
#include "company/company_csv.h"

#include "common/number_parse.h"
#include "common/symbol.h"
#include "common/text.h"
#include "company/eps_store.h"

namespace zv {

namespace {

enum class CsvColumn {
  Symbol,
  Name,
  Exchange,
  Industry,
  EPS,
  YearEPSEstimate,
  NextYearEPSEstimate,
  Description,
  Other
};

// Compares without blanks, tabs or ASCII case: "Year EPS Estimate" becomes "yearepsestimate" and
// gives YearEPSEstimate.
CsvColumn columnNamed(std::string_view header) {
  static constexpr std::pair<std::string_view, CsvColumn> kNames[] = {
      {"symbol", CsvColumn::Symbol},
      {"name", CsvColumn::Name},
      {"exchange", CsvColumn::Exchange},
      {"industry", CsvColumn::Industry},
      {"eps", CsvColumn::EPS},
      {"yearepsestimate", CsvColumn::YearEPSEstimate},
      {"nextyearepsestimate", CsvColumn::NextYearEPSEstimate},
      {"description", CsvColumn::Description}};
  std::string lower;
  for (char c : header)
    if (c != ' ' && c != '\t') lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  for (const auto& [name, column] : kNames)
    if (lower == name) return column;
  return CsvColumn::Other;
}

// A cell in the record, or a reason to refuse the row.
std::optional<std::string> applyCell(CompanyRecord& r, CsvColumn column, const std::string& cell) {
  if (column == CsvColumn::Other) return std::nullopt;
  const std::string_view value = trimmed(cell);
  // Symbol is handled before the empty check so that a blank cell reaches the caller as an empty
  // symbol, which refuses the row.
  if (column == CsvColumn::Symbol) {
    r.symbol = std::string(value);
    return std::nullopt;
  }
  if (value.empty()) return std::nullopt;  // leaves the column as it is
  // Writes the field once the cell has parsed; "abc" under EPS returns a reason and the field
  // stays absent.
  auto number = [&](std::optional<double>& field, const char* name) -> std::optional<std::string> {
    double v = 0;
    if (!parseDecimal(value, v)) return std::string(name) + " \"" + std::string(value) + "\" is not a number";
    field = v;
    return std::nullopt;
  };
  switch (column) {
    case CsvColumn::Name:
      // Texts keep their outer blanks: the cell itself is stored, not the trimmed value.
      r.name = cell;
      break;
    case CsvColumn::Exchange:
      r.exchange = cell;
      break;
    case CsvColumn::Industry:
      r.industry = cell;
      break;
    case CsvColumn::Description:
      r.description = cell;
      break;
    case CsvColumn::EPS:
      return number(r.eps, "EPS");
    case CsvColumn::YearEPSEstimate:
      return number(r.yearEPSEstimate, "YearEPSEstimate");
    case CsvColumn::NextYearEPSEstimate:
      return number(r.nextYearEPSEstimate, "NextYearEPSEstimate");
    default:
      break;
  }
  return std::nullopt;
}

// True for an empty line or a row such as ",,", which the caller passes over without counting or
// refusing it.
bool isBlankRecord(const CsvRecord& record) {
  for (const std::string& f : record.fields)
    if (!trimmed(f).empty()) return false;
  return true;
}

// The zv:: prefix is needed: without it the name would find this function again, as a double
// converts to an optional, and the call would never end.
std::string csvNumber(const std::optional<double>& value) { return value ? zv::csvNumber(*value) : std::string(); }

}  // namespace

CompanyCsv parseCompanyCsv(std::string_view text) {
  CompanyCsv out;
  const CsvText csv = parseCsv(text);
  if (csv.records.empty()) {
    out.error = csv.unterminatedQuoteLine
                    ? "a quoted field on line " + std::to_string(*csv.unterminatedQuoteLine) + " never ends"
                    : "the file is empty: a header row naming the columns is needed";
    return out;
  }
  std::vector<CsvColumn> columns;
  bool hasSymbol = false;
  for (const std::string& header : csv.records.front().fields) {
    columns.push_back(columnNamed(header));
    hasSymbol = hasSymbol || columns.back() == CsvColumn::Symbol;
  }
  if (!hasSymbol) {
    out.error = "the header row has no Symbol column";
    return out;
  }
  for (size_t k = 1; k < csv.records.size(); ++k) {
    const CsvRecord& record = csv.records[k];
    if (isBlankRecord(record)) continue;
    // columns is indexed by field position below, so a longer row has to be turned away first. A
    // shorter row is fine: the columns it lacks stay absent.
    if (record.fields.size() > columns.size()) {
      out.refused.push_back({record.line, "more fields than the header names"});
      continue;
    }
    CompanyRecord r;
    std::optional<std::string> why;
    for (size_t c = 0; c < record.fields.size() && !why; ++c) why = applyCell(r, columns[c], record.fields[c]);
    if (!why && r.symbol.empty()) why = "no symbol";
    if (!why && !isSafeSymbol(r.symbol)) why = "\"" + r.symbol + "\" is not a symbol";
    if (why) {
      out.refused.push_back({record.line, *why});
      continue;
    }
    out.rows.emplace_back(record.line, std::move(r));
  }
  if (csv.unterminatedQuoteLine)
    out.refused.push_back({*csv.unterminatedQuoteLine, "a quoted field that never ends (the rest of the file)"});
  return out;
}

std::string CompanyImportReport::text() const {
  if (!error.empty()) return "Nothing was imported: " + error + "\r\n";
  std::string out = std::to_string(read) + " rows read, " + std::to_string(inserted) + " inserted, " +
                    std::to_string(updated) + " updated, " + std::to_string(refused.size()) + " refused\r\n";
  for (const CsvRefusal& r : refused) out += "line " + std::to_string(r.line) + ": " + r.reason + "\r\n";
  return out;
}

CompanyImportReport importCompanyCsv(StockDataStore& store, std::string_view text) {
  CompanyImportReport report;
  CompanyCsv csv = parseCompanyCsv(text);
  if (!csv.error.empty()) {
    report.error = csv.error;
    return report;
  }
  // Blank rows are in neither list: 3 good rows, 1 refused and 2 blank ones give 4 read.
  report.read = static_cast<int>(csv.rows.size() + csv.refused.size());
  report.refused = csv.refused;
  const bool stored = store.inTransaction([&] {
    for (const auto& [line, record] : csv.rows) {
      switch (store.MergeCompanyData(record)) {
        case MergeOutcome::Inserted:
          ++report.inserted;
          break;
        case MergeOutcome::Updated:
          ++report.updated;
          break;
        case MergeOutcome::Failed:
          return false;
      }
    }
    return true;
  });
  if (!stored) {
    // The counts were raised while the rows went in, so they are cleared to agree with the error.
    report.inserted = report.updated = 0;
    report.error = store.available() ? "the company database refused the rows (see the debug log)"
                                     : "there is no company database";
  }
  return report;
}

std::optional<std::string> exportCompanyCsv(StockDataStore& store) {
  const auto records = store.allRecords();
  if (!records) return std::nullopt;
  CsvWriter csv;
  // Names and cells are paired by position, so a new column goes into both lists at the same
  // place. The last four are unknown to columnNamed, so importing an exported text ignores them.
  csv.fields({"Symbol", "Name", "Exchange", "Industry", "EPS", "YearEPSEstimate", "NextYearEPSEstimate", "Description",
              "EPSRank", "RSRank", "AvgRS", "PrevAvgRS"})
      .endRow();
  for (const CompanyRecord& r : *records) {
    // An absent value becomes an empty cell, which the import reads back as absent.
    csv.fields({r.symbol, r.name.value_or(""), r.exchange.value_or(""), r.industry.value_or(""), csvNumber(r.eps),
                csvNumber(r.yearEPSEstimate), csvNumber(r.nextYearEPSEstimate), r.description.value_or(""),
                csvNumber(r.epsRank), csvNumber(r.rsRank), csvNumber(r.avgRS), csvNumber(r.prevAvgRS)})
        .endRow();
  }
  return csv.take();
}

}  // namespace zv
