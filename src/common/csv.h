// CSV text (RFC 4180): the one reader and the one writer of every comma-, semicolon- or
// tab-separated file the program reads or writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_forms.h"

namespace zv {

// One record with the line it starts on (from 1).
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

// Records of CSV text, one at a time: fields split at the separator, records at CR LF, LF or a
// lone CR; a field that starts with a double quote runs to the closing quote and may hold
// separators, line breaks and "" for a quote. A byte-order mark at the start is skipped. Text
// after a closing quote, and quotes inside an unquoted field, are kept as they stand. An empty
// line is a record of one empty field.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text, char separator = ',');
  // The next record; false at the end of the text, or at a quoted field that never ends: record
  // then holds the fields up to it and, last, that field with the rest of the text, and
  // unterminatedQuoteLine() names the line it starts on.
  bool next(CsvRecord& record);
  std::optional<int> unterminatedQuoteLine() const { return unterminatedQuoteLine_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
  char separator_;
  std::optional<int> unterminatedQuoteLine_;
};

struct CsvText {
  std::vector<CsvRecord> records;
  std::optional<int> unterminatedQuoteLine;  // a quoted field that never ends, from this line on
};
CsvText parseCsv(std::string_view text, char separator = ',');

// The fields of the first record of text (at least one; a quoted field that never ends keeps
// the rest of the text).
std::vector<std::string> csvFields(std::string_view text, char separator = ',');

enum class CsvLineEnd { CrLf, Lf };

// CSV text built row by row: a field is quoted only when it must be (it holds the separator, a
// double quote, a CR or an LF, or it would start the text with a byte-order mark).
class CsvWriter {
 public:
  explicit CsvWriter(CsvLineEnd lineEnd = CsvLineEnd::CrLf, char separator = ',');
  CsvWriter& field(std::string_view text);
  CsvWriter& fields(std::initializer_list<std::string_view> texts);
  // Ends the row (a row of no field is an empty line).
  CsvWriter& endRow();
  void reserve(size_t bytes) { text_.reserve(bytes); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  CsvLineEnd lineEnd_;
  char separator_;
  bool rowStarted_ = false;
};

}  // namespace zv
