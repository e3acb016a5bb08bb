/*
 * Performs blocking GETs with a libcurl taken from curlLibrary(), next to helpers for addresses,
 * failure texts and answers. A request passes from get(), which turns exceptions into an error, to
 * follow(), which holds the deadline and judges redirects, to transfer(), which sets up the shared
 * handle for one exchange. During that exchange curl hands headers and body pieces to a BodySink,
 * which inflates and counts them straight into the response's body. Headers must reach the sink
 * before the body, because the first body piece fixes how the rest is decoded. When a transfer
 * fails, the sink's own reason takes precedence over curl's.
 */
#include "platform/http_client.h"

#include <zlib.h>

#include <chrono>
#include <new>

#include "common/text.h"
#include "platform/curl_library.h"

namespace zv {

namespace {

// Ends the transfer once the request's cancel flag is set (curl calls it about once a second
// even while nothing arrives).
int abortWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, so a cancelled request comes
  // back from transfer() as an ordinary error.
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The body as it arrives, inflated here rather than by curl: curl ends a gzip stream cut short
// without an error, and only the inflater knows whether the stream reached its end.
class BodySink {
 public:
  BodySink(std::string* body, size_t limit) : body_(body), limit_(limit) {}
  ~BodySink() {
    if (inflating_) inflateEnd(&z_);
  }
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;

