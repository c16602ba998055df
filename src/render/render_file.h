// One render to one file: the WAV (and its trace), with what the user is told
// when it cannot be written, is stopped, or the tune gets stuck.
#pragma once

#include <cstdint>

#include "playback/play_order.h"
#include "render/render_options.h"

// What every render of one run shares.
struct Session {
  const RenderOptions& options;
  const PlayOrder& order;
  uint64_t frames_done = 0;  // for the progress bar, over every render
};

struct RenderRequest {
  uint32_t song;        // the song or playlist entry, counted from 1
  const char* stem;     // "" for the mix
  uint8_t muted;        // kVoice... bits
  bool traced;
};

// Renders request into its file (named by OutputPath). Returns the exit
// status it calls for: kExitOk, kExitStuck, kExitOutput, or 128 + the signal
// when a stop signal ended it.
int RenderToFile(Session& session, const RenderRequest& request);
