/*
 * Splits CSV text into records and builds such text row by row. The reader keeps a position and a
 * line number between calls and moves both on once a record is complete; parseCsv drains it and
 * csvFields takes a single record. The writer appends to one string, and endRow must close a row
 * before the next one starts.
 */
#include "common/csv.h"

#include <algorithm>
#include <charconv>

namespace zv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
}

bool CsvReader::next(CsvRecord& record) {
  // A line break at the very end starts no further record: after "a\n" has been read, at_ equals
  // the size.
  if (at_ >= text_.size() || unterminatedQuoteLine_) return false;
  record.line = line_;
  // Callers pass the same record again, and parseCsv has moved from it, so its old contents cannot
  // be relied on.
  record.fields.clear();
  const std::string_view t = text_;
  size_t i = at_;
  int line = line_;
  std::string field;
  for (;;) {
    if (i < t.size() && t[i] == '"') {
      const int startLine = line;
      bool closed = false;
      for (++i; i < t.size();) {
        const char c = t[i++];
        if (c == '"') {
          if (i < t.size() && t[i] == '"') {
            field.push_back('"');
            ++i;
            continue;
          }
          closed = true;
          break;
        }
        // A line break inside the quotes is part of the field; CR LF counts as one line.
        if (c == '\n' || (c == '\r' && (i >= t.size() || t[i] != '\n'))) ++line;
        field.push_back(c);
      }
      if (!closed) {
        record.fields.push_back(std::move(field));
        unterminatedQuoteLine_ = startLine;
        at_ = t.size();
        return false;
      }
    }
    // Unquoted text, or what follows a closing quote, up to the separator or the line end.
    const size_t from = i;
    while (i < t.size() && t[i] != separator_ && t[i] != '\n' && t[i] != '\r') ++i;
    field.append(t.substr(from, i - from));
    record.fields.push_back(std::move(field));
    field.clear();
    // A separator at the end of the text still opens a field: "a," goes round once more and yields
    // "a" and an empty one.
    if (i < t.size() && t[i] == separator_) {
      ++i;
      continue;
    }
    if (i < t.size()) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      ++i;
      ++line;
    }
    break;
  }
  at_ = i;
  line_ = line;
  return true;
}

CsvText parseCsv(std::string_view text, char separator) {
  CsvText out;
  CsvReader reader(text, separator);
  CsvRecord record;
  while (reader.next(record)) out.records.push_back(std::move(record));
  out.unterminatedQuoteLine = reader.unterminatedQuoteLine();
  return out;
}

std::vector<std::string> csvFields(std::string_view text, char separator) {
  CsvReader reader(text, separator);
  CsvRecord record;
  // next returns false for an unterminated quote although it has filled the record, so that case
  // is tested separately.
  if (reader.next(record) || reader.unterminatedQuoteLine()) return std::move(record.fields);
  return {std::string()};
}

CsvWriter::CsvWriter(CsvLineEnd lineEnd, char separator) : lineEnd_(lineEnd), separator_(separator) {}

CsvWriter& CsvWriter::field(std::string_view text) {
  // The flag is needed because an empty first field adds no characters: "" then "b" must give
  // ",b".
  if (rowStarted_) text_.push_back(separator_);
  rowStarted_ = true;
  // A leading byte-order mark is quoted because CsvReader would otherwise skip it as the mark of
  // the text.
  const bool quote = text.find_first_of(std::string_view("\"\r\n", 3)) != std::string_view::npos ||
                     text.find(separator_) != std::string_view::npos ||
                     (text_.empty() && text.substr(0, kByteOrderMark.size()) == kByteOrderMark);
  if (!quote) {
    text_.append(text);
    return *this;
  }
  text_.push_back('"');
  for (char c : text) {
    if (c == '"') text_.push_back('"');
    text_.push_back(c);
  }
  text_.push_back('"');
  return *this;
}

CsvWriter& CsvWriter::fields(std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) field(t);
  return *this;
}

CsvWriter& CsvWriter::endRow() {
  text_ += lineEnd_ == CsvLineEnd::CrLf ? "\r\n" : "\n";
  rowStarted_ = false;
  return *this;
}

}  // namespace zv
