// The player's seek and set reload, against what the main loop can spare:
// a seek runs a song ahead a minute (on, from the start; back, from 65 s:
// the song started again and run ahead to 60 s) with all four voices
// sounding and a note change at every play call, under each set of rules
// (argument 0: the default ones, 1: the console's); a reload loads the largest
// set there can be (eight WAV files of 32768 frames) as the player's loader
// thread does. The ring holds 93 ms, so a reload on the main loop would
// have to stay well under that; a seek is felt as immediate below a tenth of
// a second or so.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "instruments/set_reload.h"
#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/song_seek.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

using namespace chiptape;

namespace {

// init sounds every voice; play steps both pulse periods and the triangle's.
std::vector<uint8_t> BusyTune() {
  std::vector<uint8_t> code;
  const uint8_t writes[][2] = {{0x15, 0x0F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x00}, {0x04, 0x7F},
                               {0x06, 0x80}, {0x07, 0x01}, {0x08, 0xFF}, {0x0A, 0x40}, {0x0B, 0x08},
                               {0x0C, 0x0F}, {0x0E, 0x05}};
  for (const auto& w : writes) code.insert(code.end(), {0xA9, w[1], 0x8D, w[0], 0x40});
  code.push_back(0x60);
  const uint16_t play = static_cast<uint16_t>(0x8000 + code.size());
  code.insert(code.end(), {0xE6, 0x00, 0xA5, 0x00, 0x8D, 0x02, 0x40, 0x8D, 0x06, 0x40, 0x8D, 0x0A, 0x40, 0x60});
  std::vector<uint8_t> nsf(kNsfHeaderSize, 0);
  nsf[0] = 'N', nsf[1] = 'E', nsf[2] = 'S', nsf[3] = 'M', nsf[4] = 0x1A, nsf[5] = 1;
  nsf[kNsfSongCount] = 1;
  nsf[kNsfStartingSong] = 1;
  nsf[kNsfLoadAddress + 1] = 0x80;
  nsf[kNsfInitAddress + 1] = 0x80;
  nsf[kNsfPlayAddress] = static_cast<uint8_t>(play);
  nsf[kNsfPlayAddress + 1] = static_cast<uint8_t>(play >> 8);
  // Byte by byte: g++ 12 warns falsely about a range insert here.
  for (uint8_t byte : code) nsf.push_back(byte);
  return nsf;
}

// A slot of the largest size, noise in it, looping its last three quarters.
std::vector<int16_t> SlotSound(uint32_t seed) {
  std::vector<int16_t> sound(kMaxWaveFrames);
  uint32_t x = 0x9E3779B9u * seed;
  for (int16_t& v : sound) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    v = static_cast<int16_t>(x);
  }
  return sound;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& sound) {
  auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream f(path, std::ios::binary);
  const uint32_t bytes = static_cast<uint32_t>(sound.size() * 2);
  f.write("RIFF", 4), u32(f, 36 + bytes), f.write("WAVEfmt ", 8), u32(f, 16), u16(f, 1), u16(f, 1);
  u32(f, 44100), u32(f, 88200), u16(f, 2), u16(f, 16), f.write("data", 4), u32(f, bytes);
  f.write(reinterpret_cast<const char*>(sound.data()), bytes);
}

// The largest set, written to a folder of its own: its configuration's path.
std::string WriteLargestSet(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream cfg(folder / "set.cfg");
  for (int slot = 0; slot < kWaveSlots; ++slot) {
    const std::string name = "slot" + std::to_string(slot) + ".wav";
    WriteWav((folder / name).string(), SlotSound(slot + 1));
    cfg << "wave " << slot << " {\n  file: " << name << "\n  loop_start: 0.25\n}\n";
  }
  cfg << "mapping {\n  Square0: 0\n  Square1: 1\n  Square2: 2\n  Square3: 3\n  Triangle: 4\n  Noise: 5\n"
         "  NoiseRandom: 6\n}\n";
  return (folder / "set.cfg").string();
}

struct Song {
  PlayOrder order = PlayOrder::ForTune(LoadedTune{"busy.nsf", BusyTune(), TuneInfo{}}, false);
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("chiptape-seek-bench-" + std::to_string(getpid()));
  LoadedSet set = LoadSetFiles(WriteLargestSet(folder));
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  ~Song() { std::filesystem::remove_all(folder); }
  void Begin(SoundRules rules) {
    SongStart start;
    start.order = &order;
    start.set = set.set.get();
    start.rules = rules;
    BeginSong(*m, start);
  }
};

// The benchmark's argument: 0 the default rules, 1 the console's.
SoundRules RulesOf(const benchmark::State& state) {
  return state.range(0) != 0 ? SoundRules::kConsole : SoundRules::kSpec;
}

constexpr uint64_t kMinuteBlocks = 60ull * kOutputRate / kBlockFrames;

void BM_SeekOnAMinute(benchmark::State& state) {
  Song song;
  for (auto _ : state) {
    state.PauseTiming();
    song.Begin(RulesOf(state));
    state.ResumeTiming();
    RunAhead(*song.m, kMinuteBlocks);
  }
  state.counters["realtime"] = benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekOnAMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SeekBackToAMinute(benchmark::State& state) {
  Song song;
  for (auto _ : state) {
    state.PauseTiming();
    song.Begin(RulesOf(state));
    RunAhead(*song.m, kMinuteBlocks + kSeekBlocks);
    state.ResumeTiming();
    SeekSong(*song.m, -int64_t{kSeekBlocks});
  }
}
BENCHMARK(BM_SeekBackToAMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadLargestSet(benchmark::State& state) {
  Song song;
  const std::string config = (song.folder / "set.cfg").string();
  for (auto _ : state) benchmark::DoNotOptimize(LoadSetFiles(config, song.set.files));
}
BENCHMARK(BM_LoadLargestSet)->Unit(benchmark::kMillisecond);

}  // namespace
