#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/file_system.h"

namespace zv {

namespace fs = std::filesystem;

fs::path lockFilePath(const fs::path& file) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(file, ec);  // two names of one file share its lock
  if (ec || target.empty()) target = file;
  return target.parent_path() / ("." + target.filename().string() + ".lock");
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor of the open file drops its lock
  fd_ = -1;
}

bool FileLock::acquire(const fs::path& file, std::string* error, std::chrono::milliseconds wait) {
  release();
  const fs::path lockFile = lockFilePath(file);
  // The lock file stays: removing it would let a run lock a file that a waiting run has open.
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = "Cannot lock " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  constexpr std::chrono::milliseconds kRetry{10};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    if (err != EWOULDBLOCK || now >= deadline) {
      ::close(fd);
      if (error)
        *error = err == EWOULDBLOCK ? "The file " + file.string() +
                                          " is being changed by another run of the program; nothing was changed "
                                          "(try again when that run is done)"
                                    : "Cannot lock " + file.string() + ": " + std::strerror(err);
      errno = err;
      return false;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetry, deadline - now));
  }
  fd_ = fd;
  return true;
}

bool updateFileLocked(const fs::path& file, const FileChange& change, std::string* error,
                      std::chrono::milliseconds wait) {
  FileContent content;
  // A device, FIFO or standard output holds nothing to keep: the change is written to it as new.
  if (writesInPlace(file)) return change(content, error) && writeFileAtomic(file, content.text, error);
  FileLock lock;
  if (!lock.acquire(file, error, wait)) return false;
  const ReadResult read = readWholeFile(file, content.text);
  if (!read && read.problem != ReadProblem::Missing) {
    if (error) *error = "Cannot read " + file.string() + ": it " + readProblemText(read) + "; it was left as it is";
    return false;
  }
  content.exists = static_cast<bool>(read);
  if (!content.exists) content.text.clear();
  const bool existed = content.exists;
  const std::string before = content.text;
  if (!change(content, error)) return false;
  if (existed && content.text == before) return true;
  return writeFileAtomic(file, content.text, error);
}

}  // namespace zv
