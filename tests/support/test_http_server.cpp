/*
 * Serves cpp-httplib on a loopback port from one thread while a second waits for the lifetime to
 * run out. Both endings, stop() and that watchdog, set stopping_ under stopLock_ and notify
 * stopped_, which also frees handlers waiting in holdAnswer().
 */
#include "support/test_http_server.h"

#include <stdexcept>

namespace zv::test {

TestHttpServer::TestHttpServer(int maxRequests, std::chrono::seconds lifetime)
    : maxRequests_(maxRequests), lifetime_(lifetime) {
  server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
    // With a limit of 2 the third request gets the 503 and skips the test's handlers; refused
    // requests are counted too.
    if (++requests_ > maxRequests_) {
      res.status = 503;
      res.set_content("request limit of the test server reached", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
}

TestHttpServer::~TestHttpServer() { stop(); }

std::string TestHttpServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server found no free port on 127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The socket already listens after the bind; wait for the accept loop all the same.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  watchdog_ = std::thread([this] {
    {
      std::unique_lock<std::mutex> lock(stopLock_);
      stopped_.wait_for(lock, lifetime_, [this] { return stopping_; });
      stopping_ = true;
    }
    stopped_.notify_all();  // releases held answers when the lifetime ran out
    server_.stop();
  });
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void TestHttpServer::stop() {
  {
    std::lock_guard<std::mutex> lock(stopLock_);
    stopping_ = true;
  }
  // Held handlers have to wake before the joins, since the listening thread ends only after its
  // running handlers return.
  stopped_.notify_all();
  server_.stop();
  // The joinable() checks let the destructor call stop() again, or without a start().
  if (watchdog_.joinable()) watchdog_.join();
  if (thread_.joinable()) thread_.join();
}

void TestHttpServer::holdAnswer() {
  std::unique_lock<std::mutex> lock(stopLock_);
  stopped_.wait(lock, [this] { return stopping_; });
}

HttpResponse ShortTimeOutClient::get(const HttpRequest& request) {
  // Keeps the caller's time-out for the test to check, then replaces it in a copy.
  asked = request.timeout;
  HttpRequest quick = request;
  quick.timeout = timeout_;
  return inner_.get(quick);
}

}  // namespace zv::test
