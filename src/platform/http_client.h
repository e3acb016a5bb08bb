// One blocking HTTP GET with a time-out: what the downloads, the company data and the screener
// need of the network. The libcurl adapter reuses one connection handle between requests.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

struct HttpRequest {
  std::string url;
  std::string userAgent;                      // empty: none sent
  int timeoutSeconds = 60;                    // the whole request, connection included
  const std::atomic<bool>* cancel = nullptr;  // when set, the request ends within a second or so
};

struct HttpResponse {
  long status = 0;    // the HTTP status; 0 when no answer came
  std::string body;   // the whole body as text
  std::string error;  // why no answer came (refused, time-out, ...); empty when one did
  // An answer with a 2xx status.
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  // For messages and the debug log: the error, or "HTTP status N".
  std::string failureText() const;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse get(const HttpRequest& request) = 0;
};

// libcurl; follows redirects, accepts any content encoding curl knows. Not thread-safe: one
// client per thread.
std::unique_ptr<HttpClient> makeCurlHttpClient();

// RFC 3986 percent-encoding of everything but the unreserved characters A-Z a-z 0-9 - . _ ~
// (so a symbol or a list name cannot change the shape of an address).
std::string percentEncode(std::string_view text);

}  // namespace zv
