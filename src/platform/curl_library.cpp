#include "platform/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace zv {

namespace {

// The oldest libcurl with every option the client sets (CURLOPT_PROTOCOLS_STR); an older one
// would ignore the restriction to http and https.
constexpr unsigned kOldestVersion = 0x075500;  // 7.85.0
constexpr const char* kOldestVersionText = "7.85.0";

struct Loaded {
  CurlLibrary api{};
  std::string problem;  // empty: api is complete
};

template <class F>
bool resolve(void* handle, const char* name, F& out, std::string& problem) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  if (!out && problem.empty()) problem = std::string(kCurlLibraryName) + " has no function " + name;
  return out != nullptr;
}

Loaded load() {
  Loaded l;
  // Never closed: libcurl and its TLS library do not support being unloaded.
  void* handle = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    l.problem = why ? why : std::string(kCurlLibraryName) + " not found";
    return l;
  }
  CurlLibrary& a = l.api;
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_version_info) versionInfo = nullptr;
  std::string& p = l.problem;
  resolve(handle, "curl_global_init", globalInit, p);
  resolve(handle, "curl_version_info", versionInfo, p);
  resolve(handle, "curl_easy_init", a.easyInit, p);
  resolve(handle, "curl_easy_cleanup", a.easyCleanup, p);
  resolve(handle, "curl_easy_reset", a.easyReset, p);
  resolve(handle, "curl_easy_setopt", a.easySetopt, p);
  resolve(handle, "curl_easy_perform", a.easyPerform, p);
  resolve(handle, "curl_easy_getinfo", a.easyGetinfo, p);
  resolve(handle, "curl_easy_strerror", a.easyStrerror, p);
  resolve(handle, "curl_url", a.url, p);
  resolve(handle, "curl_url_set", a.urlSet, p);
  resolve(handle, "curl_url_get", a.urlGet, p);
  resolve(handle, "curl_url_cleanup", a.urlCleanup, p);
  resolve(handle, "curl_free", a.freeMemory, p);
  if (!p.empty()) return l;
  const curl_version_info_data* version = versionInfo(CURLVERSION_NOW);
  if (!version || version->version_num < kOldestVersion) {
    p = std::string(kCurlLibraryName) + " is libcurl " + (version && version->version ? version->version : "?") +
        ", older than " + kOldestVersionText;
    return l;
  }
  // Not thread-safe itself: called once, under the once of curlLibrary().
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) p = std::string(kCurlLibraryName) + " could not be initialised";
  return l;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* problem) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.problem.empty()) {
    if (problem) *problem = loaded.problem;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace zv
