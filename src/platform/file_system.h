// File-system services: bounded reads of regular files, atomic replacement, folder listings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// True when the path names an existing file or folder.
bool fileExists(const std::filesystem::path& path);

// Why a file could not be read. Only regular files are read: a folder, a FIFO, a device or a
// socket is refused without waiting on it.
enum class ReadProblem { None, Missing, Folder, NotRegularFile, NoPermission, TooLarge, ReadError };

struct ReadResult {
  ReadProblem problem = ReadProblem::None;
  int error = 0;        // the system's error number behind the problem (0 when none)
  size_t maxBytes = 0;  // for TooLarge: the most that was to be read
  explicit operator bool() const { return problem == ReadProblem::None; }
};

// "is a folder", "is a FIFO or device, not a regular file", "cannot be read: Permission denied",
// "is larger than 64 MB, more than is read", ...
std::string readProblemText(const ReadResult& result);

// Larger files are refused by readWholeFile: every file read whole (settings, watch lists,
// the index) is far smaller.
inline constexpr size_t kMaxWholeFileBytes = size_t{64} << 20;

// Reads the whole regular file into buffer (reused; grows only). On failure errno is also set.
ReadResult readWholeFile(const std::filesystem::path& path, std::string& buffer, size_t maxBytes = kMaxWholeFileBytes);

// A regular file open for reading in pieces, so that a reader can stop once it has what it needs.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  ReadResult open(const std::filesystem::path& path);
  // Up to size bytes into `into`: the count read, 0 at the end of the file, -1 on an error
  // (then error() is set).
  std::ptrdiff_t read(char* into, size_t size);
  int64_t size() const { return size_; }  // when opened
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  int error_ = 0;
};

// Writes content to a temporary file in the target's folder, syncs it, renames it over the
// target and syncs the folder, so a failed write or a crash leaves the old file or the new one.
// A symbolic link is written through to its target; the replaced file's permissions are kept;
// the temporary files killed writers left in the folder are removed (a folder is looked through
// at most once a minute, so writing many files into it stays linear). The folder must exist.
// Only a regular file (or a new name) is replaced: a device, FIFO or socket, and a name of an open
// descriptor such as /dev/stdout, is written in place (appended to, when that is a regular file).
// On failure returns false and sets error (naming the file and the system's reason) and errno.
// sync is the call that makes the file and its folder durable, ::fsync when null; a test passes
// a failing one to play a failing disk.
using SyncCall = int (*)(int fd);
bool writeFileAtomic(const std::filesystem::path& path, std::string_view content, std::string* error = nullptr,
                     SyncCall sync = nullptr);
// Whether writeFileAtomic writes path in place (a device, FIFO, socket or open descriptor).
bool writesInPlace(const std::filesystem::path& path);

// Whether a sweep of folder for what killed runs left (of the kind named, e.g. "temporaries")
// is due in this process: true the first time, then at most once a minute, so that a run
// writing thousands of files into one folder does not read the whole folder for each of them.
bool folderSweepDue(const std::filesystem::path& folder, std::string_view kind);

// Names (with extension, without folder) of the regular files in folder whose name ends with
// extension (e.g. ".inc", compared without regard to case), ordered by name ignoring case.
std::vector<std::string> listFolder(const std::filesystem::path& folder, std::string_view extension);

// Case-insensitive ordering of names, the order every folder listing uses.
bool lessIgnoringCase(std::string_view a, std::string_view b);
bool endsWithIgnoringCase(std::string_view name, std::string_view suffix);

// Looks up name in folder without regard to case ("^IXIC.txt" finds "^ixic.txt").
// Returns folder/name when nothing matches.
std::filesystem::path findIgnoringCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace zv
