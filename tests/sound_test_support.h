// Shared set-up for the sound tests: the one instrument set and sound state
// a test works on, quick ways to fill wave slots with exact contents, and a
// fixture that runs a test on every vector path the machine has.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "instruments/instrument_set.h"
#include "sound/mixer.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"
#include "sound/sound_registers.h"
#include "sound/sound_start.h"
#include "sound/sound_state.h"
#include "sound/vector_path.h"
#include "sound/voices.h"

namespace sound_test {

using namespace chiptape;

// The widest path the machine has, which a sound state takes at start.
inline VectorPath WidestPath() { return WidestVectorPath(); }

// What a sound test plays with: a set, a sound state playing it, and a ring,
// made afresh by ResetSound. The path the current test runs on survives it.
struct Bench {
  InstrumentSet set;
  SoundState sound;
  OutputRing ring;
  VectorPath path = WidestPath();
};

inline std::unique_ptr<Bench>& TheBench() {
  static std::unique_ptr<Bench> bench = std::make_unique<Bench>();
  return bench;
}

inline InstrumentSet& Set() { return TheBench()->set; }
inline SoundState& Sound() { return TheBench()->sound; }
inline OutputRing& Ring() { return TheBench()->ring; }
inline VectorPath Path() { return TheBench()->path; }

// A new set, sound state and ring, as a program starts: every slot empty,
// the registers zero, nothing muted, the nearest-sample reading.
// It stays where it is, so references into it stay good.
inline void ResetSound() {
  const VectorPath path = Path();
  Bench* bench = TheBench().get();
  bench->~Bench();
  new (bench) Bench();
  bench->path = path;
  Sound().set = &Set();
  Sound().vector_path = path;
}

// The set back to a new one: every slot empty, the map at its defaults.
inline void ResetSet() {
  Set().~InstrumentSet();
  new (&Set()) InstrumentSet();
}

// What a song's start does to the sound side, with the set as it is now:
// both pulses on slot 0, every voice at its slot's sample start with no step
// yet, the nearest-sample reading, the ring's hand-off at its start. The
// other registers, the echo and the muted voices stay as they are.
inline void StartSound() {
  const SoundState started = StartedSound(Set());
  SoundRegisterFile& r = Sound().registers;
  r.pulse1.slot = r.pulse2.slot = 0;
  r.pulse1.position = started.registers.pulse1.position;
  r.pulse2.position = started.registers.pulse2.position;
  r.triangle.position = started.registers.triangle.position;
  r.noise.position = started.registers.noise.position;
  r.pulse1.step = r.pulse2.step = r.triangle.step = r.noise.step = 0.0f;
  Sound().smoothing = 0;
  Ring().StartHandOff();
}

// A playable slot of `frames` frames, every stored sample `fill`.
inline WaveSlot& FillSlot(int32_t number, uint32_t frames, uint32_t sample_start, uint32_t loop_start,
                          uint32_t loop_end, float freq_modifier, uint16_t fill = 32767) {
  WaveSlot& slot = Set().slots[number];
  slot.frames = frames;
  slot.sample_start = sample_start;
  slot.loop_start = loop_start;
  slot.loop_end = loop_end;
  slot.freq_modifier = freq_modifier;
  for (uint32_t i = 0; i < kMaxWaveFrames; ++i) WriteSample(Set(), number, i, fill);
  return slot;
}

// Stores signed values (offset form) from frame `at` on.
inline void StoreValues(int32_t number, uint32_t at, std::initializer_list<int32_t> values) {
  for (int32_t v : values) WriteSample(Set(), number, at++, static_cast<uint16_t>(v + kSampleOffset));
}

// The freq_modifier that makes a pulse or triangle voice at `period` step
// exactly `step` frames per output frame through a slot of `frames` frames,
// when the numbers are chosen so that every rounding is exact.
inline float ModifierFor(uint32_t frames, uint32_t period, double step) {
  return static_cast<float>(frames / (period * 40.0 * step));
}

inline void SetPulse1Period(uint32_t period) {
  WritePulse1PeriodLow(Sound(), static_cast<uint8_t>(period & 0xFF));
  WritePulse1PeriodHigh(Sound(), static_cast<uint8_t>(period >> 8));
}

inline void SetTrianglePeriod(uint32_t period) {
  WriteTrianglePeriodLow(Sound(), static_cast<uint8_t>(period & 0xFF));
  WriteTrianglePeriodHigh(Sound(), static_cast<uint8_t>(period >> 8));
}

// The mix and its echo as a program starts: a silent echo, nothing muted.
inline void ResetMixer() {
  Sound().echo = EchoLineData{{}, {}, 0, kEchoLength - 1};
  Sound().muted = 0;
}

// MixValues with the voices' values named (null for a voice not heard).
inline void MixValues(uint32_t count, const int16_t* pulse1, const int16_t* pulse2, const int16_t* noise,
                      const int16_t* triangle, StereoFrame* out) {
  const int16_t* const voices[kVoiceCount] = {pulse1, pulse2, triangle, noise};
  chiptape::MixValues(Sound(), count, voices, out);
}

// The voices' next values, by name.
inline int16_t Pulse1Next() { return VoiceNext(Sound(), Voice::kPulse1); }
inline int16_t Pulse2Next() { return VoiceNext(Sound(), Voice::kPulse2); }
inline int16_t TriangleNext() { return VoiceNext(Sound(), Voice::kTriangle); }
inline int16_t NoiseNext() { return VoiceNext(Sound(), Voice::kNoise); }

// A fixture for tests that must hold on every vector path: instantiated with
// SOUND_TEST_ON_EVERY_VECTOR_PATH, each test runs once per path and is skipped
// on a machine without it. A derived SetUp calls this one first and returns
// if IsSkipped().
class EveryVectorPath : public ::testing::TestWithParam<VectorPath> {
 protected:
  void SetUp() override {
    if (!HasVectorPath(GetParam())) GTEST_SKIP() << "this machine has no " << Name(GetParam());
    TheBench()->path = GetParam();
    Sound().vector_path = GetParam();
  }
  void TearDown() override {
    TheBench()->path = WidestPath();
    Sound().vector_path = WidestPath();
  }

 public:
  static std::string Name(VectorPath path) { return path == VectorPath::kAvx2 ? "Avx2" : "Baseline"; }
  static std::string ParamName(const ::testing::TestParamInfo<VectorPath>& info) { return Name(info.param); }
};

#define SOUND_TEST_ON_EVERY_VECTOR_PATH(Suite)                                             \
  INSTANTIATE_TEST_SUITE_P(VectorPaths, Suite,                                            \
                           ::testing::Values(VectorPath::kBaseline, VectorPath::kAvx2), \
                           ::sound_test::EveryVectorPath::ParamName)

}  // namespace sound_test
