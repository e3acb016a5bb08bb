#include "platform/debug_log.h"

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <system_error>

#include "common/text.h"

namespace zv {

namespace {

uint64_t sizeOf(std::FILE* file) {
  struct stat st {};
  return ::fstat(fileno(file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

std::filesystem::path oldLogFile(const std::filesystem::path& file) {
  std::filesystem::path old = file;
  old += ".1";
  return old;
}

DebugLog::~DebugLog() {
  if (file_) std::fclose(file_);
}

bool DebugLog::reopen() {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "a");
  size_ = file_ ? sizeOf(file_) : 0;
  return file_ != nullptr;
}

bool DebugLog::open(const std::filesystem::path& file, uint64_t rotateBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  path_ = file;
  rotateBytes_ = rotateBytes;
  return reopen();
}

// Another program writing the same log may have rotated it already: then this one goes on in the
// new file instead of rotating again.
void DebugLog::rotateIfFull(size_t adding) {
  if (size_ == 0 || size_ + adding <= rotateBytes_) return;
  std::error_code ec;
  const uint64_t onDisk = std::filesystem::file_size(path_, ec);
  if (!ec && onDisk + adding <= rotateBytes_) {
    reopen();
    return;
  }
  std::fclose(file_);
  file_ = nullptr;
  std::filesystem::rename(path_, oldLogFile(path_), ec);
  reopen();
}

void DebugLog::logEvent(LogKind kind, std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string_view head = utf8Prefix(text, kMaxEntryBytes);
  // One entry, one line.
  std::string line = stamp;
  line += kind == LogKind::Error ? " Error " : " Information ";
  for (char c : head) line += (c == '\r' || c == '\n') ? ' ' : c;
  if (head.size() < text.size()) line += "... (" + std::to_string(text.size()) + " bytes)";
  line += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  rotateIfFull(line.size());
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
  // In append mode the position is the end of the file, other writers' entries included.
  const long at = std::ftell(file_);
  size_ = at > 0 ? static_cast<uint64_t>(at) : size_ + line.size();
}

}  // namespace zv
