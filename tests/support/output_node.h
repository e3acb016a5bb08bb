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
#include <string_view>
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

  // Everything written so far: a mark written after it through the same node arrives last.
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
  static constexpr std::string_view kEndMark = "\x1b[end of the test's output]";

  void stop() {
    if (!reader_.joinable()) return;
    const int writer =
        kind_ == Kind::Fifo ? ::open(node_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : ::dup(terminalFd_);
    marked_ = writer >= 0 && ::write(writer, kEndMark.data(), kEndMark.size()) == ssize_t(kEndMark.size());
    if (writer >= 0) ::close(writer);
    stopping_ = true;
    reader_.join();
  }

  // Whether the reading is over: the mark came (and is dropped), or without one nothing came a while.
  bool done(std::chrono::steady_clock::time_point lastData) {
    if (!stopping_) return false;
    if (!marked_) return std::chrono::steady_clock::now() - lastData > std::chrono::milliseconds(150);
    if (bytes_.size() >= kEndMark.size() &&
        bytes_.compare(bytes_.size() - kEndMark.size(), kEndMark.size(), kEndMark) == 0) {
      bytes_.resize(bytes_.size() - kEndMark.size());
      return true;
    }
    return std::chrono::steady_clock::now() - lastData > std::chrono::seconds(5);  // a mark lost: give up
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
        if (done(lastData)) return;
        continue;
      }
      // A terminal hands written bytes on a moment later, so the mark and not the first quiet ends it.
      if (done(lastData)) return;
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
  std::atomic<bool> marked_{false};  // the end mark was written
  std::string bytes_;
  std::thread reader_;
};

}  // namespace zv::test
