// Speed of a render under the console rules with an expansion chip, against
// the same tune without one: a small tune (assembled here) whose play call
// spends about 1200 cycles as a sound driver would and bends the console's
// pulses and triangle every frame over a held noise, and for each chip the
// same tune with that chip's voices sounding too, their pitch bent in the
// same play call (the FDS with its modulation running and the 5B with its
// envelope repeating, so that their own clocks move every frame). Each
// iteration renders 60 s of the song. The "realtime" counter is output frames
// per second as a multiple of 44100; a chip's row over the console row is
// the speed the chip leaves (the goal: at least half).
//   BM_ConsoleOnly       the console's voices alone
//   BM_Chip/<n>          with chip n of the chip table (0 VRC6 ... 5 5B)
//   BM_IdleChip/<n>      the console tune with the header naming chip n,
//                        which the tune never writes
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "chips/chip_table.h"
#include "instruments/instrument_set.h"
#include "playback/console_pass.h"
#include "playback/machine.h"
#include "playback/play_order.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"

using namespace chiptape;

namespace {

constexpr uint32_t kSongFrames = 60 * 44100;
constexpr uint32_t kBlock = 256;  // the most RenderConsoleFrames takes at once

// 6502 code, a few instructions at a time.
struct Code {
  std::vector<uint8_t> bytes;
  void Emit(std::initializer_list<uint8_t> some) {
    for (uint8_t b : some) bytes.push_back(b);
  }
  void Store(uint16_t address, uint8_t value) {  // LDA #value, STA address
    Emit({0xA9, value, 0x8D, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
  }
  void StoreCount(uint16_t address) {  // LDA $00, STA address
    Emit({0xA5, 0x00, 0x8D, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
  }
  void Pairs(std::initializer_list<std::pair<uint16_t, uint8_t>> writes) {
    for (const auto& [address, value] : writes) Store(address, value);
  }
};

// Each chip's part of init (its voices started) and of play (their pitch
// bent by the play call count at $00).
void ChipInit(ExpansionChip chip, Code& c) {
  switch (chip) {
    case ExpansionChip::kVrc6:
      c.Pairs({{0x9003, 0}, {0x9000, 0x7F}, {0x9001, 0xFD}, {0x9002, 0x80}, {0xA000, 0x3F}, {0xA001, 0xFB},
               {0xA002, 0x81}, {0xB000, 42}, {0xB001, 0x41}, {0xB002, 0x82}});
      break;
    case ExpansionChip::kVrc7:
      for (uint8_t r = 0; r < 8; ++r) c.Pairs({{0x9010, r}, {0x9030, uint8_t(r < 2 ? 0x21 : r < 4 ? 0x07 : 0xF0)}});
      for (uint8_t ch = 0; ch < 6; ++ch)
        c.Pairs({{0x9010, uint8_t(0x30 + ch)}, {0x9030, uint8_t(ch << 4)}, {0x9010, uint8_t(0x10 + ch)},
                 {0x9030, 0x22}, {0x9010, uint8_t(0x20 + ch)}, {0x9030, uint8_t(0x19 - ch)}});
      break;
    case ExpansionChip::kFds:
      c.Store(0x4089, 0x80);
      for (uint8_t i = 0; i < 64; ++i) c.Store(uint16_t(0x4040 + i), i < 32 ? 63 : 0);
      c.Pairs({{0x4089, 0x00}, {0x4080, 0xFF}, {0x4082, 0x07}, {0x4083, 0x04}, {0x4087, 0x80}});
      for (uint8_t i = 0; i < 32; ++i) c.Store(0x4088, uint8_t(i < 16 ? 1 : 7));
      c.Pairs({{0x4084, 0xA0}, {0x4086, 0x40}, {0x4087, 0x00}});
      break;
    case ExpansionChip::kMmc5:
      c.Pairs({{0x5015, 3}, {0x5000, 0xBF}, {0x5002, 0xFD}, {0x5003, 0}, {0x5004, 0x7F}, {0x5006, 0xFB},
               {0x5007, 1}});
      break;
    case ExpansionChip::kN163:
      c.Store(0xF800, 0x80);
      for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}) c.Store(0x4800, b);
      // Four channels (5-8), each the square at its own F.
      for (uint8_t ch = 0; ch < 4; ++ch) {
        c.Store(0xF800, uint8_t(0x80 | (0x60 + 8 * ch)));
        for (uint8_t b : {uint8_t(0x1B + ch), uint8_t(0), uint8_t(0x0F), uint8_t(0), uint8_t(0xF0), uint8_t(0),
                          uint8_t(0), uint8_t(ch == 3 ? 0x3F : 0x0F)})
          c.Store(0x4800, b);
      }
      break;
    case ExpansionChip::kSunsoft5b:
      c.Pairs({{0xC000, 0}, {0xE000, 127}, {0xC000, 2}, {0xE000, 200}, {0xC000, 4}, {0xE000, 250},
               {0xC000, 8}, {0xE000, 0x10}, {0xC000, 9}, {0xE000, 0x0F}, {0xC000, 10}, {0xE000, 0x0C},
               {0xC000, 11}, {0xE000, 0x40}, {0xC000, 13}, {0xE000, 0x0E}, {0xC000, 7}, {0xE000, 0x38}});
      break;
  }
}

void ChipPlay(ExpansionChip chip, Code& c) {
  switch (chip) {
    case ExpansionChip::kVrc6: c.StoreCount(0x9001), c.StoreCount(0xB001); break;
    case ExpansionChip::kVrc7: c.Store(0x9010, 0x10), c.StoreCount(0x9030); break;
    case ExpansionChip::kFds: c.StoreCount(0x4082); break;
    case ExpansionChip::kMmc5: c.StoreCount(0x5002), c.StoreCount(0x5006); break;
    case ExpansionChip::kN163: c.Store(0xF800, 0x78), c.StoreCount(0x4800); break;
    case ExpansionChip::kSunsoft5b: c.Store(0xC000, 0), c.StoreCount(0xE000); break;
  }
}

// The NSF: init at $8000, play after it; chip < 0 for the console only;
// named: the header's expansion byte.
std::vector<uint8_t> Tune(int chip, uint8_t named) {
  Code init, play;
  init.Pairs({{0x4015, 0x0F}, {0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0x00}, {0x4004, 0x7F}, {0x4006, 0xFB},
              {0x4007, 0x01}, {0x4008, 0xFF}, {0x400A, 0x40}, {0x400B, 0x01}, {0x400C, 0x38}, {0x400E, 0x05},
              {0x400F, 0x08}});
  if (chip >= 0) ChipInit(static_cast<ExpansionChip>(chip), init);
  init.Emit({0x60});
  play.Emit({0xE6, 0x00});  // INC $00
  play.Emit({0xA2, 240, 0xCA, 0xD0, 0xFD});  // LDX #240; DEX; BNE -3: 1200 cycles
  play.StoreCount(0x4002);
  play.StoreCount(0x4006);
  play.StoreCount(0x400A);
  if (chip >= 0) ChipPlay(static_cast<ExpansionChip>(chip), play);
  play.Emit({0x60});
  const uint16_t play_at = static_cast<uint16_t>(0x8000 + init.bytes.size());
  std::vector<uint8_t> nsf(128, 0);
  const char magic[] = {'N', 'E', 'S', 'M', 0x1A, 1};
  for (int i = 0; i < 6; ++i) nsf[i] = static_cast<uint8_t>(magic[i]);
  nsf[6] = 1, nsf[7] = 1;
  nsf[8] = 0x00, nsf[9] = 0x80, nsf[10] = 0x00, nsf[11] = 0x80;
  nsf[12] = static_cast<uint8_t>(play_at), nsf[13] = static_cast<uint8_t>(play_at >> 8);
  nsf[0x6E] = 0x1A, nsf[0x6F] = 0x41;  // 16666 us
  nsf[0x7B] = named;
  for (const Code* part : {&init, &play})
    for (uint8_t b : part->bytes) nsf.push_back(b);
  return nsf;
}

std::unique_ptr<InstrumentSet> Set() {
  auto set = std::make_unique<InstrumentSet>();
  for (int32_t slot = 0; slot < 5; ++slot) {
    WaveSlot& s = set->slots[slot];
    s.frames = 4000;
    s.loop_start = 400;
    s.loop_end = s.frames;
    s.freq_modifier = 0.05f;
    for (uint32_t i = 0; i < s.frames; ++i)
      WriteSample(*set, slot, i, static_cast<uint16_t>(kSampleOffset + ((i * 7) % 16000) - 8000));
  }
  PrepareSums(*set);
  return set;
}

void Render(benchmark::State& state, const std::vector<uint8_t>& nsf) {
  const auto set = Set();
  const PlayOrder order = PlayOrder::ForTune(LoadedTune{"bench.nsf", nsf, TuneInfo{}}, false);
  auto m = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  SongStart start;
  start.order = &order;
  start.set = set.get();
  start.rules = SoundRules::kConsole;
  start.play_period = PlayPeriodOfMicroseconds(16666);
  uint64_t frames = 0;
  for (auto _ : state) {
    if (BeginSong(*m, start) != StuckRoutine::kNone) {
      state.SkipWithError("the tune did not start");
      return;
    }
    for (uint32_t done = 0; done < kSongFrames; done += kBlock) {
      RenderConsoleFrames(*m, *ring, kBlock);
      m->pass.song_frames += kBlock;
      m->pass.frames_rendered += kBlock;
    }
    frames += kSongFrames;
  }
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_ConsoleOnly(benchmark::State& state) { Render(state, Tune(-1, 0)); }
BENCHMARK(BM_ConsoleOnly)->Unit(benchmark::kMillisecond);

void BM_Chip(benchmark::State& state) {
  const auto chip = static_cast<ExpansionChip>(state.range(0));
  state.SetLabel(std::string(ChipRow(chip).name));
  Render(state, Tune(static_cast<int>(chip), static_cast<uint8_t>(1u << ChipRow(chip).header_bit)));
}
BENCHMARK(BM_Chip)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_IdleChip(benchmark::State& state) {
  const auto chip = static_cast<ExpansionChip>(state.range(0));
  state.SetLabel(std::string(ChipRow(chip).name));
  Render(state, Tune(-1, static_cast<uint8_t>(1u << ChipRow(chip).header_bit)));
}
BENCHMARK(BM_IdleChip)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
