// The Namco 163: the RAM port and its auto-increment, the channel count and
// the time-sharing it brings to pitch and gain, note-ons without a key, and
// the wave read from RAM with the changes that make it new.
#include <gtest/gtest.h>

#include <vector>

#include "chip_steps.h"
#include "chips/n163.h"

namespace {

using namespace chiptape;
using namespace chip_test;

// Single RAM bytes, each addressed on its own (no auto-increment).
std::vector<Write> Ram(std::initializer_list<std::pair<uint8_t, uint8_t>> bytes) {
  return Selected(0xF800, 0x4800, bytes);
}

// A 16-sample square in bytes 0-7, written with auto-increment.
std::vector<Write> SquareWave() {
  // $80 is address 0 with bit 7 set, which moves the address on after each data write. A byte
  // holds two four-bit samples, so the four $FF bytes make eight samples of 15 and the four zero
  // bytes eight of 0.
  std::vector<Write> writes = {{0xF800, 0x80}};
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}) writes.push_back({0x4800, b});
  return writes;
}

// Voices count from 0, so channel 8 is voice 7, with its registers at $78 to $7F, and channel 7 is
// voice 6, at $70 to $77.
constexpr int kChannel8 = 7;

TEST(N163Test, ChannelsFollowTheirRegistersAndTheChannelCount) {
  std::vector<Write> start = SquareWave();
  // F is split over registers: $1B low and $0F middle make $0F1B = 3867, with the top two bits in
  // $7C. The rest of $7C gives the length, 256 - $F0 = 16 samples. $7F holds the volume in its low
  // four bits and, in bits 4 to 6, the channel count less one.
  for (const Write& w : Ram({{0x78, 0x1B}, {0x7A, 0x0F}, {0x7C, 0xF0}, {0x7E, 0x00}, {0x7F, 0x0F}}))
    start.push_back(w);
  // Each channel in use adds 15 cycles to the round, so pitch falls as the count rises: 440.03 Hz
  // alone, 55.00 with eight. A note-on comes when a silent voice starts to sound or the phase is
  // written while it sounds. "Frequency back" counts one note though its first write alone already
  // makes F nonzero. In the last step channel 7 starts without a write to its own registers, at 10
  // / 15 of its volume shared by two channels.
  const Step steps[] = {
      {"F = 3867, 16 samples, 1 channel",
       start,
       kChannel8,
       {.new_notes = 1,
        .hz = 440.03,
        .pal_hz = 1662607 * 3867.0 / (15 * 65536.0 * 16),
        .amplitude = 1.0,
        .level = 15}},
      {"8 channels", Ram({{0x7F, 0x7F}}), kChannel8, {.hz = 55.00, .amplitude = 1 / 8.0}},
      {"4 channels", Ram({{0x7F, 0x3F}}), kChannel8, {.hz = 110.01, .amplitude = 1 / 4.0}},
      {"1 channel, 32 samples", Ram({{0x7F, 0x0F}, {0x7C, 0xE0}}), kChannel8, {.hz = 220.01}},
      {"volume 0", Ram({{0x7F, 0x00}}), kChannel8, {.sounding = false}},
      {"volume back", Ram({{0x7F, 0x0F}}), kChannel8, {.new_notes = 1}},
      {"a phase write while it sounds", Ram({{0x7D, 0x00}}), kChannel8, {.new_notes = 1}},
      {"a frequency write", Ram({{0x78, 0x1C}}), kChannel8, {}},
      {"frequency 0", Ram({{0x78, 0x00}, {0x7A, 0x00}}), kChannel8, {.sounding = false}},
      {"a phase write while silent", Ram({{0x79, 0x10}}), kChannel8, {.sounding = false}},
      {"frequency back", Ram({{0x78, 0x1B}, {0x7A, 0x0F}}), kChannel8, {.new_notes = 1}},
      {"channel 7 set up while only 8 runs",
       Ram({{0x70, 0x1B}, {0x72, 0x0F}, {0x74, 0xF0}, {0x77, 0x0A}}),
       6,
       {.sounding = false}},
      {"the count rising to include it",
       Ram({{0x7F, 0x1F}}),
       6,
       {.new_notes = 1, .hz = 220.01, .amplitude = 10 / 30.0}},
  };
  N163Chip chip;
  RunSteps(chip, steps);
  EXPECT_NEAR(chip.UpdateHz(ConsoleRegion::kNtsc), kNtscConstants.cpu_hz / 30.0, 1e-9);
  chip.Write(0xF800, 0x7F);
  chip.Write(0x4800, 0x3F);
  EXPECT_NEAR(chip.UpdateHz(ConsoleRegion::kNtsc), 29830, 0.5);
  // With four channels on, the round takes 60 cycles and the ones running are the highest four,
  // channels 5 to 8.
  for (int v = 0; v < N163Chip::kVoices; ++v) EXPECT_EQ(chip.Enabled(v), v >= 4) << v;
}

