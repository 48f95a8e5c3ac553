// Preloaded into a Qt Widgets program by startup_bench. Widgets hand every
// painted frame to QBackingStore::flush; the first time it returns, the
// probe writes the moment (CLOCK_MONOTONIC, in nanoseconds), the peak
// resident memory so far (VmHWM, KiB), the CPU time and the minor page
// faults to the descriptor named by STARTUP_PROBE_FD, and ends the process.
// The program under measurement is not changed in any way.

#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kFlush[] = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint";

long PeakResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
  std::fclose(status);
  return kib;
}

long long Nanoseconds(const timeval& t) { return t.tv_sec * 1000000000LL + t.tv_usec * 1000LL; }

void Report() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const char* fd = std::getenv("STARTUP_PROBE_FD");
  if (!fd) return;
  char out[160];
  const int n = std::snprintf(out, sizeof out, "%lld %ld %lld %ld\n", now.tv_sec * 1000000000LL + now.tv_nsec,
                              PeakResidentKiB(), Nanoseconds(usage.ru_utime) + Nanoseconds(usage.ru_stime),
                              usage.ru_minflt);
  if (n > 0 && write(std::atoi(fd), out, static_cast<size_t>(n)) < 0) std::perror("startup_probe");
}

}  // namespace

// QBackingStore::flush(const QRegion&, QWindow*, const QPoint&), by its
// mangled name so that no Qt header is needed; `self` is the object.
extern "C" void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(void* self, const void* region, void* window,
                                                                   const void* offset) {
  using Flush = void (*)(void*, const void*, void*, const void*);
  static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, kFlush));
  if (!real) {
    std::fprintf(stderr, "startup_probe: %s not found\n", kFlush);
    _exit(2);
  }
  real(self, region, window, offset);
  Report();
  _exit(0);
}
