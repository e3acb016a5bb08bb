// CSV text of any bytes with each separator: records go forward through the text, and what the
// writer makes of the records reads back as the same records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/csv.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (char separator : {',', ';', '\t'}) {
    const zv::CsvText csv = zv::parseCsv(text, separator);
    int line = 0;
    zv::CsvWriter writer(separator == ';' ? zv::CsvLineEnd::Lf : zv::CsvLineEnd::CrLf, separator);
    for (const zv::CsvRecord& r : csv.records) {
      check(r.line > line);
      line = r.line;
      check(!r.fields.empty());
      for (const std::string& f : r.fields) writer.field(f);
      writer.endRow();
    }
    if (csv.unterminatedQuoteLine) check(*csv.unterminatedQuoteLine >= line);
    const zv::CsvText back = zv::parseCsv(writer.text(), separator);
    check(!back.unterminatedQuoteLine && back.records.size() == csv.records.size());
    for (size_t k = 0; k < back.records.size(); ++k) check(back.records[k].fields == csv.records[k].fields);
    check(!zv::csvFields(text, separator).empty());
  }
  return 0;
}
