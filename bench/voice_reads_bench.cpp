// The voices on the test tunes with a rip's habits (tests/tunes/driver.inc)
// through the gm set, smoothing on, as the renderer plays a song: a minute
// of song 1 a run, on the widest vector path. Counters:
//   alone_per_1000  spans of the averaged read worked out alone (SummedSpan,
//                   the one-lane form) per thousand frames a voice read
//   realtime        frames rendered a second, as a multiple of 44100
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

using namespace chiptape;

namespace {

constexpr uint64_t kFrames = 60 * kOutputRate;

struct Tune {
  PlayOrder order;
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
};

bool LoadTune(benchmark::State& state, const char* name, Tune& tune) {
  std::vector<std::string> warnings;
  std::string error;
  const std::string path = std::string(CHIPTAPE_BENCH_TUNES_DIR) + "/" + name;
  if (!LoadPlayOrder(path, true, tune.order, warnings, error)) {
    state.SkipWithError((path + ": " + error).c_str());
    return false;
  }
  if (!LoadInstrumentConfig(CHIPTAPE_BENCH_SET, *tune.set, nullptr).ok()) {
    state.SkipWithError("cannot load " CHIPTAPE_BENCH_SET);
    return false;
  }
  return true;
}

void BM_RipMinute(benchmark::State& state, const char* name) {
  Tune tune;
  if (!LoadTune(state, name, tune)) return;
  ReadTally tally;
  uint64_t frames = 0;
  for (auto _ : state) {
    auto m = std::make_unique<Machine>();
    auto ring = std::make_unique<OutputRing>();
    SongStart start;
    start.order = &tune.order;
    start.set = tune.set.get();
    BeginSong(*m, start);
    m->sound.tally = &tally;
    uint8_t device[kBlockFrames * kDeviceFrameBytes];
    while (m->pass.frames_rendered < kFrames) {
      AudioCallback(ring.get(), device, sizeof device);
      PlayerPass(*m, *ring, PlayerKey::kNone);
    }
    frames += m->pass.frames_rendered;
    benchmark::DoNotOptimize(ring->frames[0]);
  }
  state.counters["alone_per_1000"] = tally.frames == 0 ? 0.0 : 1000.0 * tally.alone / tally.frames;
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(frames) / kOutputRate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_RipMinute, switching, "switching.nsf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RipMinute, still, "still.nsf")->Unit(benchmark::kMillisecond);

}  // namespace
