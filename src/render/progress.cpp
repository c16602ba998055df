// Draws "[#####.....]  42%  file" with carriage returns; redrawn at most ten
// times a second so a fast render is not slowed by the terminal.
#include "render/progress.h"

#include <chrono>
#include <cstdio>

namespace chiptape {

namespace {

using Clock = std::chrono::steady_clock;

struct ProgressState {
  bool enabled = false;
  bool drawn = false;
  uint64_t total = 0;
  Clock::time_point started;
  Clock::time_point last_draw;
};

// Drawn by the program's main thread only.
ProgressState Progress;

// The thread's sink, if it has one (see ProgressSink).
thread_local std::atomic<uint64_t>* progress_units = nullptr;

constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

void StartProgress(bool enabled, uint64_t total_frames) {
  Progress = ProgressState{};
  Progress.enabled = enabled && total_frames > 0;
  Progress.total = total_frames;
  Progress.started = Clock::now();
}

ProgressSink::ProgressSink(std::atomic<uint64_t>& units) : previous_(progress_units) { progress_units = &units; }
ProgressSink::~ProgressSink() { progress_units = previous_; }

void UpdateProgress(uint64_t frames_done, const std::string& label) {
  if (progress_units != nullptr) {
    progress_units->store(frames_done, std::memory_order_relaxed);
    return;
  }
  Clock::time_point now = Clock::now();
  if (!Progress.enabled) return;
  if (now - Progress.started < kQuietPeriod) return;
  if (Progress.drawn && now - Progress.last_draw < kRedrawPeriod) return;
  Progress.last_draw = now;
  Progress.drawn = true;
  uint64_t done = frames_done < Progress.total ? frames_done : Progress.total;
  int filled = static_cast<int>(done * kBarWidth / Progress.total);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%  %.40s\033[K", bar, static_cast<int>(done * 100 / Progress.total),
               label.c_str());
  std::fflush(stderr);
}

void EndProgress() {
  if (Progress.drawn) std::fprintf(stderr, "\r\033[K");
  Progress.drawn = false;
}

}  // namespace chiptape
