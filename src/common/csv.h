// CSV text (RFC 4180): the one reader and the one writer of every comma-, semicolon- or
// tab-separated file the program reads or writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The number forms of every CSV written, the same in any locale: money to the cent as moneyCents
// gives it ("905.89", "-12.50"; never "-0.00"), and any other number (prices, counts, shares) in up to 15
// significant digits, which gives back a price as its file holds it and hides the binary noise
// of sums ("12.465", not "12.465000000000001"). An empty field stands for no value.
std::string csvMoney(double v);
std::string csvNumber(double v);
// The invariant form csvNumber builds on, as the stores keep numbers (eps.dat): "." and up to
// 15 significant digits, a negative zero as "-0".
std::string invariantNumber(double value);

// The plain forms of the files read by the program's own fast readers (the price files), in any
// locale: positional with "." and never an exponent (those readers take none), no trailing
// zeros. decimals < 0: the shortest text that reads back as the very double ("12.5", "38",
// "0.30000000000000004", "0.000001"); otherwise the double rounded to that many decimals
// first ("2.675" at 2 is "2.67": the double lies below 2.675).
void appendPlainDecimal(std::string& out, double value, int decimals = -1);
void appendWholeNumber(std::string& out, int64_t value);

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
