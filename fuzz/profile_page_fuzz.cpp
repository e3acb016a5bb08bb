// Company-profile pages of any bytes through the summary and industry cuts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "company/company_download.h"
#include "fuzz_check.h"

using zv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  std::string summary = "old", industry = "old";
  zv::parseProfilePage(page, summary, industry);
  // Both are cut out of the page.
  check(summary.size() <= page.size());
  check(industry.size() <= page.size());
  check(summary.empty() || page.find(summary) != std::string_view::npos);
  return 0;
}
