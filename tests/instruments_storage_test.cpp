// A slot's stored sound as the set keeps it: all zero (the tail past the end
// too) until written, taking its room only once written, a file's sound room
// for its own frames only, copied whole with the slot, and a run of values
// written under one new revision; and the running sums worked out from it on
// the first read, shared by threads that read at once, and worked out again
// for a copy and for a slot changed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "instruments/instrument_set.h"
#include "instruments/slot_sums.h"
#include "sound/run_reads.h"

using namespace chiptape;

namespace {

// Gives slot a sound as a file does (room for its frames alone), looping
// from loop_start to its end.
void LoadSound(InstrumentSet& set, int32_t slot, const std::vector<uint16_t>& values, uint32_t loop_start) {
  std::copy(values.begin(), values.end(), NewSound(set, slot, static_cast<uint32_t>(values.size())));
  WaveSlot& s = set.slots[slot];
  s.frames = s.loop_end = static_cast<uint32_t>(values.size());
  s.loop_start = loop_start;
  s.freq_modifier = 1.0f;
}

std::vector<uint16_t> RandomValues(std::mt19937& rng, uint32_t count) {
  std::vector<uint16_t> values(count);
  for (uint16_t& v : values) v = static_cast<uint16_t>(rng());
  return values;
}

std::vector<std::pair<int32_t, int32_t>> EntriesOf(const SpanSums& sums) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (size_t i = 0; i < sums.entries.size(); ++i) entries.emplace_back(sums.entries[i].value, sums.entries[i].before);
  return entries;
}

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

// Read by every form of the renderer's reads up to its last frame, a file's
// sound gives what the same sound written by hand (in the whole room) gives;
// AddressSanitizer sees that the wide loads stay inside its room and tail.
TEST(InstrumentStorageTest, FileSoundsReadToTheirEndWithinTheirRoomOnEveryPath) {
  std::mt19937 rng(7);
  for (uint32_t frames : {1u, 2u, 3u, 15u, 16u, 17u, 18u, 40u, 333u}) {
    SCOPED_TRACE(frames);
    const std::vector<uint16_t> values = RandomValues(rng, frames);
    auto filed = std::make_unique<InstrumentSet>(), written = std::make_unique<InstrumentSet>();
    LoadSound(*filed, 0, values, frames / 2);
    WriteSamples(*written, 0, 0, values.data(), frames);
    WaveSlot& by_hand_slot = written->slots[0];
    by_hand_slot.frames = by_hand_slot.loop_end = frames;
    by_hand_slot.loop_start = frames / 2;
    by_hand_slot.freq_modifier = 1.0f;
    ASSERT_EQ(filed->slots[0].samples.held(), frames);
    for (VectorPath path : {VectorPath::kBaseline, VectorPath::kAvx2}) {
      if (!HasVectorPath(path)) continue;
      for (float step : {0.3f, 0.97f, 1.0f, 2.5f, 19.0f}) {
        const SpanDivisor divisor = MakeSpanDivisor(step);
        // Sixteen positions from each start to just short of the end: the
        // later starts put every lane in the last frames.
        for (float start = 0.0f; start < static_cast<float>(frames); start += 0.25f) {
          float at[16];
          for (int k = 0; k < 16; ++k) at[k] = start + (static_cast<float>(frames) - 0.01f - start) * k / 16.0f;
          int32_t from_file[16], by_hand[16];
          NearestValues(path, filed->slots[0], at, from_file, 16);
          NearestValues(path, written->slots[0], at, by_hand, 16);
          ASSERT_TRUE(std::equal(from_file, from_file + 16, by_hand)) << "nearest, start " << start;
          AveragedValues(path, filed->slots[0], SumsOf(*filed, 0), divisor, at, from_file, 16);
          AveragedValues(path, written->slots[0], SumsOf(*written, 0), divisor, at, by_hand, 16);
          ASSERT_TRUE(std::equal(from_file, from_file + 16, by_hand)) << "averaged, start " << start << " step " << step;
        }
      }
    }
  }
}

// Frames past those its sound holds (a file's sound given more by hand) make
// a slot silent rather than read past its room.
TEST(InstrumentStorageTest, ASlotPlaysOnlyTheFramesItsSoundHolds) {
  auto set = std::make_unique<InstrumentSet>();
  std::mt19937 rng(3);
  LoadSound(*set, 1, RandomValues(rng, 10), 0);
  EXPECT_EQ(FindSlotFault(*set, 1), SlotFault::kNone);
  set->slots[1].frames = 11;
  EXPECT_EQ(FindSlotFault(*set, 1), SlotFault::kTooLong);
  WriteSample(*set, 1, 10, 5);
  EXPECT_EQ(set->slots[1].samples.held(), kMaxWaveFrames) << "written by hand, it takes the whole room";
  EXPECT_EQ(FindSlotFault(*set, 1), SlotFault::kNone);
  EXPECT_EQ(set->slots[1].samples[10], 5);
  EXPECT_EQ(set->slots[1].samples[11], 0);
}

TEST(InstrumentStorageTest, ThreadsReadingAtOnceShareTheSumsOneOfThemWorkedOut) {
  auto set = std::make_unique<InstrumentSet>();
  std::mt19937 rng(11);
  constexpr int kSlots = 6;
  for (int slot = 0; slot < kSlots; ++slot) LoadSound(*set, slot, RandomValues(rng, 500 + 700 * slot), 100);
  constexpr int kThreads = 8;
  const SpanSums* seen[kThreads][kSlots] = {};
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // All at once, each from a different slot on.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int k = 0; k < kSlots; ++k) {
        const int slot = (t + k) % kSlots;
        seen[t][slot] = &SumsOf(*set, slot);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int slot = 0; slot < kSlots; ++slot) {
    SCOPED_TRACE(slot);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][slot], seen[0][slot]);
    EXPECT_TRUE(EntriesOf(*seen[0][slot]) == EntriesOf(*BuildSums(set->slots[slot])));
    EXPECT_EQ(&SumsOf(*set, slot), seen[0][slot]) << "kept once worked out";
  }
}

TEST(InstrumentStorageTest, ACopyAndASlotChangedByHandWorkTheirSumsOutAgain) {
  auto set = std::make_unique<InstrumentSet>();
  LoadSound(*set, 0, {32767 + 1, 32767 + 2, 32767 + 3, 32767 + 4, 32767 + 5}, 1);
  const SpanSums& first = SumsOf(*set, 0);
  EXPECT_EQ(first.entries[5].before, 15);

  auto copy = std::make_unique<InstrumentSet>(*set);
  const SpanSums& copied = SumsOf(*copy, 0);
  EXPECT_NE(&copied, &first);
  EXPECT_TRUE(EntriesOf(copied) == EntriesOf(first));

  WriteSample(*copy, 0, 1, 32767 + 20);
  EXPECT_EQ(SumsOf(*copy, 0).entries[5].before, 33) << "a new sound, new sums";
  copy->slots[0].loop_end = 3;
  EXPECT_EQ(SumsOf(*copy, 0).entries.size(), 4u) << "a new loop end, new sums";
  EXPECT_EQ(SumsOf(*copy, 0).entries[3].before, 24);
  EXPECT_EQ(&SumsOf(*set, 0), &first) << "the set copied from keeps its own";
  EXPECT_EQ(first.entries[5].before, 15);

  *copy = *set;
  EXPECT_EQ(SumsOf(*copy, 0).entries[5].before, 15) << "assigned, it works them out from the new slot";
}

}  // namespace
