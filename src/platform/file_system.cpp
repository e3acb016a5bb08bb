#include "platform/file_system.h"

#include "common/text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

namespace zv {

namespace fs = std::filesystem;

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

namespace {

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false (errno set) when the close reports an error.
  bool reset() {
    if (fd_ < 0) return true;
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

ReadResult failure(ReadProblem problem, int error) {
  errno = error;
  return {problem, error};
}

ReadProblem problemOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ReadProblem::Missing;
    case EACCES:
    case EPERM:
      return ReadProblem::NoPermission;
    case EISDIR:
      return ReadProblem::Folder;
    default:
      return ReadProblem::ReadError;
  }
}

// Opens path for reading only when it is a regular file. O_NONBLOCK keeps the open of a FIFO
// from waiting for a writer; it changes nothing for a regular file.
ReadResult openRegular(const fs::path& path, int& fd, int64_t& size) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failure(problemOf(errno), errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fd = -1;
    return failure(ReadProblem::ReadError, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return S_ISDIR(st.st_mode) ? failure(ReadProblem::Folder, EISDIR) : failure(ReadProblem::NotRegularFile, EINVAL);
  }
  size = static_cast<int64_t>(st.st_size);
  return {};
}

}  // namespace

std::string readProblemText(const ReadResult& result) {
  switch (result.problem) {
    case ReadProblem::None:
      return "was read";
    case ReadProblem::Missing:
      return "does not exist";
    case ReadProblem::Folder:
      return "is a folder, not a file";
    case ReadProblem::NotRegularFile:
      return "is a FIFO, device or socket, not a regular file";
    case ReadProblem::NoPermission:
      return std::string("cannot be read: ") + std::strerror(result.error);
    case ReadProblem::TooLarge: {
      constexpr size_t kMB = size_t{1} << 20;
      const size_t most = result.maxBytes;
      if (most == 0) return "is too large to be read";
      return "is larger than " +
             (most % kMB == 0 ? std::to_string(most / kMB) + " MB" : std::to_string(most) + " bytes") +
             ", more than is read";
    }
    case ReadProblem::ReadError:
      return std::string("cannot be read: ") + std::strerror(result.error ? result.error : EIO);
  }
  return "cannot be read";
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadResult InputFile::open(const fs::path& path) {
  if (fd_ >= 0) ::close(fd_);
  size_ = 0;
  error_ = 0;
  ReadResult r = openRegular(path, fd_, size_);
  error_ = r.error;
  return r;
}

std::ptrdiff_t InputFile::read(char* into, size_t size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = errno;
    return -1;
  }
}

