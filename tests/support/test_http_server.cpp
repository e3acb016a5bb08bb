#include "support/test_http_server.h"

#include <stdexcept>

namespace zv::test {

TestHttpServer::TestHttpServer(int maxRequests, std::chrono::seconds lifetime)
    : maxRequests_(maxRequests), lifetime_(lifetime) {
  server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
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
    const auto end = std::chrono::steady_clock::now() + lifetime_;
    while (!stopping_ && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server_.stop();
  });
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void TestHttpServer::stop() {
  stopping_ = true;
  server_.stop();
  if (watchdog_.joinable()) watchdog_.join();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zv::test
