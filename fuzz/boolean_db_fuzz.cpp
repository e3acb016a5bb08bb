// "booldb.dat" text of any bytes through the record reader, the position rules and a rewrite.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "watchlists/boolean_db.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = zv::parseBooleanDbText(text);
  for (const std::string& line : lines) {
    check(line.find_first_of("\r\n") == std::string::npos);
    if (const auto record = zv::parseBooleanRecord(line)) {
      check(zv::booleanRecordLine(*record) == line);  // a record's line is the line read
      (void)zv::booleanRecordError(*record);
    }
  }
  // A rewrite keeps every line, damaged ones included.
  check(zv::parseBooleanDbText(zv::booleanDbText(lines)) == lines);
  return 0;
}