  // A header line of the answer; a status line begins the headers of another answer.
  void header(std::string_view line) {
    // One transfer can bring several header blocks, such as an interim 1xx answer before the final
    // one; the values of the earlier block must not decide how the final body is read.
    if (line.rfind("HTTP/", 0) == 0) {
      encoding_.clear();
      retryAfter_.clear();
    }
    constexpr std::string_view kRetry = "retry-after:";
    if (line.size() > kRetry.size() && equalsIgnoringCase(line.substr(0, kRetry.size()), kRetry))
      retryAfter_ = std::string(trimmed(line.substr(kRetry.size(), 64), " \t\r\n"));
    constexpr std::string_view kName = "content-encoding:";
    if (line.size() > kName.size() && equalsIgnoringCase(line.substr(0, kName.size()), kName)) {
      encoding_ = std::string(trimmed(line.substr(kName.size()), " \t\r\n"));
      for (char& c : encoding_) c = lowerChar(c);
    }
  }
  // False ends the transfer; error() says why.
  bool take(const char* data, size_t n) {
    // The choice waits for the first body piece because the headers are complete by then. An
    // answer without a body never starts the inflater, so whole() holds for it even if it names an
    // encoding.
    if (!started_) {
      started_ = true;
      if (encoding_ == "gzip" || encoding_ == "x-gzip" || encoding_ == "deflate") {
        // 32 added: a gzip or a zlib header, whichever the stream has.
        if (inflateInit2(&z_, 15 + 32) != Z_OK) return failWith("out of memory");
        // Set only once inflateInit2 has succeeded, since the destructor calls inflateEnd on the
        // strength of this flag.
        inflating_ = true;
      } else if (!encoding_.empty() && encoding_ != "identity") {
        return failWith("the answer is in the encoding \"" + encoding_ + "\", which is not read here");
      }
    }
    if (!inflating_) return append(data, n);
    if (ended_) return true;  // bytes after the stream's end are not part of it
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = static_cast<uInt>(n);
    char out[1 << 14];
    // One piece of input may inflate to many times its size. Each pass yields at most 16 KB and
    // goes through append(), so the cap stops a hugely expanding stream early instead of after it
    // has been unpacked.
    while (z_.avail_in > 0 && !ended_) {
      z_.next_out = reinterpret_cast<Bytef*>(out);
      z_.avail_out = sizeof out;
      const int r = inflate(&z_, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible with this input, so it is not damage;
      // the loop is left below and the next piece continues the stream.
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
        return failWith("the answer's " + encoding_ + " stream is damaged");
      if (!append(out, sizeof out - z_.avail_out)) return false;
      ended_ = r == Z_STREAM_END;
      if (r == Z_BUF_ERROR) break;
    }
    return true;
  }
  // After the transfer: whether an encoded body came to its end.
  bool whole() const { return !inflating_ || ended_; }
  bool tooLarge() const { return tooLarge_; }
  const std::string& error() const { return error_; }
  const std::string& retryAfter() const { return retryAfter_; }

 private:
  bool append(const char* data, size_t n) {
    // Written as a subtraction because size plus n could overflow, while the body never exceeds
    // the limit and so the difference cannot wrap. With a limit of 100 and 90 bytes held, 10 more
    // are taken and 11 are refused.
    if (n > limit_ - body_->size()) {
      tooLarge_ = true;
      return false;
    }
    try {
      body_->append(data, n);
    } catch (const std::bad_alloc&) {
      return failWith("out of memory");
    }
    return true;
  }
  bool failWith(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Not owned: it is the body of the response in transfer(), which is declared before the sink and
  // outlives it.
  std::string* body_;
  size_t limit_;
  std::string encoding_, retryAfter_;
  z_stream z_{};
  bool started_ = false, inflating_ = false, ended_ = false, tooLarge_ = false;
  std::string error_;
};

// Returning less than it was given ends the transfer with CURLE_WRITE_ERROR; no exception may
// cross curl's C frames.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  return static_cast<BodySink*>(user)->take(data, n) ? n : 0;
}

size_t readHeader(char* data, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  static_cast<BodySink*>(user)->header(std::string_view(data, n));
  return n;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = lowerChar(c);
  return text;
}

struct UrlParts {
  std::string scheme, host, port;
};

// Scheme, host and port (the scheme's own when none is written) of an absolute address, the
// names lower-cased; empty when it does not parse.
UrlParts urlParts(std::string_view url) {
  UrlParts parts;
  const CurlLibrary* curl = curlLibrary();
  CURLU* u = curl ? curl->url() : nullptr;
  if (!u) return parts;
  // The copy supplies the terminating null that curl needs and a string_view need not have.
  if (curl->urlSet(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    const auto part = [&](CURLUPart which, unsigned flags) {
      char* text = nullptr;
      std::string out;
      if (curl->urlGet(u, which, &text, flags) == CURLUE_OK && text) out = lowerCase(text);
      // The text was allocated by curl, so it must go back through curl's own free function; after
      // a failed urlGet it is null, which that function accepts.
      curl->freeMemory(text);
      return out;
    };
    parts.scheme = part(CURLUPART_SCHEME, 0);
    parts.host = part(CURLUPART_HOST, 0);
    parts.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  }
  curl->urlCleanup(u);
  return parts;
}

using Clock = std::chrono::steady_clock;

std::string httpUnavailableText(const std::string& problem) {
  return "the HTTP library " + std::string(kCurlLibraryName) + " cannot be loaded (" + problem + ")";
}

class CurlHttpClient final : public HttpClient {
 public:
  // A client is constructed even when the library or the handle cannot be had; follow() then
  // reports the reason on each request.
  CurlHttpClient() : curl_(curlLibrary(&problem_)) {
    if (curl_) handle_ = curl_->easyInit();
  }
  ~CurlHttpClient() override {
    if (handle_) curl_->easyCleanup(handle_);
  }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResponse get(const HttpRequest& request) override {
    HttpResponse response;
    try {
      response = follow(request);
    } catch (const std::exception& e) {
      response = {};
      response.error = e.what();
    }
    return response;
  }

 private:
  // The request and the redirects it may follow, one transfer each, within one time-out.
  HttpResponse follow(const HttpRequest& request) {
    HttpResponse response;
    if (!curl_) {
      response.error = httpUnavailableText(problem_);
      return response;
    }
    if (!handle_) {
      response.error = "the HTTP library could not be started";
      return response;
    }
    const auto timeout = request.timeout.count() > 0 ? request.timeout : std::chrono::seconds(60);
    // Fixed once, before the first transfer, so redirects share the time: with a limit of 8
    // seconds and 3 spent on the first answer, the next transfer gets at most 5.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string url = request.url;
    for (int redirects = 0;; ++redirects) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The cast drops fractions, so less than a millisecond left counts as 0. That must not reach
      // transfer(), because curl takes a time-out of 0 as no time-out at all.
      if (left.count() <= 0) {
        response = {};
        response.error = timeOutText(timeout);
        response.timedOut = true;
        return response;
      }
      response = transfer(request, url, left);
      if (response.timedOut) response.error = timeOutText(timeout);
      if (!response.error.empty()) return response;
      char* location = nullptr;
      const bool redirect = response.status >= 300 && response.status < 400 &&
                            curl_->easyGetinfo(handle_, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location;
      if (!redirect) return response;
      // The text belongs to the handle and does not survive the next transfer, so it is copied
      // here.
      const std::string next = location;
      // The counter holds the redirects already followed: with a maximum of 5, the sixth is
      // refused, after six transfers. Comparing with the previous address is enough to stay at the
      // first origin, as each accepted step keeps it.
      std::string refusal = redirects == kMaxRedirects ? std::string(kTooManyRedirects) : redirectRefusal(url, next);
      if (!refusal.empty()) {
        response = {};
        response.error = std::move(refusal);
        return response;
      }
      url = next;
    }
  }

  HttpResponse transfer(const HttpRequest& request, const std::string& url, std::chrono::milliseconds timeout) {
    HttpResponse response;
    // Keeps the connection cache of the handle, drops every option of the last request.
    curl_->easyReset(handle_);
    curl_->easySetopt(handle_, CURLOPT_URL, url.c_str());
    curl_->easySetopt(handle_, CURLOPT_HTTPGET, 1L);
    // Redirects are followed by follow(), which checks each one.
    curl_->easySetopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_->easySetopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_->easySetopt(handle_, CURLOPT_NOSIGNAL, 1L);
    // Asked for and inflated by the sink, which alone sees a stream cut short.
    if (request.compressed) curl_->easySetopt(handle_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Set even when no compression was asked for, since a server may compress anyway; the sink
    // goes by the header of the answer.
    curl_->easySetopt(handle_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // A length announced above the cap fails before the body comes; the sink counts the rest.
    curl_->easySetopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxAnswerBytes));
    curl_->easySetopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    if (!request.userAgent.empty()) curl_->easySetopt(handle_, CURLOPT_USERAGENT, request.userAgent.c_str());
    // The handle holds the addresses of the sink and of errorText below, so both must live until
    // easyPerform returns.
    BodySink sink(&response.body, request.maxAnswerBytes);
    curl_->easySetopt(handle_, CURLOPT_WRITEFUNCTION, appendBody);
    curl_->easySetopt(handle_, CURLOPT_WRITEDATA, &sink);
    curl_->easySetopt(handle_, CURLOPT_HEADERFUNCTION, readHeader);
    curl_->easySetopt(handle_, CURLOPT_HEADERDATA, &sink);
    if (request.cancel) {
      // Curl leaves its progress callback off by default; without this line the cancel flag would
      // not be looked at.
      curl_->easySetopt(handle_, CURLOPT_NOPROGRESS, 0L);
      curl_->easySetopt(handle_, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
      curl_->easySetopt(handle_, CURLOPT_XFERINFODATA, request.cancel);
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_->easySetopt(handle_, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_->easyPerform(handle_);
    if (code != CURLE_OK) {
      // What arrived before the failure is dropped, so a caller never takes part of a body for an
      // answer.
      response.body = std::string();
      response.status = 0;
      response.timedOut = code == CURLE_OPERATION_TIMEDOUT;  // follow() names the whole limit
      // When the sink stops a transfer, curl knows only a write error, so the sink is asked first.
      // Its size flag is tested apart because append() sets no error text for it.
      if (sink.tooLarge() || code == CURLE_FILESIZE_EXCEEDED)
        response.error = kAnswerTooLarge;
      else if (!sink.error().empty())
        response.error = sink.error();
      else
        response.error = errorText[0] ? errorText : curl_->easyStrerror(code);
      return response;
    }
    if (!sink.whole()) {
      response = {};
      response.error = kAnswerCutShort;
      return response;
    }
    // An HTTP failure such as 404 also gets here, with its status and body and an empty error,
    // because curl counts it as a completed transfer.
    curl_->easyGetinfo(handle_, CURLINFO_RESPONSE_CODE, &response.status);
    response.retryAfter = sink.retryAfter();
    return response;
  }

  std::string problem_;  // why curl_ is null (set before it)
  const CurlLibrary* curl_;
  CURL* handle_ = nullptr;
};

}  // namespace

std::string HttpResponse::failureText() const {
  if (!error.empty()) return error;
  return "HTTP status " + std::to_string(status);
}

std::unique_ptr<HttpClient> makeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

std::string httpUnavailableReason() {
  std::string problem;
  return curlLibrary(&problem) ? std::string() : httpUnavailableText(problem);
}

std::string originOf(std::string_view url) {
  const UrlParts p = urlParts(url);
  return p.host.empty() ? std::string() : p.scheme + "://" + p.host + ":" + p.port;
}

std::string redirectRefusal(std::string_view from, std::string_view to) {
  const UrlParts a = urlParts(from), b = urlParts(to);
  // Without the test for an empty host, two addresses that do not parse would compare as equal and
  // the redirect would be allowed.
  if (b.host.empty() || b.host != a.host)
    return std::string(kRedirectToOtherHost) + (b.host.empty() ? "" : " (" + b.host + ")");
  // Tested before the port, since a change of scheme usually changes the default port too: http to
  // https is reported as that, not as port 80 to 443.
  if (a.scheme != b.scheme) return std::string(a.scheme == "https" ? kRedirectToHttp : kRedirectToHttps);
  if (a.port != b.port) return std::string(kRedirectToOtherPort) + " (" + b.port + ")";
  return {};
}

std::string timeOutText(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  if (ms % 1000 == 0) return "timed out after " + std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return "timed out after " + std::to_string(ms) + " milliseconds";
}

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A plain char may be negative above 0x7F and would then index outside kHex. As unsigned, 0xC3
    // gives 12 and 3, hence "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

bool jsonDepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and expose its brackets to the count.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket at depth 0 is ignored; a negative depth would let later brackets nest
      // deeper than the limit unnoticed.
      --depth;
    }
  }
  return true;
}

std::string answerExcerpt(std::string_view body, size_t firstBytes) {
  std::string out = "\"";
  for (char c : body.substr(0, firstBytes)) out += (c == '\r' || c == '\n') ? ' ' : c;
  // The dots appear only when something was left out: "abcde" with firstBytes 3 gives "abc..." (5
  // bytes).
  out += body.size() > firstBytes ? "...\" (" : "\" (";
  out += std::to_string(body.size()) + " bytes)";
  return out;
}

}  // namespace zv
