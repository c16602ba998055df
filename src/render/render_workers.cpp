// The worker threads: each takes the next job, holds what it says and how
// far it has got where the main thread can see them, and the main thread
// prints the jobs' lines in order and draws the one bar.
#include "render/render_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/stop_signals.h"
#include "render/messages.h"
#include "render/progress.h"

namespace chiptape {

namespace {

struct JobState {
  std::string text;  // its lines, as the job said them
  std::atomic<uint64_t> progress{0};
  bool finished = false;
  bool started = false;
  int status = 0;
};

// How often the main thread redraws the bar while it waits for jobs.
constexpr auto kPollPeriod = std::chrono::milliseconds(100);

}  // namespace

int RunInWorkers(uint32_t count, uint32_t workers, uint64_t per_job, int stop_status_on,
                 const std::function<int(uint32_t)>& job) {
  std::vector<std::unique_ptr<JobState>> jobs;
  for (uint32_t i = 0; i < count; ++i) jobs.push_back(std::make_unique<JobState>());
  std::mutex lock;  // guards next_job, starting, finished, status
  std::condition_variable changed;
  uint32_t next_job = 0;
  bool starting = true;

  auto work = [&] {
    for (;;) {
      uint32_t index;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (!starting || StopSignal() != 0 || next_job == count) return;
        index = next_job++;
        jobs[index]->started = true;
      }
      JobState& state = *jobs[index];
      const int status = [&] {
        const MessageSink sink(state.text);
        const ProgressSink progress(state.progress);
        return job(index);
      }();
      std::lock_guard<std::mutex> hold(lock);
      state.status = status;
      state.finished = true;
      if (status == stop_status_on) starting = false;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < std::min(std::max<uint32_t>(workers, 1), count); ++t) threads.emplace_back(work);

  int worst = 0;
  uint32_t next_print = 0;
  std::unique_lock<std::mutex> hold(lock);
  while (next_print < count) {
    changed.wait_for(hold, kPollPeriod);
    if (StopSignal() != 0) starting = false;
    uint64_t units = 0;
    for (const auto& state : jobs) {
      units += state->finished ? per_job : std::min(state->progress.load(std::memory_order_relaxed), per_job);
    }
    UpdateProgress(units, std::to_string(next_print) + " of " + std::to_string(count) + " files done");
    for (; next_print < count; ++next_print) {
      JobState& state = *jobs[next_print];
      // Jobs never started are over too; their files were never begun.
      if (!state.finished && (state.started || starting)) break;
      if (!state.text.empty()) {
        EndProgress();
        std::fputs(state.text.c_str(), stderr);
        std::fflush(stderr);
      }
      worst = std::max(worst, state.status);
    }
  }
  hold.unlock();
  for (std::thread& t : threads) t.join();
  return StopSignal() != 0 ? std::max(worst, 128 + StopSignal()) : worst;
}

}  // namespace chiptape
