// FileLock and updateFileLocked: the read-modify-write of a file that several runs share.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace zv {

// How long a run waits for another run's lock before it gives up.
inline constexpr std::chrono::milliseconds kFileLockWait{5000};

// An advisory lock on one file, held by the kernel on a lock file beside it (".NAME.lock"),
// so a holder that crashes or is killed never leaves the file locked. Every open of the lock
// file is a lock of its own: two threads of one process exclude each other as two processes
// do. The lock follows a symbolic link to the file it names. Released at destruction.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits up to wait for the lock of file; false with a message naming the file when another
  // run holds it all that time, or when the lock file cannot be made.
  bool acquire(const std::filesystem::path& file, std::string* error = nullptr,
               std::chrono::milliseconds wait = kFileLockWait);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file of file: ".NAME.lock" in the folder of the file it names.
std::filesystem::path lockFilePath(const std::filesystem::path& file);

// What change is given: the file's text as it is now ("" when the file does not exist).
struct FileContent {
  std::string text;
  bool exists = false;
};

// Turns the content into the new text (in place); false, with error set, to write nothing and fail.
using FileChange = std::function<bool(FileContent& content, std::string* error)>;

// The read-modify-write of a shared file: takes its lock, reads the file as it is now, applies
// change and, when the text changed, writes it atomically, then releases the lock. A file that
// exists but cannot be read is left alone (false). False with a message on any failure; the file
// is then as it was. A file written in place (a device, FIFO or standard output) is neither
// locked nor read: change starts from nothing.
bool updateFileLocked(const std::filesystem::path& file, const FileChange& change, std::string* error = nullptr,
                      std::chrono::milliseconds wait = kFileLockWait);

}  // namespace zv
