// Start-up of zorvanes-cli for commands that use no network, against /bin/true, each run as a
// whole process (spawned, waited for). Besides the time of a run each row reports:
//   over_true_ms - the median run's time above the median run of /bin/true, in milliseconds
//   x_true       - the median of the ratios run / run of /bin/true just before it
//   peak_MB      - the process's peak resident memory (VmHWM), read as it exits
//   libs         - the shared-object files mapped into it as it exits, dlopen'ed ones and the
//                  loader included (ldd counts the vDSO besides)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tools/sample_library.h"

extern char** environ;

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The sample library with its settings, and a scratch home so that no file of the user running
// the benchmark is read or written.
struct Setup {
  std::filesystem::path root;
  std::string settings;
  std::string symbol = sampleSymbol(0);

  Setup() {
    const char* base = std::getenv("ZORVANES_BENCH_DIR");
    root = std::filesystem::path(base ? base : "bench-data") / "cli-start";
    const auto marker = root / ".complete";
    if (!fileExists(marker)) {
      std::string error;
      if (!generateSampleLibrary(root / "library", SampleLibraryOptions{}, &error)) throw std::runtime_error(error);
      writeFileAtomic(marker, "ok\n");
    }
    settings = (root / "library" / "zorvanes.ini").string();
    const std::string home = std::filesystem::absolute(root / "home").string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      setenv(name, (home + "/" + name).c_str(), 1);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The command line as built, or another build of it named by ZORVANES_BENCH_CLI (to compare two).
std::vector<std::string> cliCommand(std::vector<std::string> args) {
  const char* other = std::getenv("ZORVANES_BENCH_CLI");
  args.insert(args.begin(), other ? other : ZORVANES_CLI_PROGRAM);
  return args;
}

std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// One run, its output to /dev/null; the wall time from spawn to reaping.
double runOnce(std::vector<std::string> args) {
  auto argv = argvOf(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error(std::string("cannot start ") + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(argv[0]) + " " + (args.size() > 1 ? args[1] : "") + " failed");
  return seconds;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct ExitFigures {
  double peakMB = 0;
  int libraries = 0;
};

// One run stopped by the tracer as it exits, when its memory and mappings are still there.
ExitFigures figuresAtExit(std::vector<std::string> args) {
  auto argv = argvOf(args);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ExitFigures figures;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (;;) {
    if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      const std::string proc = "/proc/" + std::to_string(pid);
      std::ifstream statusFile(proc + "/status");
      for (std::string line; std::getline(statusFile, line);)
        if (line.rfind("VmHWM:", 0) == 0) figures.peakMB = std::stod(line.substr(6)) / 1024;
      std::ifstream maps(proc + "/maps");
      std::set<std::string> objects;
      for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
          objects.insert(line.substr(slash));
      }
      figures.libraries = static_cast<int>(objects.size());
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else {
      // A signal of its own: handed on.
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
    }
  }
  return figures;
}

// Each iteration runs /bin/true and then the command, so that a drift of the machine's speed
// moves both figures of a pair.
void measure(benchmark::State& state, const std::vector<std::string>& args) {
  try {
    setup();
    const std::vector<std::string> baseline{"/bin/true"};
    runOnce(baseline);  // warm the page cache
    runOnce(args);
    std::vector<double> times, trueTimes, ratios;
    for (auto _ : state) {
      const double base = runOnce(baseline);
      const double t = runOnce(args);
      state.SetIterationTime(t);
      times.push_back(t);
      trueTimes.push_back(base);
      ratios.push_back(t / base);
    }
    const ExitFigures figures = figuresAtExit(args);
    state.counters["over_true_ms"] = (median(times) - median(trueTimes)) * 1000;
    state.counters["x_true"] = median(ratios);
    if (figures.peakMB > 0) {  // none when this machine does not let the benchmark trace its child
      state.counters["peak_MB"] = figures.peakMB;
      state.counters["libs"] = figures.libraries;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_True(benchmark::State& state) { measure(state, {"/bin/true"}); }
void BM_CliVersion(benchmark::State& state) { measure(state, cliCommand({"--version"})); }
void BM_CliLists(benchmark::State& state) { measure(state, cliCommand({"--settings", setup().settings, "lists"})); }
void BM_CliShow(benchmark::State& state) {
  measure(state, cliCommand({"--settings", setup().settings, "show", setup().symbol}));
}

BENCHMARK(BM_True)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CliLists)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CliShow)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace zv::bench

BENCHMARK_MAIN();
