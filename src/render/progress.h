// The progress bar on stderr, for renders long enough to wait for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace chiptape {

// enabled: stderr is a terminal and --quiet was not given. The bar shows up
// only once the work has taken about a second.
void StartProgress(bool enabled, uint64_t total_frames);
// label names the file being rendered.
void UpdateProgress(uint64_t frames_done, const std::string& label);
// While one lives, UpdateProgress on its thread stores what is done in units
// for the thread that draws the bar, instead of drawing it.
class ProgressSink {
 public:
  explicit ProgressSink(std::atomic<uint64_t>& units);
  ~ProgressSink();
  ProgressSink(const ProgressSink&) = delete;
  ProgressSink& operator=(const ProgressSink&) = delete;

 private:
  std::atomic<uint64_t>* previous_;
};
// Clears the bar, if one was drawn, so that messages start on a clean line.
void EndProgress();

}  // namespace chiptape
