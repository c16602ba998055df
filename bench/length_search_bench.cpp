// The near-loop rule's cost over ten minutes of play calls (36750, the
// cap), on streams that never loop: notes that never repeat (the search's
// plain cost), and a few held notes over and over with a counter melody that
// never repeats (the most periods proposed and followed). The "calls" rate is
// play calls a second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "length/near_loop.h"
#include "playback/pass_state.h"

using namespace chiptape;

namespace {

constexpr uint32_t kCalls = 36750;

uint16_t Scrambled(uint64_t i) { return static_cast<uint16_t>((i * 0x9E3779B97F4A7C15ull) >> 52); }

HeardNotes NeverRepeating(uint32_t i) {
  HeardNotes notes{};
  notes[0] = VoiceNote{4, 0, Scrambled(i)};
  return notes;
}

HeardNotes HeldNotes(uint32_t i) {
  HeardNotes notes{};
  notes[0] = VoiceNote{3, 0, static_cast<uint16_t>(1200 + (i / 64 % 4) * kPitchStepsPerSemitone * 2)};
  notes[2] = VoiceNote{4, 3, 600};
  notes[1] = VoiceNote{2, 1, static_cast<uint16_t>(2000 + Scrambled(i / 16) % 64 * kPitchStepsPerSemitone)};
  return notes;
}

template <HeardNotes (*Notes)(uint32_t)>
void BM_NearLoopSearch(benchmark::State& state) {
  for (auto _ : state) {
    NearLoopSearch search;
    for (uint32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(search.Observe(uint64_t{i} * kFramesPerPlay, Notes(i)));
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(kCalls), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_NearLoopSearch, NeverRepeating)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NearLoopSearch, HeldNotes)->Unit(benchmark::kMillisecond);
