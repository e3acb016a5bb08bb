#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/test_http_server.h"

namespace zv {
namespace {

TEST(HttpClientTest, AnswersStatusesAndFailures) {
  test::TestHttpServer server;
  server.server().Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("agent=" + req.get_header_value("User-Agent") + " q=" + req.get_param_value("s"), "text/plain");
  });
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content("late", "text/plain");
  });
  const std::string base = server.start();
  auto client = makeCurlHttpClient();

  HttpResponse ok = client->get({base + "ok?s=" + percentEncode("A&B"), "Tester/1", 10});
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.body, "agent=Tester/1 q=A&B");

  HttpResponse missing = client->get({base + "missing", "", 10});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "no such page");
  EXPECT_EQ(missing.failureText(), "HTTP status 404");

  HttpResponse slow = client->get({base + "slow", "", 1});
  EXPECT_FALSE(slow.ok());
  EXPECT_EQ(slow.status, 0);
  EXPECT_FALSE(slow.error.empty());

  // The same handle still works after a time-out.
  EXPECT_TRUE(client->get({base + "ok", "", 10}).ok());
}

TEST(HttpClientTest, RefusedConnectionIsAFailure) {
  auto client = makeCurlHttpClient();
  // Port 1 on loopback: nothing listens there.
  HttpResponse r = client->get({"http://127.0.0.1:1/", "", 5});
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
}

TEST(HttpClientTest, ACancelledRequestEndsWithoutItsAnswer) {
  std::atomic<bool> release{false};
  test::TestHttpServer server;
  server.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content("late", "text/plain");
  });
  const std::string base = server.start();
  auto client = makeCurlHttpClient();
  std::atomic<bool> cancel{false};
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  HttpRequest request{base + "held", "", 30};
  request.cancel = &cancel;
  const HttpResponse r = client->get(request);
  user.join();
  release = true;
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_NE(r.body, "late");
  cancel = false;  // the same handle, and a flag left clear, fetch as before
  EXPECT_EQ(client->get(request).body, "late");
}

TEST(HttpClientTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percentEncode("AB-c.d_e~9"), "AB-c.d_e~9");
  EXPECT_EQ(percentEncode("^IXIC"), "%5EIXIC");
  EXPECT_EQ(percentEncode("a b/../&x=1"), "a%20b%2F..%2F%26x%3D1");
  EXPECT_EQ(percentEncode(std::string("\xC3\xA9", 2)), "%C3%A9");
}

}  // namespace
}  // namespace zv
