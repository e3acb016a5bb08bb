// What the settings say about every request to an outside service.
#pragma once
#include <cstddef>
#include <string>

#include "platform/http_client.h"

namespace zv {

struct Config;

// The setting answerSizeLimit (kilobytes) in bytes; the default cap when it is not set.
size_t answerSizeLimitBytes(const Config& config);

// A GET of url with the user agent, the time-out and the answer cap of the settings.
HttpRequest httpRequestFor(const Config& config, std::string url);

}  // namespace zv
