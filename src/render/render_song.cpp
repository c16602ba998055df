// Drives the player's pass logic the way its main loop and the audio device
// would, one 512-frame block at a time, and hands each block on.
#include "render/render_song.h"

#include <algorithm>
#include <memory>

#include "playback/fade.h"
#include "playback/machine.h"
#include "playback/now_playing.h"
#include "playback/song_start.h"

namespace chiptape {

SongStart StartOfRender(const SongRender& job) {
  SongStart start;
  start.order = job.order;
  start.position = job.position;
  start.set = job.set;
  start.smoothing = job.smoothing;
  start.play_period = job.play_period;
  start.muted = job.muted;
  start.rules = job.rules;
  start.no_echo = job.no_echo;
  start.listener = job.listener;
  return start;
}

SongRenderResult RenderBlocks(const SongRender& job, Machine& m, OutputRing& ring, const BlockDelivery& deliver) {
  SongRenderResult result;
  static const std::vector<KeyPress> kNoKeys;
  const std::vector<KeyPress>& keys = job.keys != nullptr ? *job.keys : kNoKeys;
  size_t next_key = 0;
  uint64_t skipped = 0;
  for (uint32_t blocks_done = 0; result.stuck == StuckRoutine::kNone && result.frames < job.frames;
       ++blocks_done) {
    // Each key in a pass of its own with no block due, as when the key's
    // event arrives before the device has taken the next block.
    for (; next_key < keys.size() && keys[next_key].block <= blocks_done; ++next_key) {
      result.stuck = PlayerPass(m, ring, keys[next_key].key).stuck;
      if (result.stuck != StuckRoutine::kNone) break;
    }
    if (result.stuck != StuckRoutine::kNone) break;
    uint32_t start_index = ring.write_index;
    uint64_t rendered_before = m.pass.frames_rendered;
    // The device's part without its bytes: the block's frames go out below.
    SkipDeviceFrames(ring, kBlockFrames);
    result.stuck = PlayerPass(m, ring, PlayerKey::kNone).stuck;
    // A stuck play call ends the block early; what came before it is kept.
    uint64_t made = m.pass.frames_rendered - rendered_before;
    // The frames before the start are played and left out.
    const uint32_t skip = static_cast<uint32_t>(std::min<uint64_t>(made, job.start - skipped));
    skipped += skip;
    start_index += skip;
    made -= skip;
    const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(made, job.frames - result.frames));
    if (!deliver(start_index % kRingFrames, take, result.frames)) {
      result.sink_failed = true;
      return result;
    }
    result.frames += take;
  }
  result.stuck_frame = m.pass.frames_rendered;
  result.unplayed = UnplayedConsoleSounds(m);
  // A play call stuck after the last frame asked for changes nothing written.
  if (result.stuck == StuckRoutine::kPlay && result.frames == job.frames) result.stuck = StuckRoutine::kNone;
  return result;
}

bool DeliverBlock(const SongRender& job, const OutputRing& ring, uint32_t start_index, uint32_t take,
                  uint64_t delivered, const FrameSink& sink) {
  if (take == 0) return true;
  const StereoFrame* piece = ring.FramesFrom(start_index);
  const uint64_t fade_start = job.frames - std::min(job.fade_frames, job.frames);
  StereoFrame block[kBlockFrames];
  // Blocks start at multiples of 512 in the 4096-frame ring, so a block is
  // contiguous there and, before the fade, goes out as it lies.
  if (start_index + take > kRingFrames || delivered + take > fade_start) {
    for (uint32_t i = 0; i < take; ++i) {
      StereoFrame frame = ring.FramesFrom(start_index + i)[0];
      // Counted in the song's frames, so that a fade begun before the
      // start goes on from where it had got to.
      double gain = FadeGain(job.start + delivered + i, job.start + job.frames, job.fade_frames);
      if (gain != 1.0) frame = StereoFrame{FadeSample(frame.left, gain), FadeSample(frame.right, gain)};
      block[i] = frame;
    }
    piece = block;
  }
  return sink(piece, take);
}

SongRenderResult RenderSong(const SongRender& job, const FrameSink& sink) {
  auto m = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  if (job.machine_made) job.machine_made(*m, *ring);
  const StuckRoutine stuck = BeginSong(*m, StartOfRender(job));
  if (stuck != StuckRoutine::kNone) {
    SongRenderResult result;
    result.stuck = stuck;
    result.stuck_frame = m->pass.frames_rendered;
    result.unplayed = UnplayedConsoleSounds(*m);
    return result;
  }
  return RenderBlocks(job, *m, *ring, [&](uint32_t start_index, uint32_t take, uint64_t delivered) {
    return DeliverBlock(job, *ring, start_index, take, delivered, sink);
  });
}

}  // namespace chiptape
