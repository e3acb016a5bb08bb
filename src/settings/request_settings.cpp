/*
 * Turns the stored settings into the size cap, time-out and user agent that a request carries.
 */
#include "settings/request_settings.h"

#include "settings/config.h"

namespace zv {

size_t answerSizeLimitBytes(const Config& config) {
  return config.answerSizeLimit > 0 ? static_cast<size_t>(config.answerSizeLimit) * 1024 : kDefaultMaxAnswerBytes;
}

HttpRequest httpRequestFor(const Config& config, std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  request.userAgent = config.userAgent;
  // A setting of 0 or below becomes 60 seconds; 15 stays 15.
  request.timeout = std::chrono::seconds(config.requestTimeout > 0 ? config.requestTimeout : 60);
  request.maxAnswerBytes = answerSizeLimitBytes(config);
  return request;
}

}  // namespace zv
