// One song rendered without a sound device: the player's start and its
// main-loop passes, with the device's part played by taking a block from the
// ring before each block as the audio callback takes it (SkipDeviceFrames),
// so the frames are exactly the player's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "instruments/instrument_set.h"
#include "nsf/nsf_memory.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "render/render_options.h"
#include "sound/output_ring.h"

namespace chiptape {

struct SongRender {
  const PlayOrder* order = nullptr;    // the songs; a and d step through it
  const InstrumentSet* set = nullptr;  // what the voices play; null: nothing
  uint32_t position = 0;               // in the order, zero-based
  uint64_t start = 0;                  // the song's frames played before the first one produced
  uint64_t frames = 0;                 // how many frames the render produces, from start on
  uint64_t fade_frames = 0;            // linear fade-out over the song's last ones (those produced)
  bool smoothing = true;
  PlayPeriod play_period;              // how often play is called
  uint32_t muted = 0;                  // voice bits
  SoundRules rules = SoundRules::kSpec;
  bool no_echo = false;
  const std::vector<KeyPress>* keys = nullptr;  // sorted by block; may be null
  BusWriteListener* listener = nullptr;         // sees the tune's register writes
  // Told of the render's machine and ring before its song starts (a trace
  // reads the machine's clock); may be empty.
  std::function<void(const Machine&, const OutputRing&)> machine_made;
};

struct SongRenderResult {
  uint64_t frames = 0;     // handed to the sink
  StuckRoutine stuck = StuckRoutine::kNone;  // only when it cut the render short
  uint64_t stuck_frame = 0;                  // frames rendered when it happened
  bool sink_failed = false;
  uint32_t unplayed = 0;  // UnplayedConsoleSounds of the song as rendered
};

// Takes each finished piece of the render, in order; false stops the render.
using FrameSink = std::function<bool(const StereoFrame* frames, uint32_t count)>;

// Renders on a machine and a ring of its own, so renders one after another
// (or side by side) give the same frames as separate runs.
SongRenderResult RenderSong(const SongRender& job, const FrameSink& sink);

// The parts of RenderSong, for a render whose mix is made elsewhere
// (song_threads.h).
// The song's start for job.
SongStart StartOfRender(const SongRender& job);
// Told of each block's frames to go out: take frames from ring index
// start_index (below kRingFrames), after `delivered` frames went out;
// false stops the render.
using BlockDelivery = std::function<bool(uint32_t start_index, uint32_t take, uint64_t delivered)>;
// RenderSong's passes on m (its song begun) and ring, block by block.
SongRenderResult RenderBlocks(const SongRender& job, Machine& m, OutputRing& ring, const BlockDelivery& deliver);
// Hands a block's frames from ring to sink, faded as job says.
bool DeliverBlock(const SongRender& job, const OutputRing& ring, uint32_t start_index, uint32_t take,
                  uint64_t delivered, const FrameSink& sink);

}  // namespace chiptape
