// Quote-service answers of any bytes through the quote-line reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "company/company_download.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string name = "before", failure;
  double eps = -7, yest = -7, nyest = -7;
  const std::optional<std::string> exchange = zv::parseQuoteLine(text, name, eps, yest, nyest, &failure);
  // A refused line assigns nothing; an exchange comes only with every number read.
  if (!exchange) check(!failure.empty() && name == "before" && eps == -7 && yest == -7 && nyest == -7);
  if (exchange && !exchange->empty()) check(failure.empty());
  if (failure.empty()) check(eps == eps && yest == yest && nyest == nyest);
  check(zv::quoteFields(text).size() >= 1);
  const std::string plain = zv::replaceAmpersandEntities(text);
  check(plain.size() <= text.size());
  return 0;
}
