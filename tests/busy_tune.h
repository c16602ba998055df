// A tune that keeps every voice busy and a set for it, for the tests of what
// the player's keys and a set swapped in do to a running song: init sounds
// all four voices, and every play call steps the periods of both pulses and
// the triangle, so every frame depends on where the song is. Played through
// the player's own passes, a block at a time, as the device would ask.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "instruments/instrument_set.h"
#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"
#include "tune/tune_reader.h"

namespace busy {

using namespace chiptape;

// Two songs, the same music (init does not look at the song).
inline std::vector<uint8_t> BusyTune() {
  std::vector<uint8_t> code;
  const uint8_t writes[][2] = {{0x15, 0x0F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x00}, {0x04, 0x7F},
                               {0x06, 0x80}, {0x07, 0x01}, {0x08, 0xFF}, {0x0A, 0x40}, {0x0B, 0x08},
                               {0x0C, 0x0F}, {0x0E, 0x05}};
  for (const auto& w : writes) {
    for (uint8_t byte : {uint8_t{0xA9}, w[1], uint8_t{0x8D}, w[0], uint8_t{0x40}}) code.push_back(byte);
  }
  code.push_back(0x60);
  const uint16_t play = static_cast<uint16_t>(0x8000 + code.size());
  for (uint8_t byte : {0xE6, 0x00, 0xA5, 0x00, 0x8D, 0x02, 0x40, 0x8D, 0x06, 0x40, 0x8D, 0x0A, 0x40, 0x60}) {
    code.push_back(byte);
  }
  std::vector<uint8_t> nsf(kNsfHeaderSize, 0);
  const uint8_t magic[6] = {'N', 'E', 'S', 'M', 0x1A, 1};
  for (int i = 0; i < 6; ++i) nsf[i] = magic[i];
  nsf[kNsfSongCount] = 2;
  nsf[kNsfStartingSong] = 1;
  nsf[kNsfLoadAddress + 1] = 0x80;
  nsf[kNsfInitAddress + 1] = 0x80;
  nsf[kNsfPlayAddress] = static_cast<uint8_t>(play);
  nsf[kNsfPlayAddress + 1] = static_cast<uint8_t>(play >> 8);
  for (uint8_t byte : code) nsf.push_back(byte);
  return nsf;
}

// A rising ramp of frames frames in slot, looped from its middle, read at
// its natural rate; each slot's ramp steps by slot + 1 so that slots differ.
inline void FillRamp(InstrumentSet& set, int32_t slot, uint32_t frames) {
  WaveSlot& s = set.slots[slot];
  s.frames = frames;
  s.sample_start = 0;
  s.loop_start = frames / 2;
  s.loop_end = frames;
  s.freq_modifier = 1.0f;
  for (uint32_t i = 0; i < frames; ++i) {
    WriteSample(set, slot, i, static_cast<uint16_t>(kSampleOffset + (static_cast<int32_t>(i * (slot + 1) * 37) % 20000) - 10000));
  }
  PrepareSums(set);
}

// Slots 0-4 with ramps of frames frames, the map at its defaults.
inline std::unique_ptr<InstrumentSet> RampSet(uint32_t frames = 2000) {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < 5; ++slot) FillRamp(*set, slot, frames);
  return set;
}

// The busy tune's songs, as the tune reader gives them.
inline PlayOrder BusyOrder() {
  TuneRead read = ReadTune(BusyTune());
  EXPECT_TRUE(read.ok()) << read.refusal;
  return PlayOrder::ForTune(LoadedTune{"busy.nsf", read.image, read.info}, false);
}

// A machine playing the busy tune and the ring it renders into.
struct Player {
  PlayOrder order = BusyOrder();
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  std::unique_ptr<OutputRing> ring = std::make_unique<OutputRing>();

  // The song at position (zero-based) started afresh.
  void Begin(const InstrumentSet& set, uint32_t muted = 0, SoundRules rules = SoundRules::kSpec,
             uint32_t position = 0) {
    SongStart start;
    start.order = &order;
    start.position = position;
    start.set = &set;
    start.muted = muted;
    start.rules = rules;
    ASSERT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
  }
  // A key in a pass of its own, with no block due.
  void Press(PlayerKey key) { ASSERT_EQ(PlayerPass(*m, *ring, key).stuck, StuckRoutine::kNone); }
  // blocks passes of one block each, the device taking one block before
  // each; their frames.
  std::vector<StereoFrame> Blocks(uint32_t blocks) {
    std::vector<StereoFrame> frames;
    uint8_t device[kBlockFrames * kDeviceFrameBytes];
    for (uint32_t b = 0; b < blocks; ++b) {
      AudioCallback(ring.get(), device, sizeof device);
      const uint32_t start = ring->write_index;
      EXPECT_EQ(PlayerPass(*m, *ring, PlayerKey::kNone).blocks, 1u);
      for (uint32_t i = 0; i < kBlockFrames; ++i) frames.push_back(ring->FramesFrom(start + i)[0]);
    }
    return frames;
  }
};

inline bool SameFrames(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  }
  return true;
}

// The frames from block first on of frames.
inline std::vector<StereoFrame> FromBlock(const std::vector<StereoFrame>& frames, uint32_t first) {
  return std::vector<StereoFrame>(frames.begin() + first * kBlockFrames, frames.end());
}

}  // namespace busy
