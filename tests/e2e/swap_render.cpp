// The frames a player sends its device when it swaps one instrument set for
// another at a block: the tune's starting song played through the player's
// passes with the set of the first configuration, and from block BLOCK on
// with the second's, as signed 16-bit stereo with no header (the player's
// stream after the ring's 4096 silent frames, in the renderer's byte form).
// Usage: swap_render NSF CONFIG-BEFORE CONFIG-AFTER BLOCK FRAMES OUT
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "instruments/set_reload.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"
#include "sound/set_swap.h"

using namespace chiptape;

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: swap_render NSF CONFIG-BEFORE CONFIG-AFTER BLOCK FRAMES OUT\n");
    return 2;
  }
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  if (!LoadPlayOrder(argv[1], true, order, warnings, error)) {
    std::fprintf(stderr, "swap_render: cannot load %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const LoadedSet before = LoadSetFiles(argv[2]), after = LoadSetFiles(argv[3]);
  const uint64_t swap_block = std::strtoull(argv[4], nullptr, 10), frames = std::strtoull(argv[5], nullptr, 10);
  std::FILE* out = std::fopen(argv[6], "wb");
  if (!before.clean() || !after.clean() || out == nullptr) {
    std::fprintf(stderr, "swap_render: a set has problems, or %s cannot be written\n", argv[6]);
    return 1;
  }
  SongStart start;
  start.order = &order;
  start.position = order.First();
  start.set = before.set.get();
  auto m = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  if (BeginSong(*m, start) != StuckRoutine::kNone) return 3;
  uint8_t device[kBlockFrames * kDeviceFrameBytes];
  for (uint64_t b = 0; b * kBlockFrames < frames; ++b) {
    AudioCallback(ring.get(), device, sizeof device);
    if (b == swap_block) SwapSet(m->sound, *after.set);
    const uint32_t first = ring->write_index;
    if (PlayerPass(*m, *ring, PlayerKey::kNone).stuck != StuckRoutine::kNone) return 3;
    std::fwrite(ring->FramesFrom(first), sizeof(StereoFrame), kBlockFrames, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