ReadResult readWholeFile(const fs::path& path, std::string& buffer, size_t maxBytes) {
  InputFile file;
  if (ReadResult r = file.open(path); !r) return r;
  const auto tooLarge = [maxBytes] {
    ReadResult r = failure(ReadProblem::TooLarge, EFBIG);
    r.maxBytes = maxBytes;
    return r;
  };
  if (static_cast<uint64_t>(file.size()) > maxBytes) return tooLarge();
  // Sized from the file, so a reused buffer is not cleared and zero-filled again on every read;
  // a file that grows while it is read is still read to its end, up to maxBytes.
  size_t used = 0;
  buffer.resize(static_cast<size_t>(file.size()) + 1);
  for (;;) {
    if (used == buffer.size()) {
      if (buffer.size() > maxBytes) {
        buffer.clear();
        return tooLarge();
      }
      buffer.resize(std::min(buffer.size() * 2, maxBytes + 1));
    }
    const std::ptrdiff_t n = file.read(buffer.data() + used, buffer.size() - used);
    if (n < 0) {
      buffer.clear();
      return failure(ReadProblem::ReadError, file.error());
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  buffer.resize(used);
  return {};
}

namespace {

constexpr int kMaxLinkDepth = 40;

// A name of a descriptor the process already holds (/dev/stdout, /dev/fd/N, /proc/self/fd/N):
// what it names belongs to whoever opened it and is written where it points.
bool namesOpenDescriptor(const fs::path& path) {
  const std::string name = path.lexically_normal().string();
  return name == "/dev/stdout" || name == "/dev/stderr" || name.starts_with("/dev/fd/") ||
         (name.starts_with("/proc/") && name.find("/fd/") != std::string::npos);
}

struct WriteTarget {
  fs::path path;
  bool throughDescriptor = false;  // a link on the way named an open descriptor
};

// Where a write of path lands: a symbolic link is followed to the file it names.
WriteTarget writeTarget(const fs::path& path) {
  WriteTarget target{path, namesOpenDescriptor(path)};
  std::error_code ec;
  for (int depth = 0; depth < kMaxLinkDepth && fs::is_symlink(target.path, ec); ++depth) {
    fs::path next = fs::read_symlink(target.path, ec);
    if (ec) break;
    target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    target.throughDescriptor = target.throughDescriptor || namesOpenDescriptor(target.path);
  }
  return target;
}

// ".name.tmp<pid>-<random>": the writer's process id tells a live writer's file from one that
// a killed process left behind.
std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp"; }

// The temporary files of every target in folder whose writers no longer run.
void removeAbandonedTemps(const fs::path& folder) {
  if (!folderSweepDue(folder, "temporaries")) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // ".NAME.tmp<pid>-<random>"
    const size_t mark = name.rfind(".tmp");
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) continue;
    const char* digits = name.c_str() + mark + 4;
    char* after = nullptr;
    const long pid = std::strtol(digits, &after, 10);
    if (after == digits || *after != '-' || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
    ::unlink(it->path().c_str());
  }
}

bool syncFolder(const fs::path& folder, SyncCall sync) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return false;
  // Some file systems cannot sync a folder at all; there is nothing more to do there.
  if (sync(dir.get()) != 0 && errno != EINVAL) return false;
  return true;
}

bool writeAll(int fd, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Devices, FIFOs and open descriptors are written as they are: a rename would put a regular
// file where the device was. Nothing is truncated; a FIFO nobody reads fails at once.
bool writeInPlace(const fs::path& path, const struct stat& node, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why, int err) {
    if (error) *error = "Cannot write " + path.string() + ": " + why;
    errno = err;
    return false;
  };
  std::fflush(nullptr);  // what the process printed before comes first on a shared terminal or pipe
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (S_ISREG(node.st_mode)) flags |= O_APPEND;  // a shell's ">>" or ">" already chose the start
  Descriptor fd(::open(path.c_str(), flags));
  if (fd.get() < 0) {
    const int err = errno;
    if (S_ISSOCK(node.st_mode)) return fail("is a socket", err);
    if (S_ISFIFO(node.st_mode) && err == ENXIO) return fail("nothing reads from this FIFO", err);
    return fail(std::strerror(err), err);
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return fail(std::strerror(errno), errno);
  if (!writeAll(fd.get(), content)) return fail(std::strerror(errno), errno);
  if (!fd.reset()) return fail(std::strerror(errno), errno);
  return true;
}

// path exists and is no regular file or folder, or names an open descriptor (node is its stat).
bool inPlaceNode(const fs::path& path, const WriteTarget& target, struct stat& node) {
  if (::stat(path.c_str(), &node) != 0 || S_ISDIR(node.st_mode)) return false;
  return !S_ISREG(node.st_mode) || target.throughDescriptor;
}

}  // namespace

bool folderSweepDue(const fs::path& folder, std::string_view kind) {
  constexpr auto kSweepEvery = std::chrono::minutes(1);
  static std::mutex lock;
  static std::map<std::string, std::chrono::steady_clock::time_point> swept;
  std::lock_guard g(lock);
  const auto now = std::chrono::steady_clock::now();
  auto [it, first] = swept.try_emplace(std::string(kind) + '\n' + folder.string(), now);
  if (!first && now - it->second < kSweepEvery) return false;
  it->second = now;
  return true;
}

bool writesInPlace(const fs::path& path) {
  struct stat node {};
  return inPlaceNode(path, writeTarget(path), node);
}

bool writeFileAtomic(const fs::path& path, std::string_view content, std::string* error, SyncCall sync) {
  if (!sync) sync = ::fsync;
  auto fail = [&](const char* what, int err) {
    if (error) *error = std::string(what) + " " + path.string() + ": " + std::strerror(err);
    errno = err;
    return false;
  };
  struct stat node {};
  const WriteTarget through = writeTarget(path);
  if (inPlaceNode(path, through, node)) return writeInPlace(path, node, content, error);
  const fs::path& target = through.path;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0) return fail("Cannot write", errno);
  if (!S_ISDIR(folderStat.st_mode)) return fail("Cannot write", ENOTDIR);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return fail("Cannot write", EISDIR);
  removeAbandonedTemps(folder);

  std::random_device rd;
  const fs::path temp = folder / (tempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fail("Cannot write", errno);
  auto abandon = [&](const char* what) {
    const int err = errno ? errno : EIO;
    fd.reset();
    ::unlink(temp.c_str());
    return fail(what, err);
  };
  if (replacing) {
    // The new file keeps the old one's permissions (and owner, where this user may set it).
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return abandon("Cannot write");
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) errno = 0;
  }
  if (!writeAll(fd.get(), content)) return abandon("Cannot write");
  if (sync(fd.get()) != 0) return abandon("Cannot write");
  if (!fd.reset()) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("Cannot write", err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("Cannot replace", err);
  }
  if (!syncFolder(folder, sync)) return fail("Cannot sync the folder of", errno ? errno : EIO);
  return true;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(lowerChar(a[i]));
    const auto cb = static_cast<unsigned char>(lowerChar(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names differing only in case: a stable order all the same
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && equalsIgnoringCase(name.substr(name.size() - suffix.size()), suffix);
}

std::vector<std::string> listFolder(const fs::path& folder, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    std::string name = it->path().filename().string();
    if (endsWithIgnoringCase(name, extension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
  return names;
}

fs::path findIgnoringCase(const fs::path& folder, std::string_view name) {
  fs::path exact = folder / std::string(name);
  if (fileExists(exact)) return exact;
  // Of several spellings the first by byte order, whatever order the folder lists them in.
  std::optional<fs::path> found;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry.size() == name.size() && endsWithIgnoringCase(entry, name) && (!found || it->path() < *found))
      found = it->path();
  }
  return found.value_or(exact);
}

}  // namespace zv
