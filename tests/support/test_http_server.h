// An HTTP server for tests on 127.0.0.1 at a free port. It answers with the handlers a test
// sets, stops by itself after a number of requests or seconds, and at the end of its scope.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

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

 private:
  httplib::Server server_;
  std::thread thread_;
  std::thread watchdog_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stopping_{false};
  int maxRequests_;
  std::chrono::seconds lifetime_;
  int port_ = 0;
};

}  // namespace zv::test
