// The debug log as the core sees it: entries with a kind and a text.
#pragma once
#include <string_view>

namespace zv {

enum class LogKind { Error, Information };

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void logEvent(LogKind kind, std::string_view text) = 0;
};

}  // namespace zv
