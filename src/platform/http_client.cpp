#include "platform/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace zv {

namespace {

// curl_global_init is not thread-safe; every client goes through this once.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Ends the transfer once the request's cancel flag is set (curl calls it about once a second
// even while nothing arrives).
int abortWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient() {
    initCurlOnce();
    handle_ = curl_easy_init();
  }
  ~CurlHttpClient() override {
    if (handle_) curl_easy_cleanup(handle_);
  }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResponse get(const HttpRequest& request) override {
    HttpResponse response;
    if (!handle_) {
      response.error = "the HTTP library could not be started";
      return response;
    }
    // Keeps the connection cache of the handle, drops every option of the last request.
    curl_easy_reset(handle_);
    curl_easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT,
                     static_cast<long>(request.timeoutSeconds > 0 ? request.timeoutSeconds : 60));
    if (!request.userAgent.empty()) curl_easy_setopt(handle_, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &response.body);
    if (request.cancel) {
      curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
      curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, request.cancel);
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(handle_);
    if (code != CURLE_OK) {
      response.error = errorText[0] ? errorText : curl_easy_strerror(code);
      response.status = 0;
      return response;
    }
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
  }

 private:
  CURL* handle_ = nullptr;
};

}  // namespace

std::string HttpResponse::failureText() const {
  if (!error.empty()) return error;
  return "HTTP status " + std::to_string(status);
}

std::unique_ptr<HttpClient> makeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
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

}  // namespace zv
