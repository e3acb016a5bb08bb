// The machine-readable forms of the commands' output: --format text (the default, as the
// commands always printed), json and, where the output is a table, csv. Field names are English
// words, dates ISO, numbers JSON numbers.
#pragma once
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/date.h"

namespace zv::cli {

// Objects keep their fields in the order written.
using Json = nlohmann::ordered_json;

enum class OutputFormat { Text, Json, Csv };

// The --format option of sub (text and json, and csv when table); read it with outputFormat.
void addFormatOption(CLI::App* sub, std::string& value, bool table);
OutputFormat outputFormat(const std::string& value);

// A date as JSON: its ISO text, or null for no date.
Json jsonDate(Date d);
// Money as JSON: rounded to the cent.
Json jsonMoney(double v);

// Rows under named columns: JSON prints an array of objects, CSV a header row and the rows
// (the CSV number forms, money to the cent; null as an empty field).
struct OutputTable {
  std::vector<std::string> columns;
  std::vector<std::vector<Json>> rows;
  std::vector<bool> money = {};  // per column, when any holds money
};
void printTable(const OutputTable& table, OutputFormat format);
// JSON text, indented, with a final line end.
void printJson(const Json& value);

}  // namespace zv::cli
