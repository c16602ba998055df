// The benchmarks' start-up timer: the wall time of fork, exec and wait of
// whole commands, with nothing of a shell's own between the clock readings
// (a `date` before and after a command adds about a millisecond of its own).
// Several commands are run in turn, one run of each a round, so that a drift
// of the machine's speed falls on them all alike.
//
// Usage: startup_timer [--remove PATH]... RUNS COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
// Each PATH is removed before every run, outside the time, so that a
// command writing it makes a new file each run, as a first render does, and
// not one the file system must first cut to nothing (which ext4 follows
// with a flush of the new data when the file is closed).
// Prints one line a command, in the order given: the median wall time of its
// RUNS runs in microseconds and the median of its minor page faults (those
// the child took from the fork on, as wait4 reports them). Each command runs
// with its standard output and error on /dev/null; one that fails ends the
// timer with its exit status said on stderr.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Run {
  double microseconds;
  long faults;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One fork, exec and wait of argv; false when it could not run or failed.
bool RunOnce(char* const* argv, int quiet, Run& run) {
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  run.microseconds = Now() - start;
  run.faults = usage.ru_minflt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_timer: %s ended with status %d\n", argv[0], status);
    return false;
  }
  return true;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> removed;
  int first = 1;
  while (first + 1 < argc && std::strcmp(argv[first], "--remove") == 0) {
    removed.push_back(argv[first + 1]);
    first += 2;
  }
  const int runs = argc > first + 1 ? std::atoi(argv[first]) : 0;
  if (runs < 1) {
    std::fprintf(stderr,
                 "usage: startup_timer [--remove PATH]... RUNS COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
    return 2;
  }
  // Each command's arguments, ended by a null where its "--" was.
  std::vector<char**> commands{argv + first + 1};
  for (int i = first + 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      argv[i] = nullptr;
      commands.push_back(argv + i + 1);
    }
  }
  for (char** command : commands) {
    if (command[0] == nullptr) {
      std::fprintf(stderr, "startup_timer: an empty command\n");
      return 2;
    }
  }
  const int quiet = open("/dev/null", O_WRONLY);
  if (quiet < 0) {
    std::perror("startup_timer: /dev/null");
    return 1;
  }
  std::vector<std::vector<double>> times(commands.size());
  std::vector<std::vector<long>> faults(commands.size());
  for (int r = 0; r < runs; ++r) {
    for (size_t c = 0; c < commands.size(); ++c) {
      for (const char* path : removed) unlink(path);
      Run run{};
      if (!RunOnce(commands[c], quiet, run)) return 1;
      times[c].push_back(run.microseconds);
      faults[c].push_back(run.faults);
    }
  }
  for (size_t c = 0; c < commands.size(); ++c) {
    std::printf("%.0f %ld\n", Median(times[c]), Median(faults[c]));
  }
  return 0;
}
