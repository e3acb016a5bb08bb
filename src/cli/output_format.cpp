// Printing a command's output as JSON or CSV.
#include "cli/output_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>

#include "common/csv.h"
#include "common/number_forms.h"

namespace zv::cli {

// Turns the word given to --format into an OutputFormat and prints values to stdout. printTable
// takes one table of Json cells: for CSV, csvField picks the text of each cell; otherwise the rows
// become an array of objects that goes to printJson.
void addFormatOption(CLI::App* sub, std::string& value, bool table) {
  sub->add_option("--format", value,
                  table ? "Output form: text (default), json or csv" : "Output form: text (default) or json")
      ->check(table ? CLI::IsMember({"text", "json", "csv"}) : CLI::IsMember({"text", "json"}));
}

OutputFormat outputFormat(const std::string& value) {
  if (value == "json") return OutputFormat::Json;
  if (value == "csv") return OutputFormat::Csv;
  // An option that was not given leaves the string empty and ends here.
  return OutputFormat::Text;
}

Json jsonDate(Date d) { return d.serial == 0 ? Json() : Json(isoDate(d)); }

Json jsonMoney(double v) { return roundedCents(v); }

namespace {

std::string csvField(const Json& v, bool money) {
  if (v.is_null()) return {};
  if (money && v.is_number()) return csvMoney(v.get<double>());
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Tested before is_number, which is true for integers as well.
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return csvNumber(v.get<double>());
  return v.dump();
}

}  // namespace

void printTable(const OutputTable& table, OutputFormat format) {
  if (format == OutputFormat::Csv) {
    CsvWriter csv;
    for (const std::string& c : table.columns) csv.field(c);
    csv.endRow();
    for (const auto& row : table.rows) {
      // The money flags may be fewer than the cells, or none; a cell without a flag is not money.
      for (size_t i = 0; i < row.size(); ++i) csv.field(csvField(row[i], i < table.money.size() && table.money[i]));
      csv.endRow();
    }
    std::cout << csv.text();
    return;
  }
  Json rows = Json::array();
  for (const auto& row : table.rows) {
    Json object = Json::object();
    // A row shorter than the columns gives an object without the missing keys; surplus cells are
    // dropped.
    for (size_t i = 0; i < table.columns.size() && i < row.size(); ++i) object[table.columns[i]] = row[i];
    rows.push_back(std::move(object));
  }
  printJson(rows);
}

void printJson(const Json& value) {
  // Text that is not UTF-8 (a name from an old file) is replaced, never a failure.
  std::cout << value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace zv::cli
