// Answers of any bytes from the quote service and the profile pages, through the checks that
// decide whether anything is stored: a refused answer leaves every output and the cache as they
// were, an accepted one is the layout that was asked for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "company/company_download.h"
#include "company/eps_store.h"
#include "fuzz_check.h"
#include "platform/http_client.h"

using zv::fuzz::check;

namespace {

// Every request answers 200 with the fuzzer's bytes.
class FixedAnswer final : public zv::HttpClient {
 public:
  explicit FixedAnswer(std::string_view body) : body_(body) {}
  zv::HttpResponse get(const zv::HttpRequest&) override {
    zv::HttpResponse r;
    r.status = 200;
    r.body = std::string(body_);
    return r;
  }

 private:
  std::string_view body_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  FixedAnswer http(answer);
  zv::CompanyServices services;
  services.http = &http;

  zv::EPSStore eps;
  eps.readEPSText("QZAR,1\r\nOTHER,2\r\n");
  std::string why;
  if (eps.downloadEPS(services, "qzar", &why)) {
    check(zv::quoteLineProblem(answer, "tnnn").empty());
    check(eps.lines().size() == 2 && eps.lines()[0] == "OTHER,2");
    const std::string& line = eps.lines()[1];
    check(line.find('\n') == std::string::npos && (line.empty() || line.back() != '\r'));
    check(std::isfinite(eps.GetEPS("QZAR")));
  } else {
    check(!why.empty());
    check(eps.lines().size() == 2 && eps.lines()[0] == "QZAR,1" && eps.lines()[1] == "OTHER,2");
  }

  std::string name = "old", failure;
  double e = -7, yest = -7, nyest = -7;
  const std::optional<std::string> exchange = zv::downloadExchange(services, "QZAR", name, e, yest, nyest, failure);
  if (exchange) {
    check(zv::quoteLineProblem(answer, "ttnnn").empty());
    check(std::isfinite(e) && std::isfinite(yest) && std::isfinite(nyest));
    check(name.find('<') == std::string::npos && exchange->find('<') == std::string::npos);
  } else {
    check(!failure.empty() && name == "old" && e == -7 && yest == -7 && nyest == -7);
  }

  // A page that came is an answer; one without the markers (a fund's, an index's) gives nothing.
  std::string summary = "old", industry = "old";
  failure.clear();
  check(zv::getSummaryInfo(services, "QZAR", summary, industry, failure) && failure.empty());
  if (!zv::isProfilePage(answer)) check(summary.empty() && industry.empty());
  return 0;
}
