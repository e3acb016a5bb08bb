// Targets a write must go through and never replace: a terminal (a pseudo-terminal), a FIFO and a
// symbolic link to a terminal, each with a thread that reads everything written to it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace zv::test {

class OutputNode {
 public:
  enum class Kind { Terminal, Fifo, LinkToTerminal };

  OutputNode(Kind kind, const std::filesystem::path& scratch) : kind_(kind) {
    if (kind == Kind::Fifo) {
      node_ = scratch / "node.fifo";
      ::mkfifo(node_.c_str(), 0600);
      readFd_ = ::open(node_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
      readFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (readFd_ >= 0 && ::grantpt(readFd_) == 0 && ::unlockpt(readFd_) == 0) {
        node_ = ::ptsname(readFd_);
        // Held open so the terminal outlives each writer; raw, so bytes arrive as written.
        terminalFd_ = ::open(node_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        ::tcgetattr(terminalFd_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(terminalFd_, TCSANOW, &mode);
      }
      path_ = node_;
      if (kind == Kind::LinkToTerminal) {
        path_ = scratch / "node.link";
        std::filesystem::create_symlink(node_, path_);
      }
    }
    if (path_.empty()) path_ = node_;
    ::lstat(path_.c_str(), &before_);
    reader_ = std::thread([this] { readAll(); });
  }

  ~OutputNode() {
    stop();
    if (terminalFd_ >= 0) ::close(terminalFd_);
    if (readFd_ >= 0) ::close(readFd_);
  }
  OutputNode(const OutputNode&) = delete;
  OutputNode& operator=(const OutputNode&) = delete;

  bool ready() const { return readFd_ >= 0 && !node_.empty(); }
  // What a command writes to.
  const std::filesystem::path& path() const { return path_; }
  const char* name() const {
    return kind_ == Kind::Fifo ? "FIFO" : kind_ == Kind::Terminal ? "terminal" : "link to a terminal";
  }

  // Everything written so far, once nothing more arrives.
  std::string received() {
    stop();
    return bytes_;
  }

  // The target is still the node it was: the same type, inode and device (the link still a link).
  bool unchanged() const {
    struct stat now {};
    if (::lstat(path_.c_str(), &now) != 0) return false;
    return (now.st_mode & S_IFMT) == (before_.st_mode & S_IFMT) && now.st_ino == before_.st_ino &&
           now.st_dev == before_.st_dev && now.st_rdev == before_.st_rdev;
  }

 private:
  void stop() {
    if (!reader_.joinable()) return;
    stopping_ = true;
    reader_.join();
  }

  void readAll() {
    using Clock = std::chrono::steady_clock;
    auto lastData = Clock::now();
    char buffer[8192];
    while (readFd_ >= 0) {
      pollfd p{readFd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 10);
      const ssize_t n = ready > 0 && (p.revents & POLLIN) ? ::read(readFd_, buffer, sizeof buffer) : 0;
      if (n > 0) {
        bytes_.append(buffer, static_cast<size_t>(n));
        lastData = Clock::now();
        continue;
      }
      // A terminal hands written bytes on a moment later: stop once it has been quiet a while.
      if (stopping_ && Clock::now() - lastData > std::chrono::milliseconds(150)) return;
      if (ready > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a FIFO without a writer
    }
  }

  Kind kind_;
  std::filesystem::path node_;  // the terminal or the FIFO
  std::filesystem::path path_;  // node_, or the link to it
  int readFd_ = -1;
  int terminalFd_ = -1;
  struct stat before_ {};
  std::atomic<bool> stopping_{false};
  std::string bytes_;
  std::thread reader_;
};

}  // namespace zv::test
