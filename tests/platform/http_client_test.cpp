/*
 * Runs the curl-based client against a local httplib server, and checks its URL, redirect, JSON
 * and text helpers directly. A networked test registers its routes, calls start() for a base
 * address that ends in a slash, then passes base plus a path to get() and inspects the
 * HttpResponse. Failures come back in that response and not as exceptions, so checks read ok(),
 * error, failureText() and body. Handlers capture test locals by reference, so those locals must
 * outlive the requests.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/test_http_server.h"

namespace zv {
namespace {

// One client makes four requests in a row, so this also checks that an error status or a time-out
// leaves nothing behind that spoils the next request.
TEST(HttpClientTest, AnswersStatusesAndFailures) {
  test::TestHttpServer server;
  server.server().Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("agent=" + req.get_header_value("User-Agent") + " q=" + req.get_param_value("s"), "text/plain");
  });
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // The answer has to come later than the client's 100 ms limit, or the time-out checked below
    // is not reached.
    server.holdAnswer();
    res.set_content("late", "text/plain");
  });
  const std::string base = server.start();
  auto client = makeCurlHttpClient();

  // percentEncode turns A&B into A%26B. Sent raw, the & would end the parameter and the server
  // would see only q=A.
  HttpResponse ok = client->get({base + "ok?s=" + percentEncode("A&B"), "Tester/1", std::chrono::seconds(10)});
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.body, "agent=Tester/1 q=A&B");

  HttpResponse missing = client->get({base + "missing", "", std::chrono::seconds(10)});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status, 404);
  // An error status still delivers its body, and the failure text is then built from the status.
  EXPECT_EQ(missing.body, "no such page");
  EXPECT_EQ(missing.failureText(), "HTTP status 404");

  HttpResponse slow = client->get({base + "slow", "", std::chrono::milliseconds(100)});
  EXPECT_FALSE(slow.ok());
  // With no answer received the status stays 0, so the error text is what tells the caller why.
  EXPECT_EQ(slow.status, 0);
  EXPECT_FALSE(slow.error.empty());

  // The same handle still works after a time-out.
  EXPECT_TRUE(client->get({base + "ok", "", std::chrono::seconds(10)}).ok());
}

TEST(HttpClientTest, ATextAnswerTheServerCompressesComesBackAsSent) {
  std::string text;
  // The varying number (0, 7919, 15838, ...) keeps the rows from being one repeated line, while
  // the text still compresses well. About 13000 rows are needed, so the product stays near 100
  // million and fits an int.
  for (int i = 0; text.size() < 300000; ++i) text += "2024-01-02," + std::to_string(i * 7919 % 100003) + ",1,2,3\n";
  test::TestHttpServer server(5, std::chrono::seconds(30));
  server.server().Get("/text",
                      [&](const httplib::Request&, httplib::Response& res) { res.set_content(text, "text/csv"); });
  const std::string base = server.start();
  const HttpResponse r = makeCurlHttpClient()->get({base + "text", "", std::chrono::seconds(10)});
  EXPECT_TRUE(r.ok()) << r.failureText();
  // The body must equal the text before compression, so the client has to undo the encoding itself
  // and lose nothing at the end of a long answer.
  EXPECT_EQ(r.body, text);
}

TEST(HttpClientTest, RefusedConnectionIsAFailure) {
  auto client = makeCurlHttpClient();
  // Port 1 on loopback: nothing listens there.
  HttpResponse r = client->get({"http://127.0.0.1:1/", "", std::chrono::seconds(5)});
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
}

// The user cancels once the server holds the request: no timer decides when that is.
TEST(HttpClientTest, ACancelledRequestEndsWithoutItsAnswer) {
  // arrived is set by the handler and lets the user thread cancel. release is set by the test
  // after get() has returned and lets the handler finish.
  std::promise<void> arrived, release;
  std::shared_future<void> released = release.get_future().share();
  // Only the first request may signal and wait: a second set_value() on the same promise would
  // throw. The later request finds false here and is answered at once.
  std::atomic<bool> first{true};
  // Declared after the promises, the future and the flag that its handler uses, so it is destroyed
  // before them.
  test::TestHttpServer server;
  server.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    if (first.exchange(false)) {
      arrived.set_value();
      released.wait_for(std::chrono::seconds(10));
    }
    res.set_content("late", "text/plain");
  });
  const std::string base = server.start();
  auto client = makeCurlHttpClient();
  std::atomic<bool> cancel{false};
  std::thread user([&] {
    // The waits are bounded at 10 seconds so that a request that never arrives fails the test
    // instead of hanging it. The request's own limit is 30 seconds, so cancelling, not a time-out,
    // is what should end it.
    arrived.get_future().wait_for(std::chrono::seconds(10));
    cancel = true;
  });
  HttpRequest request{base + "held", "", std::chrono::seconds(30)};
  // The request holds only a pointer, so the flag must live as long as the request is used.
  // Another thread writes it during get(), hence the atomic.
  request.cancel = &cancel;
  const HttpResponse r = client->get(request);
  // Joined before the flag is cleared below. A thread still running could set it again and cancel
  // the second fetch.
  user.join();
  release.set_value();
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_NE(r.body, "late");
  cancel = false;  // the same handle, and a flag left clear, fetch as before
  EXPECT_EQ(client->get(request).body, "late");
}

// size bytes of 'z' as one gzip stream.
std::string gzipOf(size_t size) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const std::string chunk(1 << 20, 'z');
  std::string out;
  char buffer[1 << 16];
  for (size_t fed = 0; fed < size;) {
    const size_t n = std::min(chunk.size(), size - fed);
    fed += n;
    // Each piece starts at the same place because the bytes are all equal. The cast only satisfies
    // zlib's non-const pointer, as deflate does not write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(n);
    // Z_FINISH goes with the last piece only. For 100000 bytes that is the first pass; for 64 MiB
    // it is the 64th.
    const int flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer means more output may be waiting, so deflate is called again
    // until it leaves room. By then the piece is used up and the next one can be set.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

TEST(HttpClientTest, AnswersOverTheCapOrCutShortFailCleanlyAndTheClientGoesOn) {
  test::TestHttpServer server(50, std::chrono::seconds(30));
  // Without end: only the cap stops it.
  server.server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      static const std::string chunk(1 << 16, 'x');
      // Passing on the result of write ends the stream once the client has hung up.
      return sink.write(chunk.data(), chunk.size());
    });
  });
  server.server().Get("/announced", [](const httplib::Request&, httplib::Response& res) {
    // 300 KiB against the 256 KiB cap used below, sent with a Content-Length, so the excess is
    // known before the body arrives.
    res.set_content(std::string(300 * 1024, 'x'), "application/octet-stream");
  });
  // 64 MB of inflated text from well under 100 kB on the wire.
  const std::string bomb = gzipOf(size_t{64} << 20);
  // The compressed answer must fit well within the 256 KiB cap. Otherwise its size on the wire
  // would trip the cap and the count of inflated bytes would go untested.
  ASSERT_LT(bomb.size(), 100u * 1024);
  server.server().Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(bomb, "application/octet-stream");
  });
  const std::string small = gzipOf(1000);
  server.server().Get("/small", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(small, "application/octet-stream");
  });
  // Cut mid-way, with a length that matches what is sent: curl itself sees nothing wrong.
  const std::string whole = gzipOf(100000);
  server.server().Get("/cut", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    // The last 8 bytes of a gzip stream are its checksum and length. The data itself is complete
    // here, so only a check that the stream reached its end notices the cut.
    res.set_content(whole.substr(0, whole.size() - 8), "application/octet-stream");
  });
  server.server().Get("/damaged", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    // The 10-byte gzip header is kept, so the stream starts out valid. The first 0xff then
    // announces a block type that deflate does not allow.
    res.set_content(std::string(whole.substr(0, 10)) + std::string(200, '\xff'), "application/octet-stream");
  });
  server.server().Get("/brotli", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "br");
    res.set_content("\x0b\x02\x80hi\x03", "application/octet-stream");
  });
  const std::string base = server.start();
  auto client = makeCurlHttpClient();
  const struct {
    const char *path, *error;
  } broken[] = {{"cut", "the answer was cut short (its compressed stream ends early)"},
                {"damaged", "the answer's gzip stream is damaged"},
                {"brotli", "the answer is in the encoding \"br\", which is not read here"}};
  for (const auto& b : broken) {
    const HttpResponse r = client->get({base + b.path, "", std::chrono::seconds(20)});
    EXPECT_EQ(r.failureText(), b.error) << b.path;
    // Text inflated before the fault showed must not reach the caller as if it were an answer.
    EXPECT_TRUE(r.body.empty()) << b.path;
  }
  // Three ways past the cap: a body without a stated length, one whose length is stated, and one
  // that is small until inflated.
  for (const char* path : {"endless", "announced", "bomb"}) {
    HttpRequest request{base + path, "", std::chrono::seconds(20)};
    request.maxAnswerBytes = 256 * 1024;
    const HttpResponse r = client->get(request);
    EXPECT_FALSE(r.ok()) << path;
    EXPECT_TRUE(r.tooLarge()) << path << ": " << r.failureText();
    EXPECT_EQ(r.failureText(), "answer too large") << path;
    EXPECT_TRUE(r.body.empty()) << path;
  }
  HttpRequest request{base + "small", "", std::chrono::seconds(20)};
  request.maxAnswerBytes = 1000;  // the inflated size is what counts, and 1000 bytes fit
  const HttpResponse r = client->get(request);
  EXPECT_TRUE(r.ok()) << r.failureText();
  EXPECT_EQ(r.body, std::string(1000, 'z'));
  // One byte under the inflated size is refused, so the cap is the largest size still accepted.
  request.maxAnswerBytes = 999;
  EXPECT_TRUE(client->get(request).tooLarge());
}

TEST(HttpClientTest, RedirectsStayOnTheHostAndAreBounded) {
  test::TestHttpServer server(50, std::chrono::seconds(30));
  std::atomic<int> finals{0};
  server.server().Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hop2"); });
  // Without a leading slash the target is resolved against /hop2 and gives /final.
  server.server().Get("/hop2", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("final", 307); });
  server.server().Get("/final", [&](const httplib::Request&, httplib::Response& res) {
    ++finals;
    res.set_content("arrived", "text/plain");
  });
  server.server().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  // Filled by start() below. The /away handler captures it by reference because the port is not
  // known while routes are registered.
  std::string base;
  server.server().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    // The same machine under another name is another host.
    res.set_redirect(std::string(base).replace(base.find("127.0.0.1"), 9, "localhost") + "final");
  });
  base = server.start();
  auto client = makeCurlHttpClient();
  HttpResponse r = client->get({base + "hop", "", std::chrono::seconds(10)});
  EXPECT_TRUE(r.ok()) << r.failureText();
  EXPECT_EQ(r.body, "arrived");
  EXPECT_EQ(finals, 1);

  const int before = server.requests();
  r = client->get({base + "loop", "", std::chrono::seconds(10)});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failureText(), "too many redirects");
  // The first request plus the redirects that are followed. The redirect after those is refused
  // without being sent.
  EXPECT_EQ(server.requests() - before, 1 + kMaxRedirects);

  r = client->get({base + "away", "", std::chrono::seconds(10)});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failureText(), "redirected to another host (localhost)");
  // Still 1 from the first fetch, so the refused target was never requested.
  EXPECT_EQ(finals, 1);
}

TEST(HttpClientTest, ARedirectToAnotherPortOfTheHostIsNotFollowed) {
  test::TestHttpServer other(5, std::chrono::seconds(30));
  other.server().Get("/final",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  const std::string otherBase = other.start();
  test::TestHttpServer server(5, std::chrono::seconds(30));
  server.server().Get("/away",
                      [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(otherBase + "final"); });
  const std::string base = server.start();
  // The text before the port is 17 characters and one slash follows it. For port 40123 the base
  // has 23 characters, so 23 - 18 = 5 digits are taken.
  const std::string port = otherBase.substr(17, otherBase.size() - 18);  // "http://127.0.0.1:" PORT "/"
  const HttpResponse r = makeCurlHttpClient()->get({base + "away", "", std::chrono::seconds(10)});
  EXPECT_EQ(r.failureText(), "redirected to another port (" + port + ")");
  EXPECT_EQ(other.requests(), 0);
}

// The hop uses about 300 ms of the 1000 ms, so the time-out strikes in the second request with
// roughly 700 ms left to it. The message must still name the full second.
TEST(HttpClientTest, ATimeOutNamesTheLimitOfTheWholeRequest) {
  test::TestHttpServer server(5, std::chrono::seconds(20));
  server.server().Get("/hop", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_redirect("/held");
  });
  server.server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    server.holdAnswer();
    res.set_content("late", "text/plain");
  });
  const std::string base = server.start();
  const HttpResponse r = makeCurlHttpClient()->get({base + "hop", "", std::chrono::milliseconds(1000)});
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.failureText(), "timed out after 1 second");  // not what was left of it after the hop
  EXPECT_EQ(timeOutText(std::chrono::seconds(8)), "timed out after 8 seconds");
  // Only whole seconds are written as seconds; other limits stay in milliseconds.
  EXPECT_EQ(timeOutText(std::chrono::milliseconds(1500)), "timed out after 1500 milliseconds");
}

TEST(HttpClientTest, RedirectRule) {
  // An empty refusal means the redirect may be followed. Going from http to https also changes the
  // default port, yet the scheme is what gets named, so it is judged before the port. A target
  // without a host, such as "/y", is refused, so relative targets must be resolved first.
  const struct {
    const char *from, *to, *refusal;
  } cases[] = {
      {"http://a.example/x", "http://a.example/y", ""},
      {"http://a.example/x", "http://A.example:80/y", ""},  // the scheme's own port, written out
      {"http://a.example:8080/x", "/y", "redirected to another host"},
      {"http://a.example/x", "https://a.example/y", "redirected from http to https"},
      {"http://a.example/x", "http://a.example:8080/y", "redirected to another port (8080)"},
      {"https://a.example:8443/x", "https://a.example/y", "redirected to another port (443)"},
      {"https://a.example/x", "https://a.example/y", ""},
      {"https://a.example/x", "http://a.example/y", "redirected from https to http"},
      {"http://a.example/x", "http://b.example/x", "redirected to another host (b.example)"},
      {"http://a.example/x", "http://a.example.b.example/x", "redirected to another host (a.example.b.example)"},
      {"http://a.example/x", "not an address", "redirected to another host"},
  };
  for (const auto& c : cases) EXPECT_EQ(redirectRefusal(c.from, c.to), c.refusal) << c.from << " -> " << c.to;
}

TEST(HttpClientTest, JsonDepthAndAnswerExcerpts) {
  // The nesting is { [ { [, which makes 4: a limit of 4 passes and 3 does not.
  EXPECT_TRUE(jsonDepthWithin(R"({"a":[{"b":[1,2]}]})", 4));
  EXPECT_FALSE(jsonDepthWithin(R"({"a":[{"b":[1,2]}]})", 3));
  EXPECT_TRUE(jsonDepthWithin(R"({"a":"[[[[[[\"[[[["})", 1));  // brackets inside strings do not count
  // Unmatched closing brackets do not count as depth. The function measures nesting, not whether
  // the text is valid JSON.
  EXPECT_TRUE(jsonDepthWithin("]]]]{}", 1));
  EXPECT_FALSE(jsonDepthWithin(std::string(10000, '['), kMaxJsonDepth));
  // CR and LF each become one blank, which keeps the excerpt on one line. The byte count is that
  // of the whole answer, also when the excerpt is cut.
  EXPECT_EQ(answerExcerpt("ab\r\ncd", 10), "\"ab  cd\" (6 bytes)");
  EXPECT_EQ(answerExcerpt(std::string(5000, 'x'), 3), "\"xxx...\" (5000 bytes)");
}

TEST(HttpClientTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percentEncode("AB-c.d_e~9"), "AB-c.d_e~9");
  EXPECT_EQ(percentEncode("^IXIC"), "%5EIXIC");
  EXPECT_EQ(percentEncode("a b/../&x=1"), "a%20b%2F..%2F%26x%3D1");
  // Encoding works on bytes: this one character is two bytes in UTF-8 and gives two escapes.
  EXPECT_EQ(percentEncode(std::string("\xC3\xA9", 2)), "%C3%A9");
}

}  // namespace
}  // namespace zv
