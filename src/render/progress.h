// The progress bar on stderr, for renders long enough to wait for.
#pragma once

#include <cstdint>
#include <string>

namespace chiptape {

// enabled: stderr is a terminal and --quiet was not given. The bar shows up
// only once the work has taken about a second.
void StartProgress(bool enabled, uint64_t total_frames);
// label names the file being rendered.
void UpdateProgress(uint64_t frames_done, const std::string& label);
// In a worker process: UpdateProgress sends what is done, as a uint64_t, to
// the descriptor fd for the parent to draw, instead of drawing it.
void ForwardProgress(int fd);
// Clears the bar, if one was drawn, so that messages start on a clean line.
void EndProgress();

}  // namespace chiptape
