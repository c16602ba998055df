// One song rendered without a sound device: the player's start-up and its
// main-loop passes, with the device's part played by calling the audio
// callback once before each block, so the frames are exactly the player's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nsf/memory_bus.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "render/render_options.h"
#include "sound/output_ring.h"

struct SongRender {
  const PlayOrder* order = nullptr;  // the songs; a and d step through it
  const char* config_path = "";
  uint32_t position = 0;            // in the order, zero-based
  uint64_t frames = 0;              // how many frames the render produces
  uint64_t fade_frames = 0;         // linear fade-out over the last ones
  bool smoothing = true;
  uint8_t muted = 0;                // kVoice... bits
  const std::vector<KeyPress>* keys = nullptr;  // sorted by block; may be null
  BusWriteHook hook = nullptr;      // sees the tune's register writes
  std::vector<std::string>* diagnostics = nullptr;  // the configuration's
};

struct SongRenderResult {
  uint64_t frames = 0;     // handed to the sink
  StuckRoutine stuck = StuckRoutine::kNone;  // only when it cut the render short
  uint64_t stuck_frame = 0;                  // frames rendered when it happened
  bool sink_failed = false;
};

// Takes each finished piece of the render, in order; false stops the render.
using FrameSink = std::function<bool(const StereoFrame* frames, uint32_t count)>;

// Starts from the program-start state of every subsystem (ResetPlayback), so
// renders one after another give the same frames as separate runs.
SongRenderResult RenderSong(const SongRender& job, const FrameSink& sink);

// The fade's gain for frame index of a render of total frames.
double FadeGain(uint64_t index, uint64_t total, uint64_t fade_frames);