TEST(N163Test, WaveIsReadFromRamAndANewOneIsMarked) {
  N163Chip chip;
  auto apply = [&](const std::vector<Write>& writes) {
    for (const Write& w : writes) chip.Write(w.address, w.value);
  };
  apply(SquareWave());
  apply(Ram({{0x78, 0x1B}, {0x7A, 0x0F}, {0x7C, 0xF0}, {0x7E, 0x00}, {0x7F, 0x0F}}));
  N163Wave wave = chip.Wave(kChannel8);
  ASSERT_EQ(wave.length, 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(wave.samples[i], i < 8 ? 15 : 0) << i;

  // The timbre figure serves as a revision count, so the cases compare differences and not its
  // absolute value.
  auto revision = [&] { return chip.Voice(kChannel8, ConsoleRegion::kNtsc).timbre; };
  // The cases build on each other. The wave starts as bytes 0 to 7, so byte 8 lies outside it
  // until the start moves to sample 2, which brings in that byte's low nibble.
  const struct {
    const char* what;
    std::vector<Write> writes;
    uint32_t new_revisions;
  } cases[] = {
      {"a byte of the wave changed", Ram({{0x02, 0x5F}}), 1},
      {"the same byte again", Ram({{0x02, 0x5F}}), 0},
      {"a byte past its end", Ram({{0x08, 0x77}}), 0},
      {"its start moved", Ram({{0x7E, 0x02}}), 1},
      {"the frequency bits beside the length", Ram({{0x7C, 0xF1}}), 0},
      {"its length", Ram({{0x7C, 0xE1}}), 1},
  };
  for (const auto& c : cases) {
    const uint32_t before = revision();
    apply(c.writes);
    EXPECT_EQ(revision() - before, c.new_revisions) << c.what;
  }
  // Start 2 (byte 1), 32 samples: the changed byte 2 reads low nibble first.
  wave = chip.Wave(kChannel8);
  EXPECT_EQ(wave.length, 32u);
  EXPECT_EQ(wave.samples[1], 15);
  EXPECT_EQ(wave.samples[2], 0xF);
  EXPECT_EQ(wave.samples[3], 0x5);
  EXPECT_EQ(wave.samples[14], 7);  // byte 8's low nibble

  // A wave that runs past the last sample goes on from the first.
  apply(Ram({{0x7E, 0xFE}, {0x7C, 0xFC}, {0x7F, 0xAB}}));
  wave = chip.Wave(kChannel8);
  ASSERT_EQ(wave.length, 4u);
  EXPECT_EQ(wave.samples[0], 0xB);
  EXPECT_EQ(wave.samples[1], 0xA);
  EXPECT_EQ(wave.samples[2], 0xF);
  // The four-bit samples 0 to 15 map onto -1 to 1, so both ends are at full scale.
  EXPECT_EQ(N163SampleLevel(15), 1.0);
  EXPECT_EQ(N163SampleLevel(0), -1.0);
}

TEST(N163Test, AddressPortAutoIncrementsAndStopsAtTheLastByte) {
  N163Chip chip;
  // Each byte holds its own address, so a value read tells which address the port was at.
  for (int i = 0; i < 128; ++i) chip.ram[i] = static_cast<uint8_t>(i);
  chip.Write(0xF800, 0x85);
  EXPECT_EQ(chip.Read(0x4800), 0x05);
  EXPECT_EQ(chip.Read(0x4800), 0x06);
  EXPECT_EQ(chip.Read(0x4800), 0x07);
  chip.Write(0xF800, 0x05);
  EXPECT_EQ(chip.Read(0x4800), 0x05);
  EXPECT_EQ(chip.Read(0x4800), 0x05) << "without bit 7 the address stays";
  chip.Write(0xF800, 0xFF);
  chip.Write(0x4800, 0x11);
  chip.Write(0x4800, 0x22);
  EXPECT_EQ(chip.ram[0x7F], 0x22);
  // Had the address wrapped after $7F, the second write would have put $22 here.
  EXPECT_EQ(chip.ram[0x00], 0x00);
  EXPECT_EQ(chip.Read(0x4800), 0x22);
}

}  // namespace
