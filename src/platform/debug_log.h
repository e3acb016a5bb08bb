// The debug log file: append mode, one line per entry with time, kind and text. Entries are kept
// short and the file is rotated at a size limit, so no answer or run can fill the disk with it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "common/event_log.h"

namespace zv {

class DebugLog : public EventLog {
 public:
  // A longer text keeps its first bytes and says its length.
  static constexpr size_t kMaxEntryBytes = 2000;
  // The size at which the file becomes its old file (oldLogFile) and a new one is begun.
  static constexpr uint64_t kDefaultRotateBytes = uint64_t{4} << 20;

  DebugLog() = default;
  ~DebugLog() override;
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Opens (creating the folder) in append mode. False when the file cannot be opened;
  // entries are then dropped.
  bool open(const std::filesystem::path& file, uint64_t rotateBytes = kDefaultRotateBytes);
  void logEvent(LogKind kind, std::string_view text) override;

 private:
  bool reopen();
  void rotateIfFull(size_t adding);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  uint64_t rotateBytes_ = kDefaultRotateBytes;
  uint64_t size_ = 0;  // of the file as this log last saw it
  std::mutex mutex_;
};

// The one old file the log keeps: "debug.log" -> "debug.log.1".
std::filesystem::path oldLogFile(const std::filesystem::path& file);

}  // namespace zv
