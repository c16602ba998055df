// RenderFrames with all four voices sounding, at steps from half a stored
// frame to 200 stored frames per output frame, with nearest-sample and
// averaged reading, on the baseline and (where the machine has it) the AVX2
// vector path: a block at a time (RenderFrames(512)) and a frame at a time
// (512 calls of RenderFrames(1)). The "realtime" counter is frames per second
// as a multiple of 44100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "instruments/instrument_set.h"
#include "sound/output_ring.h"
#include "sound/sound_registers.h"
#include "sound/sound_start.h"
#include "sound/sound_state.h"
#include "sound/vector_path.h"

using namespace chiptape;

namespace {

constexpr uint32_t kPeriod = 100;
constexpr uint8_t kNoisePeriodIndex = 8;  // table entry 1280

// What a benchmark renders: the set, the sound state that plays it and the
// ring it renders into, each too large for the stack.
struct Bench {
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
  std::unique_ptr<SoundState> sound = std::make_unique<SoundState>();
  std::unique_ptr<OutputRing> ring = std::make_unique<OutputRing>();
};

void FillSlot(InstrumentSet& set, int32_t number, float freq_modifier) {
  WaveSlot& slot = set.slots[number];
  slot.frames = kMaxWaveFrames;
  slot.sample_start = 0;
  slot.loop_start = 8192;
  slot.loop_end = kMaxWaveFrames;
  slot.freq_modifier = freq_modifier;
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(number + 1);
  for (uint32_t i = 0; i < kMaxWaveFrames; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    WriteSample(set, number, i, static_cast<uint16_t>(x));
  }
}

// Every voice on its own slot, each slot's modifier chosen so that the voice
// moves `step` stored frames per output frame.
bool StartFourVoices(benchmark::State& state, Bench& b) {
  const double step = state.range(0) / 1000.0;
  const uint8_t smooth = static_cast<uint8_t>(state.range(1));
  const VectorPath path = state.range(2) != 0 ? VectorPath::kAvx2 : VectorPath::kBaseline;
  if (!HasVectorPath(path)) {
    state.SkipWithError("this machine has no AVX2");
    return false;
  }
  InstrumentSet& set = *b.set;
  const double frames = kMaxWaveFrames;
  FillSlot(set, 0, static_cast<float>(frames / (kPeriod * 40.0 * step)));  // both pulse voices
  FillSlot(set, 3, static_cast<float>(frames / (kPeriod * 40.0 * step)));  // triangle
  FillSlot(set, 4, static_cast<float>(frames / (1280.0 * step)));         // noise
  // As a loaded set has them, so that no iteration works them out.
  PrepareSums(set);
  SoundState& sound = *b.sound;
  sound = StartedSound(set);
  WritePulse1Control(sound, 0x3F);
  WritePulse1PeriodLow(sound, kPeriod);
  WritePulse1PeriodHigh(sound, 0);
  WritePulse2Control(sound, 0x3F);
  WritePulse2PeriodLow(sound, kPeriod);
  WritePulse2PeriodHigh(sound, 0);
  WriteTriangleLinear(sound, 0xFF);
  WriteTrianglePeriodLow(sound, kPeriod);
  WriteTrianglePeriodHigh(sound, 0);
  WriteNoiseVolume(sound, 0x0F);
  WriteNoisePeriod(sound, kNoisePeriodIndex);
  WriteSoundEnable(sound, 0x0F);
  sound.smoothing = smooth;
  sound.vector_path = path;
  return true;
}

void Report(benchmark::State& state, const Bench& b) {
  const double frames = static_cast<double>(state.iterations()) * kBlockFrames;
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.counters["realtime"] = benchmark::Counter(frames / kOutputRate, benchmark::Counter::kIsRate);
  state.counters["step"] = b.sound->registers.pulse1.step;
}

void BM_RenderBlock(benchmark::State& state) {
  Bench b;
  if (!StartFourVoices(state, b)) return;
  for (auto _ : state) {
    RenderFrames(*b.sound, *b.ring, kBlockFrames);
    benchmark::DoNotOptimize(b.ring->frames[0]);
  }
  Report(state, b);
}

void BM_RenderFrameByFrame(benchmark::State& state) {
  Bench b;
  if (!StartFourVoices(state, b)) return;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kBlockFrames; ++i) RenderFrames(*b.sound, *b.ring, 1);
    benchmark::DoNotOptimize(b.ring->frames[0]);
  }
  Report(state, b);
}

// On a machine shared with other work the fastest of several repetitions
// (--benchmark_repetitions=N) is the steadiest figure.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_RenderBlock)
    ->ArgNames({"step_x1000", "smooth", "avx2"})
    ->ArgsProduct({{500, 4000, 25000, 200000}, {0, 1}, {0, 1}})
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RenderFrameByFrame)
    ->ArgNames({"step_x1000", "smooth", "avx2"})
    ->ArgsProduct({{500, 4000, 25000, 200000}, {0, 1}, {0, 1}})
    ->ComputeStatistics("min", Fastest);

}  // namespace
