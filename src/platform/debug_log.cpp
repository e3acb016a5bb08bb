#include "platform/debug_log.h"

#include <ctime>
#include <string>
#include <system_error>

namespace zv {

DebugLog::~DebugLog() {
  if (file_) std::fclose(file_);
}

bool DebugLog::open(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  file_ = std::fopen(file.c_str(), "a");
  return file_ != nullptr;
}

void DebugLog::logEvent(LogKind kind, std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  // One entry, one line.
  std::string line = stamp;
  line += kind == LogKind::Error ? " Error " : " Information ";
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  line += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace zv
