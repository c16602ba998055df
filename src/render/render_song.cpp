// Drives the player's pass logic the way its main loop and the audio device
// would, one 512-frame block at a time, and hands each block on.
#include "render/render_song.h"

#include <algorithm>

#include "nsf/nsf_image.h"
#include "playback/fade.h"
#include "nsf/tune_driver.h"
#include "playback/playback_reset.h"
#include "sound/mixer.h"
#include "sound/sound_start.h"

SongRenderResult RenderSong(const SongRender& job, const FrameSink& sink) {
  ResetPlayback();
  SongRenderResult result;
  LoadOrderEntry(*job.order, job.position);
  SoundStart(job.config_path, job.diagnostics);
  SetPlayerSmoothing(job.smoothing ? 1 : 0);
  SetPlayPeriod(job.play_period);
  SetMutedVoices(job.muted);
  SetBusWriteHook(job.hook);

  result.stuck = BeginOrder();
  static const std::vector<KeyPress> kNoKeys;
  const std::vector<KeyPress>& keys = job.keys != nullptr ? *job.keys : kNoKeys;
  size_t next_key = 0;
  uint8_t device_buffer[kBlockFrames * kDeviceFrameBytes];
  StereoFrame block[kBlockFrames];
  for (uint32_t blocks_done = 0; result.stuck == StuckRoutine::kNone && result.frames < job.frames;
       ++blocks_done) {
    // Each key in a pass of its own with no block due, as when the key's
    // event arrives before the device has taken the next block.
    for (; next_key < keys.size() && keys[next_key].block <= blocks_done; ++next_key) {
      result.stuck = PlayerPass(keys[next_key].key).stuck;
      if (result.stuck != StuckRoutine::kNone) break;
    }
    if (result.stuck != StuckRoutine::kNone) break;
    uint32_t start = RingWriteIndex();
    uint64_t rendered_before = FramesRendered();
    AudioCallback(nullptr, device_buffer, sizeof device_buffer);
    result.stuck = PlayerPass(PlayerKey::kNone).stuck;
    // A stuck play call ends the block early; what came before it is kept.
    uint64_t made = FramesRendered() - rendered_before;
    uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(made, job.frames - result.frames));
    const StereoFrame* piece = RingFramesFrom(start);
    uint64_t fade_start = job.frames - std::min(job.fade_frames, job.frames);
    // Blocks start at multiples of 512 in the 4096-frame ring, so a block is
    // contiguous there and, before the fade, goes out as it lies.
    if (start + take > kRingFrames || result.frames + take > fade_start) {
      for (uint32_t i = 0; i < take; ++i) {
        StereoFrame frame = RingFramesFrom(start + i)[0];
        double gain = FadeGain(result.frames + i, job.frames, job.fade_frames);
        if (gain != 1.0) frame = StereoFrame{FadeSample(frame.left, gain), FadeSample(frame.right, gain)};
        block[i] = frame;
      }
      piece = block;
    }
    if (take > 0 && !sink(piece, take)) {
      result.sink_failed = true;
      return result;
    }
    result.frames += take;
  }
  result.stuck_frame = FramesRendered();
  // A play call stuck after the last frame asked for changes nothing written.
  if (result.stuck == StuckRoutine::kPlay && result.frames == job.frames) result.stuck = StuckRoutine::kNone;
  return result;
}
