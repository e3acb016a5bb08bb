// An HTTP server for tests on 127.0.0.1 at a free port. It answers with the handlers a test
// sets, stops by itself after a number of requests or seconds, and at the end of its scope.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http_client.h"

namespace zv::test {

class TestHttpServer {
 public:
  explicit TestHttpServer(int maxRequests = 2000, std::chrono::seconds lifetime = std::chrono::seconds(60));
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Handlers are set before start(); the pattern is a cpp-httplib regular expression.
  httplib::Server& server() { return server_; }
  // Starts listening; returns the base address "http://127.0.0.1:PORT/".
  std::string start();
  int requests() const { return requests_.load(); }
  void stop();
  // For a handler that must not answer in time: returns once the server stops (at the latest
  // when its lifetime is over).
  void holdAnswer();

 private:
  httplib::Server server_;
  std::thread thread_;
  std::thread watchdog_;
  std::atomic<int> requests_{0};
  std::mutex stopLock_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  int maxRequests_;
  std::chrono::seconds lifetime_;
  int port_ = 0;
};

// A client whose requests time out after timeout whatever they ask for: the settings give whole
// seconds, and a test of a server that never answers need not wait that long.
class ShortTimeOutClient : public HttpClient {
 public:
  explicit ShortTimeOutClient(HttpClient& inner, std::chrono::milliseconds timeout = std::chrono::milliseconds(100))
      : inner_(inner), timeout_(timeout) {}
  HttpResponse get(const HttpRequest& request) override;
  std::chrono::milliseconds asked{0};  // the time-out the last request asked for

 private:
  HttpClient& inner_;
  std::chrono::milliseconds timeout_;
};

}  // namespace zv::test
