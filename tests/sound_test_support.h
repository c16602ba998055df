// Shared set-up for the sound tests: a clean renderer, quick ways to fill
// wave slots with exact contents, and a fixture that runs a test on every
// vector path the machine has.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "instruments/wave_bank.h"
#include "sound/mixer.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"
#include "sound/sound_registers.h"
#include "sound/sound_start.h"
#include "sound/vector_path.h"

namespace sound_test {

// A configuration path that names no file: the loader leaves the bank alone.
inline constexpr const char* kNoConfig = "/nonexistent/chiptape-sound-test.cfg";

// A playable slot of `frames` frames, every stored sample `fill`.
inline WaveSlot& FillSlot(int32_t number, uint32_t frames, uint32_t sample_start,
                          uint32_t loop_start, uint32_t loop_end, float freq_modifier,
                          uint16_t fill = 32767) {
  WaveSlot& slot = WaveBank[number];
  slot.frames = frames;
  slot.sample_start = sample_start;
  slot.loop_start = loop_start;
  slot.loop_end = loop_end;
  slot.freq_modifier = freq_modifier;
  for (uint32_t i = 0; i < kMaxWaveFrames; ++i) WriteSample(slot, i, fill);
  return slot;
}

// Stores signed values (offset form) from frame `at` on.
inline void StoreValues(int32_t number, uint32_t at, std::initializer_list<int32_t> values) {
  for (int32_t v : values) WriteSample(WaveBank[number], at++, static_cast<uint16_t>(v + kSampleOffset));
}

// The freq_modifier that makes a pulse or triangle voice at `period` step
// exactly `step` frames per output frame through a slot of `frames` frames,
// when the numbers are chosen so that every rounding is exact.
inline float ModifierFor(uint32_t frames, uint32_t period, double step) {
  return static_cast<float>(frames / (period * 40.0 * step));
}

inline void SetPulse1Period(uint32_t period) {
  WritePulse1PeriodLow(static_cast<uint8_t>(period & 0xFF));
  WritePulse1PeriodHigh(static_cast<uint8_t>(period >> 8));
}

inline void SetTrianglePeriod(uint32_t period) {
  WriteTrianglePeriodLow(static_cast<uint8_t>(period & 0xFF));
  WriteTrianglePeriodHigh(static_cast<uint8_t>(period >> 8));
}

// The widest path the machine has, which the renderer takes at start.
inline VectorPath WidestVectorPath() {
  return HasVectorPath(VectorPath::kAvx2) ? VectorPath::kAvx2 : VectorPath::kBaseline;
}

// A fixture for tests that must hold on every vector path: instantiated with
// SOUND_TEST_ON_EVERY_VECTOR_PATH, each test runs once per path and is skipped
// on a machine without it. A derived SetUp calls this one first and returns
// if IsSkipped().
class EveryVectorPath : public ::testing::TestWithParam<VectorPath> {
 protected:
  void SetUp() override {
    if (!SetVectorPath(GetParam())) GTEST_SKIP() << "this machine has no " << Name(GetParam());
  }
  void TearDown() override { SetVectorPath(WidestVectorPath()); }

 public:
  static std::string Name(VectorPath path) { return path == VectorPath::kAvx2 ? "Avx2" : "Baseline"; }
  static std::string ParamName(const ::testing::TestParamInfo<VectorPath>& info) {
    return Name(info.param);
  }
};

#define SOUND_TEST_ON_EVERY_VECTOR_PATH(Suite)                                             \
  INSTANTIATE_TEST_SUITE_P(VectorPaths, Suite,                                            \
                           ::testing::Values(VectorPath::kBaseline, VectorPath::kAvx2), \
                           ::sound_test::EveryVectorPath::ParamName)

}  // namespace sound_test
