// One blocking HTTP GET with a time-out: what the downloads, the company data and the screener
// need of the network. The libcurl adapter reuses one connection handle between requests; the
// library is loaded only when a program makes its first request.
// Every answer is held to one rule: capped in size (decompressed), whole (a compressed stream
// that reached its end), redirects only to the same origin (scheme, host and
// port), a bounded number of them, and one time limit over the request and its redirects.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

// The cap of an answer unless the request says otherwise: far above any answer of the services
// (a price history of 1,001 days is under 100 kB), far below what would hurt the machine.
inline constexpr size_t kDefaultMaxAnswerBytes = size_t{4} << 20;
// Redirects one request follows at most.
inline constexpr int kMaxRedirects = 5;
// The nesting a JSON answer may have; the chart answer needs fewer than ten levels.
inline constexpr int kMaxJsonDepth = 64;

// The failure texts of the HTTP layer, as the per-symbol lines and the debug log show them.
inline constexpr std::string_view kAnswerTooLarge = "answer too large";
inline constexpr std::string_view kRedirectToOtherHost = "redirected to another host";
inline constexpr std::string_view kRedirectToOtherPort = "redirected to another port";
inline constexpr std::string_view kRedirectToHttp = "redirected from https to http";
inline constexpr std::string_view kRedirectToHttps = "redirected from http to https";
inline constexpr std::string_view kTooManyRedirects = "too many redirects";
inline constexpr std::string_view kAnswerCutShort = "the answer was cut short (its compressed stream ends early)";

struct HttpRequest {
  std::string url;
  std::string userAgent;  // empty: none sent
  // The whole request, connection and redirects included; none or less: a minute.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  const std::atomic<bool>* cancel = nullptr;  // when set, the request ends within a second or so
  // The answer's body after decoding (gzip and the like are counted as they inflate); a larger
  // one ends the request with the error kAnswerTooLarge.
  size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
  // Asks for gzip or deflate; false asks for the answer as it is.
  bool compressed = true;
};

struct HttpResponse {
  long status = 0;         // the HTTP status; 0 when no answer came
  std::string body;        // the whole body as text
  std::string error;       // why no answer came (refused, time-out, too large, ...); empty when one did
  bool timedOut = false;   // the error is the time limit's (timeOutText)
  std::string retryAfter;  // the answer's Retry-After, as it came; empty when it has none
  // An answer with a 2xx status.
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  bool tooLarge() const { return error == kAnswerTooLarge; }
  // For messages and the debug log: the error, or "HTTP status N".
  std::string failureText() const;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Never throws: every failure (memory included) comes back as the response's error.
  virtual HttpResponse get(const HttpRequest& request) = 0;
};

// libcurl; follows the redirects the rule above allows; asks for gzip or deflate and inflates
// the answer itself, so that one whose stream ends early fails with kAnswerCutShort.
// Not thread-safe: one client per thread. The library is loaded with the first client; when it
// cannot be, every get() fails with the text of httpUnavailableReason().
std::unique_ptr<HttpClient> makeCurlHttpClient();

// Why no request can be made (the HTTP library cannot be loaded, with the loader's reason), or
// empty when requests can be made. Loads the library on the first call.
std::string httpUnavailableReason();

// Why a redirect from one address to another is not followed (one of the texts above, with the
// host or port asked for); empty when it is allowed: the same scheme, host and port (a port left
// out is the scheme's own).
std::string redirectRefusal(std::string_view from, std::string_view to);

// "scheme://host:port" of an address (the port the scheme's own when none is written), the names
// lower-cased; empty when it does not parse.
std::string originOf(std::string_view url);

// The error of a request that ran out of its time: "timed out after 8 seconds", the limit of the
// whole request (redirects and retries included), whatever part of it was left for the last try.
std::string timeOutText(std::chrono::milliseconds limit);

// RFC 3986 percent-encoding of everything but the unreserved characters A-Z a-z 0-9 - . _ ~
// (so a symbol or a list name cannot change the shape of an address).
std::string percentEncode(std::string_view text);

// True when no array or object of the JSON text nests deeper than maxDepth (strings and their
// escapes skipped); checked before a parser builds the document.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// An answer for the debug log: its first bytes (line ends as blanks) and its length.
std::string answerExcerpt(std::string_view body, size_t firstBytes = 200);

}  // namespace zv
