// Seeks as passes without a device, from where the song is or from its start.
#include "playback/song_seek.h"

#include <algorithm>
#include <memory>

#include "sound/output_ring.h"

namespace chiptape {

SongStart RestartOf(const Machine& m) {
  // Named one by one, so that a choice added to SongStart stops this
  // compiling until it is carried here too.
  SongStart start;
  auto& [order, position, set, smoothing, play_period, other_play_period, muted, listener, observer, rules,
         no_echo] = start;
  order = m.pass.order;
  position = m.pass.position;
  set = m.sound.set;
  smoothing = m.sound.smoothing != 0;
  play_period = m.pass.play_period;
  other_play_period = m.pass.rule_periods[1 - static_cast<int>(m.sound.rules)];
  muted = m.sound.muted;
  listener = m.memory.listener;
  observer = m.pass.observer;
  rules = m.sound.rules;
  no_echo = m.sound.no_echo;
  return start;
}

StuckRoutine RunAhead(Machine& m, uint64_t blocks) {
  auto ring = std::make_unique<OutputRing>();
  uint8_t device[kRingBlocks * kBlockFrames * kDeviceFrameBytes];
  const bool paused = m.pass.paused;
  m.pass.paused = false;
  StuckRoutine stuck = StuckRoutine::kNone;
  while (blocks > 0) {
    const uint32_t now = static_cast<uint32_t>(std::min<uint64_t>(blocks, kRingBlocks));
    AudioCallback(ring.get(), device, static_cast<int>(now * kBlockFrames * kDeviceFrameBytes));
    const uint64_t song_frames = m.pass.song_frames;
    const PassResult pass = PlayerPass(m, *ring, PlayerKey::kNone);
    stuck = pass.stuck;
    if (stuck != StuckRoutine::kNone || m.pass.song_frames < song_frames + uint64_t{pass.blocks} * kBlockFrames) {
      break;  // stuck, or the song ended and the next one started
    }
    blocks -= pass.blocks;
  }
  m.pass.paused = paused;
  return stuck;
}

StuckRoutine SeekSong(Machine& m, int64_t blocks) {
  if (blocks >= 0) return RunAhead(m, static_cast<uint64_t>(blocks));
  const uint64_t back = static_cast<uint64_t>(-blocks) * kBlockFrames;
  const uint64_t target = m.pass.song_frames > back ? m.pass.song_frames - back : 0;
  const PassState kept = m.pass;
  const VectorPath path = m.sound.vector_path;
  StuckRoutine stuck = StuckRoutine::kNone;
  if (m.pass.order != nullptr) {
    stuck = BeginSong(m, RestartOf(m));
  } else {
    stuck = ChangeSong(m, m.pass.position);
  }
  m.pass.frames_rendered = kept.frames_rendered;
  m.pass.choices = kept.choices;
  m.pass.paused = kept.paused;
  m.pass.quit_flag = kept.quit_flag;
  m.sound.vector_path = path;
  if (stuck != StuckRoutine::kNone) return stuck;
  return RunAhead(m, target / kBlockFrames);
}

}  // namespace chiptape
