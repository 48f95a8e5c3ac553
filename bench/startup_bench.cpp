// Start-up of the program against the anchor, a window with one label.
// Runs the two alternately (after one unmeasured run of each, which fills
// the page cache) with startup_probe preloaded, and prints the medians of
// the time from exec to the end of the first painted frame and of the peak
// resident memory at that moment, with the program's figure divided by the
// anchor's. CPU time and minor page faults are shown as well: on a busy
// machine they are steadier than the wall time and show where a change acts.
// With --instructions, each also runs once under callgrind, which counts the
// instructions to the first frame: the same on every run, however busy the
// machine. The platform is whatever the environment selects (QT_QPA_PLATFORM,
// DISPLAY).
//
// Usage: startup_bench [--runs N] [--label NAME] [--instructions] PROBE PROGRAM ANCHOR

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 30000;

struct Sample {
  double ms = 0;      // exec to the end of the first frame
  double mib = 0;     // VmHWM then
  double cpuMs = 0;   // user and system time then
  double faults = 0;  // minor page faults then
};

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
  std::exit(1);
}

// A pipe whose write end the child inherits, as a descriptor above 9.
struct Pipe {
  int read = -1, childWrite = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe failed");
    childWrite = fcntl(fds[1], F_DUPFD, 10);  // without close-on-exec
    if (childWrite < 0) Fail("fcntl failed");
    close(fds[1]);
    read = fds[0];
  }
};

// All the pipe carries until its writers are gone (or the time is up).
std::string Drain(int fd) {
  std::string text;
  pollfd wait{fd, POLLIN, 0};
  char buffer[256];
  while (poll(&wait, 1, kTimeoutMs) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

// One start of `program`, measured by the probe; its output is discarded
// unless `verbose`. With `instructions`, it runs under callgrind, which
// writes its count to that pointer (the other figures are then callgrind's).
Sample Run(const std::string& probe, const std::string& program, bool verbose, double* instructions = nullptr) {
  const Pipe fds;
  const int childFd = fds.childWrite;

  std::vector<std::string> env;
  std::string preload = "LD_PRELOAD=" + probe;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0)
      preload += std::string(":") + (*e + 11);
    else if (std::strncmp(*e, "STARTUP_PROBE_FD=", 17) != 0)
      env.emplace_back(*e);
  }
  env.push_back(preload);
  env.push_back("STARTUP_PROBE_FD=" + std::to_string(childFd));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  std::vector<std::string> args{program};
  std::optional<Pipe> log;
  if (instructions) {
    log.emplace();
    path = "valgrind";
    args = {path, "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-fd=" + std::to_string(log->childWrite),
            program};
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!verbose) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  pid_t pid = 0;
  const long long start = Now();
  const int spawned = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(childFd);
  if (log) close(log->childWrite);
  if (spawned != 0) Fail("cannot start " + path + ": " + std::strerror(spawned));

  const std::string report = Drain(fds.read);
  if (log) {
    // Callgrind says its count as the process ends: "==PID== Collected : N";
    // a child the program forks (a bus launcher) says its own.
    const std::string said = Drain(log->read);
    const std::string mark = "==" + std::to_string(pid) + "== Collected : ";
    const std::size_t at = said.find(mark);
    if (at == std::string::npos) Fail("callgrind counted nothing for " + program + ":\n" + said);
    *instructions = std::strtod(said.c_str() + at + mark.size(), nullptr);
  }
  kill(pid, SIGKILL);  // only if it is still there, having never painted
  int status = 0;
  waitpid(pid, &status, 0);

  long long at = 0, cpuNs = 0;
  long kib = 0, faults = 0;
  if (std::sscanf(report.c_str(), "%lld %ld %lld %ld", &at, &kib, &cpuNs, &faults) != 4)
    Fail(program + " ended without painting a frame (run it alone to see why)");
  return {(at - start) / 1e6, kib / 1024.0, cpuNs / 1e6, static_cast<double>(faults)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Field>
void PrintRow(const char* name, const char* unit, const std::vector<Sample>& program,
              const std::vector<Sample>& anchor, Field field) {
  std::vector<double> p, a;
  for (const Sample& s : program) p.push_back(s.*field);
  for (const Sample& s : anchor) a.push_back(s.*field);
  const double mp = Median(p), ma = Median(a);
  std::printf("  %-14s %10.1f %-4s %10.1f %-4s %8.3f\n", name, mp, unit, ma, unit, ma > 0 ? mp / ma : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  bool instructions = false;
  std::string label = "this platform";
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (arg == "--label" && i + 1 < argc)
      label = argv[++i];
    else if (arg == "--instructions")
      instructions = true;
    else
      paths.push_back(arg);
  }
  if (paths.size() != 3 || runs < 1) {
    std::fputs("usage: startup_bench [--runs N] [--label NAME] [--instructions] PROBE PROGRAM ANCHOR\n", stderr);
    return 2;
  }
  const std::string& probe = paths[0];
  const std::string& program = paths[1];
  const std::string& anchor = paths[2];

  Run(probe, program, true);
  Run(probe, anchor, true);
  std::vector<Sample> p, a;
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so a drift in the machine's load falls on both.
    if (i % 2 == 0) {
      p.push_back(Run(probe, program, false));
      a.push_back(Run(probe, anchor, false));
    } else {
      a.push_back(Run(probe, anchor, false));
      p.push_back(Run(probe, program, false));
    }
  }

  std::printf("%s, median of %d runs each\n", label.c_str(), runs);
  std::printf("  %-14s %15s %15s %8s\n", "", "program", "anchor", "ratio");
  PrintRow("first frame", "ms", p, a, &Sample::ms);
  PrintRow("peak memory", "MiB", p, a, &Sample::mib);
  PrintRow("CPU time", "ms", p, a, &Sample::cpuMs);
  PrintRow("minor faults", "", p, a, &Sample::faults);
  if (instructions) {
    double programCount = 0, anchorCount = 0;
    Run(probe, program, false, &programCount);
    Run(probe, anchor, false, &anchorCount);
    std::printf("  %-14s %10.1f %-4s %10.1f %-4s %8.3f   (callgrind, one run each)\n", "instructions", programCount / 1e6,
                "M", anchorCount / 1e6, "M", programCount / anchorCount);
  }
  return 0;
}
