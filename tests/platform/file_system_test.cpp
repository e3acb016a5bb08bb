/*
 * Tests whole-file reading and atomic writing on a real temporary folder, with FIFOs, sockets,
 * links and devices made through POSIX calls. The read tests check what is refused before its
 * bytes are loaded. The write tests check the content and also what surrounds it: permissions,
 * links, leftover temporary files and open descriptors. writeFileAtomic takes its sync step as a
 * function, which lets a test make it fail or count its calls.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/output_node.h"
#include "support/test_support.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The count includes the descriptor the iterator itself holds open, so a result is only useful
// compared with another one from here.
int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(ReadWholeFileTest, OnlyRegularFilesAreRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  // Reading /dev/zero never ends, and the link makes sure that the type of the target is checked,
  // not that of the link.
  fs::create_symlink("/dev/zero", dir / "zero");
  struct Case {
    const char* name;
    ReadProblem problem;
    const char* text;
  } cases[] = {
      {"fifo", ReadProblem::NotRegularFile, "is a FIFO, device or socket, not a regular file"},  // must not wait
      {"zero", ReadProblem::NotRegularFile, "is a FIFO, device or socket, not a regular file"},
      {"folder", ReadProblem::Folder, "is a folder, not a file"},
      {"missing", ReadProblem::Missing, "does not exist"},
  };
  for (const Case& c : cases) {
    std::string buffer = "old";
    const ReadResult r = readWholeFile(dir / c.name, buffer);
    EXPECT_FALSE(r) << c.name;
    EXPECT_EQ(r.problem, c.problem) << c.name;
    EXPECT_EQ(readProblemText(r), c.text) << c.name;
  }
  writeFile(dir / "ok", "text");
  std::string buffer;
  EXPECT_TRUE(readWholeFile(dir / "ok", buffer));
  EXPECT_EQ(buffer, "text");
}

TEST(ReadWholeFileTest, AFileBeyondTheLimitIsRefusedUnread) {
  TempDir dir;
  writeFile(dir / "big", "");
  fs::resize_file(dir / "big", kMaxWholeFileBytes + 1);  // sparse: costs no disk
  std::string buffer;
  const ReadResult r = readWholeFile(dir / "big", buffer);
  EXPECT_EQ(r.problem, ReadProblem::TooLarge);
  EXPECT_EQ(readProblemText(r), "is larger than 64 MB, more than is read");
  // A buffer under 1 MB shows that no room was made for the file of more than 64 MB before it was
  // refused.
  EXPECT_LT(buffer.capacity(), size_t{1} << 20);
  writeFile(dir / "small", "12345");
  const ReadResult small = readWholeFile(dir / "small", buffer, 4);
  EXPECT_EQ(small.problem, ReadProblem::TooLarge);
  EXPECT_EQ(readProblemText(small), "is larger than 4 bytes, more than is read");
}

TEST(WriteFileAtomicTest, ReplacesTheFileKeepingItsPermissionsAndLinks) {
  TempDir dir;
  writeFile(dir / "target.inc", "old");
  ASSERT_EQ(::chmod((dir / "target.inc").c_str(), 0640), 0);
  fs::create_symlink("target.inc", dir / "link.inc");
  std::string error;
  ASSERT_TRUE(writeFileAtomic(dir / "link.inc", "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.inc"));  // written through to its target
  EXPECT_EQ(readFile(dir / "target.inc"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "target.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The two entries are target.inc and link.inc.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);  // no temporary file left
}

TEST(WriteFileAtomicTest, DevicesFifosAndLinksToThemAreWrittenInPlace) {
  // Larger than a pipe's buffer, so a writer that does not wait for its reader loses bytes.
  std::string content;
  // Numbered lines make each stretch of the text different, so lost or repeated bytes cannot go
  // unseen.
  for (int i = 0; content.size() < 200000; ++i) content += "line " + std::to_string(i) + "\r\n";
  for (auto kind :
       {test::OutputNode::Kind::Terminal, test::OutputNode::Kind::Fifo, test::OutputNode::Kind::LinkToTerminal}) {
    TempDir dir;
    test::OutputNode node(kind, dir.path());
    SCOPED_TRACE(node.name());
    ASSERT_TRUE(node.ready());
    EXPECT_TRUE(writesInPlace(node.path()));
    std::string error;
    ASSERT_TRUE(writeFileAtomic(node.path(), content, &error)) << error;
    EXPECT_EQ(node.received(), content);
    EXPECT_TRUE(node.unchanged());
    // The terminal lives outside this folder; the FIFO and the link are one entry each. A
    // temporary file would add another.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), kind == test::OutputNode::Kind::Terminal ? 0 : 1);
  }
  EXPECT_TRUE(writesInPlace("/dev/null"));
  EXPECT_TRUE(writesInPlace("/dev/stdout"));  // whatever it is, it belongs to whoever opened it
  EXPECT_FALSE(writesInPlace("/"));
}

TEST(WriteFileAtomicTest, AFifoNobodyReadsAndASocketFailAtOnce) {
  TempDir dir;
  const fs::path fifo = dir / "lonely.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // Opening a FIFO for writing normally blocks until a reader comes, so a writer that waits would
  // hang the test here.
  EXPECT_FALSE(writeFileAtomic(fifo, "x", &error));
  EXPECT_EQ(error, "Cannot write " + fifo.string() + ": nothing reads from this FIFO");
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

  const fs::path socketFile = dir / "s.sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array and strcpy also copies the ending null byte, so the path has to be
  // shorter than the array, not just as long.
  ASSERT_LT(socketFile.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketFile.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(writeFileAtomic(socketFile, "x", &error));
  EXPECT_EQ(error, "Cannot write " + socketFile.string() + ": is a socket");
  EXPECT_EQ(fs::status(socketFile).type(), fs::file_type::socket);
  ::close(sock);
}

TEST(WriteFileAtomicTest, AMissingFolderIsAnErrorAndIsNotCreated) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(writeFileAtomic(dir / "no such folder" / "x.inc", "x", &error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

TEST(WriteFileAtomicTest, ATemporaryFileOfAKilledWriterGoesWithTheNextWrite) {
  TempDir dir;
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the test program.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);  // a process id that no longer runs
  // The number after .tmp is the writer's process id, by which a leftover is told from a file
  // still being written. The child has been waited for, so its id belongs to no running process.
  const std::string left = ".list.inc.tmp" + std::to_string(child) + "-12345";
  const std::string live = ".list.inc.tmp" + std::to_string(::getpid()) + "-6789";  // a writer at work
  writeFile(dir / left, "half");
  writeFile(dir / live, "busy");
  // Made for another target, so a write to list.inc has no say over it.
  writeFile(dir / ".other.inc.tmp1-1", "another file's");
  ASSERT_TRUE(writeFileAtomic(dir / "list.inc", "AAPL\r\n"));
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_TRUE(fs::exists(dir / live));
  EXPECT_TRUE(fs::exists(dir / ".other.inc.tmp1-1"));
}

// Fails the way fsync does on a disk error; the test looks for the system's text for EIO.
int failingSync(int) {
  errno = EIO;
  return -1;
}

// Shared by the whole test program, so a test sets it to 0 before counting.
int syncCalls = 0;
int countingSync(int fd) {
  ++syncCalls;
  return ::fsync(fd);
}

TEST(WriteFileAtomicTest, AFailedSyncKeepsTheOldFileAndLeaksNothing) {
  TempDir dir;
  writeFile(dir / "s.ini", "old");
  // Taken after the first file is written, so only the failed writes lie between the two counts.
  const int before = openDescriptors();
  {
    std::string error;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(writeFileAtomic(dir / "s.ini", "new", &error, failingSync));
    EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(readFile(dir / "s.ini"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileAtomicTest, TheFolderIsSyncedAfterTheRename) {
  TempDir dir;
  syncCalls = 0;
  ASSERT_TRUE(writeFileAtomic(dir / "a.txt", "x", nullptr, countingSync));
  // Syncing the file saves its bytes, but the rename is an entry in the folder; without the second
  // sync a crash could bring the old file back.
  EXPECT_EQ(syncCalls, 2);  // the file, then its folder
}

}  // namespace
}  // namespace zv
