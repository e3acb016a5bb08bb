// libcurl loaded on the first request rather than linked: a program that makes no request
// starts without the network stack (curl with its TLS, Kerberos, LDAP, SSH and IDN libraries).
#pragma once
#include <curl/curl.h>

#include <string>

namespace zv {

// The functions of libcurl the HTTP client calls.
struct CurlLibrary {
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_reset) easyReset;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_url) url;
  decltype(&curl_url_set) urlSet;
  decltype(&curl_url_get) urlGet;
  decltype(&curl_url_cleanup) urlCleanup;
  decltype(&curl_free) freeMemory;
};

// The shared object loaded, by its soname.
inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// The library, loaded and initialised on the first call (thread-safe) and kept for the life of
// the process; null when it cannot be used, with *problem set to why.
const CurlLibrary* curlLibrary(std::string* problem = nullptr);

}  // namespace zv
