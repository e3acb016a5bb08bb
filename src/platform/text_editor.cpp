#include "platform/text_editor.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zv {

namespace {

// The editor command split on blanks; no shell, so no quoting, globbing or expansion.
std::vector<std::string> editorCommand() {
  std::string command;
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* v = std::getenv(var);
    if (v && std::string_view(v).find_first_not_of(" \t") != std::string_view::npos) {
      command = v;
      break;
    }
  }
  if (command.empty()) command = "xdg-open";
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = command.find_first_not_of(" \t", pos)) != std::string::npos) {
    size_t end = command.find_first_of(" \t", pos);
    words.push_back(command.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// The program file, as the shell would find it on PATH; empty when there is none.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  for (;;) {
    size_t end = dirs.find(':', pos);
    std::string dir = dirs.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    pos = end + 1;
  }
}

}  // namespace

bool openInTextEditor(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::vector<std::string> words = editorCommand();
  std::string program = findProgram(words.front());
  if (program.empty()) return fail("Cannot start the editor \"" + words.front() + "\": program not found");
  words.push_back(path.string());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // A pipe that closes on exec tells whether the editor started.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return fail(std::string("Cannot start the editor: ") + std::strerror(errno));
  pid_t child = fork();
  if (child < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return fail(std::string("Cannot start the editor: ") + std::strerror(err));
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on. The middle process exits at once, so the
    // editor is adopted by init and lives on in its own session after we are gone.
    setsid();
    pid_t editor = fork();
    if (editor == 0) {
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        if (devnull > 2) close(devnull);
      }
      execv(program.c_str(), argv.data());
    }
    int err = errno;
    if (editor > 0) _exit(0);
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err))
    return fail("Cannot start the editor \"" + program + "\": " + std::strerror(err));
  return true;
}

}  // namespace zv
