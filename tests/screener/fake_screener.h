// A screener on the loopback test server: a first answer with the count, then result pages of
// twenty rows, with the faults a test asks for.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_http_server.h"

namespace zv::test {

// The symbol of result k (from 0): "S000", "S001", ...
inline std::string fakeSymbol(int k) {
  std::string s = std::to_string(k);
  return "S" + std::string(3 - std::min<size_t>(3, s.size()), '0') + s;
}

class FakeScreener {
 public:
  long long announced = 45;  // the count of the first answer
  long long served = -1;     // rows the pages hold in all; -1: as announced
  // Pages are numbered from 0 for the result pages; -1 is the first answer, the count's.
  std::optional<int> pageWithoutMarker;  // this page is no result page
  std::optional<int> failingPage;        // this page is an HTTP 500
  std::optional<int> slowPage;           // this page waits until release is set (at most 10 s)
  std::atomic<bool> release{false};

  FakeScreener() {
    server_.server().Get("/b", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    base_ = server_.start();
  }
  ~FakeScreener() {
    release = true;
    server_.stop();  // before the members its handlers use go
  }

  // Both the screener address and the quote-page address of the settings.
  const std::string& base() const { return base_; }
  // The b= values asked for, in order (0 for the first answer, which has none).
  std::vector<int> firstRows() const {
    std::lock_guard lock(mutex_);
    return firstRows_;
  }
  int requests() const { return server_.requests(); }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    const int b = req.has_param("b") ? std::stoi(req.get_param_value("b")) : 0;
    {
      std::lock_guard lock(mutex_);
      firstRows_.push_back(b);
    }
    const int page = b == 0 ? -1 : (b - 1) / 20;
    if (page == failingPage) {
      res.status = 500;
      res.set_content("down for maintenance", "text/html");
      return;
    }
    if (page == slowPage)
      for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string html = "<html><head><title>Screener</title></head>\n<body>\n";
    if (page == pageWithoutMarker) {
      html += "<p>The service is busy (try again later)</p></body></html>\n";
    } else if (b == 0) {
      html += "<b>Stock Screener Search Results</b>&nbsp;(1 - 20 of " + std::to_string(announced) +
              ")\n<table>...</table></body></html>\n";
    } else {
      html += "<b>Stock Screener Search Results</b>&nbsp;(" + std::to_string(b) + " - " + std::to_string(b + 19) +
              " of " + std::to_string(announced) + ")\n<table>\n";
      const long long rows = served < 0 ? announced : served;
      for (int k = b - 1; k < std::min<long long>(b + 19, rows); ++k)
        html += "<tr><td><font face=arial size=-1><a href=\"" + base_ + "q?s=" + fakeSymbol(k) + "&d=t\">" +
                fakeSymbol(k) + "</a></font></td><td>Company&nbsp;" + std::to_string(k) + "</td></tr>\n";
      html += "</table></body></html>\n";
    }
    res.set_content(html, "text/html");
  }

  TestHttpServer server_{200, std::chrono::seconds(60)};
  std::string base_;
  mutable std::mutex mutex_;
  std::vector<int> firstRows_;
};

}  // namespace zv::test
