// "eps.dat" of any bytes through the cache's reading rules, a write and a second reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/csv.h"
#include "company/eps_store.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zv::EPSStore store;
  store.readEPSText(text);
  std::string written;
  for (const std::string& line : store.lines()) {
    check(line.find('\n') == std::string::npos);
    written += line + "\r\n";
    check(store.CheckExists(zv::csvFields(line).front()));  // a line's key is its first CSV field
  }
  // What the cache writes reads back the same, unless a line kept a carriage return of its own.
  if (written.find("\r\r") == std::string::npos) {
    zv::EPSStore again;
    again.readEPSText(written);
    check(again.lines() == store.lines());
  }
  store.SetEPS("QZAR", 1.5);
  check(store.GetEPS("qzar") == 1.5);
  return 0;
}
