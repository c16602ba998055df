// A slot's stored sound as the set keeps it: all zero (the spare value past
// the end too) until written, taking its room only once written, copied whole
// with the slot, and a run of values written under one new revision.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "instruments/instrument_set.h"
#include "instruments/slot_sums.h"

using namespace chiptape;

namespace {

TEST(InstrumentStorageTest, SoundsAreZeroUntilWrittenAndCopiedWhole) {
  auto set = std::make_unique<InstrumentSet>();
  for (uint32_t i = 0; i <= kMaxWaveFrames; i += 1024) ASSERT_EQ(set->slots[3].samples[i], 0) << i;
  EXPECT_EQ(set->slots[3].samples[kMaxWaveFrames], 0);
  WriteSample(*set, 3, 5, 77);
  EXPECT_EQ(set->slots[3].samples[5], 77);
  EXPECT_EQ(set->slots[3].samples[4], 0);
  EXPECT_EQ(set->slots[3].samples[kMaxWaveFrames], 0) << "the spare value stays 0";

  WaveSlot copy = set->slots[3];
  WriteSample(*set, 3, 5, 78);
  EXPECT_EQ(copy.samples[5], 77) << "the copy keeps its own sound";
  EXPECT_NE(copy.samples.revision(), set->slots[3].samples.revision());
  set->slots[4] = copy;
  EXPECT_EQ(set->slots[4].samples[5], 77);
  EXPECT_EQ(set->slots[4].samples.revision(), copy.samples.revision()) << "the same sound, the same revision";
  set->slots[3] = WaveSlot{};
  EXPECT_EQ(set->slots[3].samples[5], 0);
  EXPECT_EQ(set->slots[3].samples.revision(), 0u);
}

TEST(InstrumentStorageTest, ARunOfValuesIsOneRevisionAndTheSumsFollowIt) {
  auto set = std::make_unique<InstrumentSet>();
  WaveSlot& slot = set->slots[0];
  slot.frames = slot.loop_end = 6;
  slot.freq_modifier = 1.0f;
  const std::vector<uint16_t> values = {32767 + 1, 32767 + 2, 32767 - 3, 65535, 0, 32767 + 9};
  const uint64_t before = set->last_revision;
  WriteSamples(*set, 0, 0, values.data(), static_cast<uint32_t>(values.size()));
  EXPECT_EQ(slot.samples.revision(), before + 1);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(slot.samples[i], values[i]) << i;
  const SpanSums& sums = SumsOf(*set, 0);
  ASSERT_EQ(sums.entries.size(), 7u);
  // SpanValue: -32768 for a stored 65535 and 0, the reduction to 16 bits.
  const int32_t expected[] = {1, 2, -3, -32768, -32767, 9};
  int32_t running = 0;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sums.entries[i].value, expected[i]) << i;
    EXPECT_EQ(sums.entries[i].before, running) << i;
    running += expected[i];
  }
  EXPECT_EQ(sums.entries[6].before, running);
}

}  // namespace
