// The worker pool: fork, a pipe for each child's stderr and one for its
// progress, and poll over them all in the parent.
#include "render/render_workers.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/stop_signals.h"
#include "render/messages.h"
#include "render/progress.h"

namespace chiptape {

namespace {

struct Worker {
  pid_t pid = -1;
  uint32_t job = 0;
  int text_fd = -1;      // the child's stderr
  int progress_fd = -1;  // its ForwardProgress
  uint64_t progress = 0;
  bool stopped = false;  // the stop signal was passed on
};

struct JobState {
  std::string text;
  bool finished = false;
  int status = 0;
};

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// In the child: never returns.
[[noreturn]] void RunChild(uint32_t index, int text_fd, int progress_fd, const std::function<int(uint32_t)>& job) {
  dup2(text_fd, STDERR_FILENO);
  close(text_fd);
  ForwardProgress(progress_fd);
  const int status = job(index);
  std::fflush(stderr);
  std::fflush(stdout);
  _exit(status);
}

bool Start(Worker& w, uint32_t index, const std::function<int(uint32_t)>& job) {
  int text[2], progress[2];
  if (pipe(text) != 0) return false;
  if (pipe(progress) != 0) {
    close(text[0]);
    close(text[1]);
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {text[0], text[1], progress[0], progress[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    close(text[0]);
    close(progress[0]);
    RunChild(index, text[1], progress[1], job);
  }
  close(text[1]);
  close(progress[1]);
  w = Worker{pid, index, text[0], progress[0], 0, false};
  return true;
}

int ExitStatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

}  // namespace

int RunInWorkers(uint32_t count, uint32_t workers, uint64_t per_job, int stop_status_on,
                 const std::function<int(uint32_t)>& job) {
  std::vector<JobState> jobs(count);
  std::vector<Worker> running;
  uint64_t finished_units = 0;
  uint32_t next_job = 0, next_print = 0;
  bool starting = true;
  int worst = 0;
  while (next_print < count) {
    if (StopSignal() != 0) {
      starting = false;
      for (Worker& w : running) {
        if (!w.stopped) kill(w.pid, StopSignal());
        w.stopped = true;
      }
    }
    while (starting && next_job < count && running.size() < std::max<uint32_t>(workers, 1)) {
      Worker w;
      if (!Start(w, next_job, job)) {
        // No process to spare: the job runs here, as it would alone.
        jobs[next_job].status = job(next_job);
        jobs[next_job].finished = true;
        finished_units += per_job;
      } else {
        running.push_back(w);
      }
      ++next_job;
    }
    if (!starting && running.empty()) {
      // Jobs never started are over too; their files were never begun.
      for (uint32_t i = next_job; i < count; ++i) jobs[i].finished = true;
      next_job = count;
    }
    std::vector<pollfd> fds;
    for (const Worker& w : running) {
      if (w.text_fd >= 0) fds.push_back(pollfd{w.text_fd, POLLIN, 0});
      if (w.progress_fd >= 0) fds.push_back(pollfd{w.progress_fd, POLLIN, 0});
    }
    if (!fds.empty() && poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
    for (size_t i = 0; i < running.size();) {
      Worker& w = running[i];
      char buffer[4096];
      if (w.text_fd >= 0) {
        for (pollfd& p : fds) {
          if (p.fd != w.text_fd || p.revents == 0) continue;
          ssize_t n = read(w.text_fd, buffer, sizeof buffer);
          if (n > 0) jobs[w.job].text.append(buffer, static_cast<size_t>(n));
          if (n == 0 || (n < 0 && errno != EINTR)) CloseFd(w.text_fd);
        }
      }
      if (w.progress_fd >= 0) {
        for (pollfd& p : fds) {
          if (p.fd != w.progress_fd || p.revents == 0) continue;
          uint64_t units[64];
          ssize_t n = read(w.progress_fd, units, sizeof units);
          if (n >= static_cast<ssize_t>(sizeof(uint64_t))) w.progress = units[n / sizeof(uint64_t) - 1];
          if (n == 0 || (n < 0 && errno != EINTR)) CloseFd(w.progress_fd);
        }
      }
      int wait_status = 0;
      if (w.text_fd < 0 && w.progress_fd < 0 && waitpid(w.pid, &wait_status, 0) == w.pid) {
        JobState& state = jobs[w.job];
        state.status = ExitStatusOf(wait_status);
        state.finished = true;
        finished_units += per_job;
        if (state.status == stop_status_on) starting = false;
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
    uint64_t units = finished_units;
    for (const Worker& w : running) units += std::min(w.progress, per_job);
    UpdateProgress(units, std::to_string(next_print) + " of " + std::to_string(count) + " files done");
    for (; next_print < count && jobs[next_print].finished; ++next_print) {
      JobState& state = jobs[next_print];
      if (!state.text.empty()) {
        EndProgress();
        std::fputs(state.text.c_str(), stderr);
        std::fflush(stderr);
      }
      worst = std::max(worst, state.status);
    }
  }
  return StopSignal() != 0 ? std::max(worst, 128 + StopSignal()) : worst;
}

}  // namespace chiptape
