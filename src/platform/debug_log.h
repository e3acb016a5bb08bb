// The debug log file: append mode, one line per entry with time, kind and text.
#pragma once
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "common/event_log.h"

namespace zv {

class DebugLog : public EventLog {
 public:
  DebugLog() = default;
  ~DebugLog() override;
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Opens (creating the folder) in append mode. False when the file cannot be opened;
  // entries are then dropped.
  bool open(const std::filesystem::path& file);
  void logEvent(LogKind kind, std::string_view text) override;

 private:
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

}  // namespace zv
