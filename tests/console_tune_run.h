// Shared set-up for the tests that play the test tunes under the console
// rules: a song started as the programs start it (BeginSong, the tune's own
// rate), rendered frame by frame through RenderConsoleFrames, and the times
// the console's notes give for the frame sequencer and the play calls, so
// that what a voice does can be stated at the frame it must happen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/console_region.h"
#include "instruments/instrument_set.h"
#include "playback/console_pass.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

namespace console_tunes {

using namespace chiptape;

constexpr ConsoleRegion kNtsc = ConsoleRegion::kNtsc;
constexpr uint64_t kCpuHz = 1789773;
// Every test tune's header asks for play every 16639 us.
constexpr uint64_t kPlayMicroseconds = 16639;

// Quarter frame n (from 1) of the 4-step sequence that runs from cycle 0,
// where loading an NSF leaves it (its $4017 write), when nothing resets it.
inline uint64_t QuarterCycle(uint64_t n) {
  static constexpr uint64_t kSteps[4] = {7457, 14913, 22371, 29829};
  return 29830 * ((n - 1) / 4) + kSteps[(n - 1) % 4];
}
// Half frames are every second quarter frame.
inline uint64_t HalfCycle(uint64_t n) { return QuarterCycle(2 * n); }
inline uint64_t FrameOf(uint64_t cycle) { return FrameOfCycle(kNtsc, cycle); }
inline uint64_t StartOf(uint64_t frame) { return FrameStartCycle(kNtsc, frame); }
// Quarter (or half) frames heard by frame `frame`.
inline uint64_t QuartersBy(uint64_t frame) {
  uint64_t n = 0;
  while (FrameOf(QuarterCycle(n + 1)) <= frame) ++n;
  return n;
}
inline uint64_t HalvesBy(uint64_t frame) { return QuartersBy(frame) / 2; }
// The cycle play call n (from 1) is due at: n play periods, rounded up.
inline uint64_t PlayCycle(uint64_t n) { return (n * kPlayMicroseconds * kCpuHz + 999999) / 1000000; }

// A set whose eight slots each hold a ramp of their own, so that every
// voice can sound; NoiseRandom has a slot of its own (5), Noise plays 4.
inline std::unique_ptr<InstrumentSet> TunesSet() {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < kWaveSlots; ++slot) {
    WaveSlot& s = set->slots[slot];
    s.frames = 2000 + 300 * static_cast<uint32_t>(slot);
    s.loop_start = 100;
    s.loop_end = s.frames;
    s.freq_modifier = 0.05f;
    for (uint32_t i = 0; i < s.frames; ++i) {
      WriteSample(*set, slot, i, static_cast<uint16_t>(kSampleOffset + ((i * (7 + slot)) % 20000) - 10000));
    }
  }
  set->map[ChannelMapEntry::kNoiseRandom] = 5;
  set->map.given[EntryIndex(ChannelMapEntry::kNoiseRandom)] = true;
  PrepareSums(*set);
  return set;
}

inline const InstrumentSet& SharedSet() {
  static const std::unique_ptr<InstrumentSet> set = TunesSet();
  return *set;
}

// One song of a test tune under the console rules.
struct ConsoleSong {
  PlayOrder order;
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  std::unique_ptr<OutputRing> ring = std::make_unique<OutputRing>();
  std::vector<StereoFrame> frames;  // every frame rendered, when kept

  ConsoleSong(const std::string& tune, uint32_t song, BusWriteListener* listener = nullptr,
              PassObserver* observer = nullptr) {
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + tune + ".nsf", true, order, warnings,
                              error, SoundRules::kConsole))
        << error;
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    SongStart start;
    start.order = &order;
    start.position = song - 1;
    start.set = &SharedSet();
    start.smoothing = false;
    start.play_period = PlayPeriodOfMicroseconds(kPlayMicroseconds);
    start.other_play_period = PlayPeriod{};
    start.listener = listener;
    start.observer = observer;
    start.rules = SoundRules::kConsole;
    EXPECT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
  }

  uint64_t frame() const { return m->pass.song_frames; }

  // Renders frames until `frame` has been rendered: the voices and the
  // unit's views are then those of that frame, the CPU at its start.
  void Through(uint64_t last, bool keep = false) {
    while (m->pass.song_frames <= last) {
      const uint32_t in_block = kBlockFrames - ring->write_index % kBlockFrames;
      const uint64_t left = last + 1 - m->pass.song_frames;
      const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>({left, in_block, 256}));
      const uint32_t at = ring->write_index;
      RenderConsoleFrames(*m, *ring, run);
      if (keep) {
        for (uint32_t i = 0; i < run; ++i) frames.push_back(*ring->FramesFrom(at + i));
      }
      m->pass.song_frames += run;
      m->pass.frames_rendered += run;
    }
  }
  // One frame more.
  void Next(bool keep = false) { Through(frame(), keep); }

  uint8_t Ram(uint16_t address) const { return m->memory.work_ram[address]; }
};

}  // namespace console_tunes
