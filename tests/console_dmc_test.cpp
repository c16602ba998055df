// The console's DMC through its registers: where and when bytes are fetched,
// the status and IRQ bits, the start and stop rules, the level's arithmetic and
// its mean over a stretch; and time moved in pieces against one stretch.
#include <gtest/gtest.h>

#include <vector>

#include "console_harness.h"

namespace {

using namespace chiptape;
using namespace console_test;

class ConsoleDmcTest : public ConsoleHarness {
 protected:
  // Starts a sample of `length` ($4013) at $C000 + 64 `address` ($4012).
  void StartSample(uint8_t control, uint8_t address, uint8_t length) {
    Write(0x4010, control);
    Write(0x4012, address);
    Write(0x4013, length);
    Write(0x4015, 0x10);
  }
  // Runs until the sample's last byte is fetched (at most `limit` cycles).
  void ToLastFetch(uint64_t limit = 10'000'000) {
    const uint64_t end = sound.now + limit;
    while (sound.dmc.Fetching() && sound.now < end) Advance(sound.dmc.UntilClock());
  }
  // Advances a cycle at a time until done() holds (at most `limit` cycles).
  template <class Done>
  void AdvanceUntil(Done done, uint64_t limit = 100000) {
    for (uint64_t cycle = 0; !done() && cycle < limit; ++cycle) Advance(1);
  }
  std::vector<uint16_t> Addresses() const {
    std::vector<uint16_t> addresses;
    for (const Read& read : reads) addresses.push_back(read.address);
    return addresses;
  }
};

TEST_F(ConsoleDmcTest, FetchesEveryByteAndWrapsFromFFFFTo8000) {
  StartSample(0x0F, 0xFF, 0x05);
  ToLastFetch();
  std::vector<uint16_t> expected;
  for (uint32_t address = 0xFFC0; address <= 0xFFFF; ++address) expected.push_back(address);
  for (uint32_t address = 0x8000; address <= 0x8010; ++address) expected.push_back(address);
  EXPECT_EQ(Addresses(), expected);

  Start(kNtsc);
  StartSample(0x0F, 0x00, 0x00);
  ToLastFetch();
  EXPECT_EQ(Addresses(), std::vector<uint16_t>{0xC000});
}

TEST_F(ConsoleDmcTest, FirstByteAtTheStartThenOneEachEightBits) {
  const struct {
    ConsoleRegion region;
    uint8_t rate;
    uint64_t cycles_per_byte;
  } cases[] = {{kNtsc, 0x0, 8 * 428}, {kNtsc, 0xD, 8 * 84}, {kNtsc, 0xF, 8 * 54},
               {kPal, 0x1, 8 * 354},  {kPal, 0xF, 8 * 50}};
  for (const auto& c : cases) {
    Start(c.region);
    Advance(1000);
    StartSample(c.rate, 0x00, 0x01);
    ToLastFetch();
    ASSERT_EQ(reads.size(), 17u);
    EXPECT_EQ(reads[0].cycle, 1000u) << "fetched at the $4015 write";
    for (size_t i = 2; i < reads.size(); ++i)
      EXPECT_EQ(reads[i].cycle - reads[i - 1].cycle, c.cycles_per_byte) << int(c.rate) << " byte " << i;
  }
}

TEST_F(ConsoleDmcTest, BytesComeFromTheMemoryInForceAtTheirFetch) {
  bytes[0xC000] = bytes[0xC001] = 0x11;
  StartSample(0x0F, 0x00, 0x01);
  AdvanceUntil([&] { return reads.size() >= 2; });
  EXPECT_EQ(sound.dmc.buffer, 0x11);
  // A bank switch between fetches: the next byte read is the new one.
  bytes[0xC002] = 0x22;
  AdvanceUntil([&] { return reads.size() >= 3; });
  EXPECT_EQ(sound.dmc.buffer, 0x22);
}

TEST_F(ConsoleDmcTest, StatusBitsAndTheIrqFlag) {
  const struct {
    uint8_t control, length;
    uint64_t cycles;
    bool fetching, irq;
  } cases[] = {
      {0x80, 0x00, 0, false, true},         // one byte, fetched at the write: the end comes at once
      {0x00, 0x00, 0, false, false},        // the end without IRQ enable
      {0x8F, 0x01, 200000, false, true},
      {0x40, 0x00, 200000, true, false},    // a loop never ends
      {0xC0, 0x00, 200000, true, false},    // nor raises the flag
      {0xCF, 0x01, 200000, true, false},
  };
  for (const auto& c : cases) {
    Start(kNtsc);
    StartSample(c.control, 0x00, c.length);
    Advance(c.cycles);
    for (int read = 0; read < 2; ++read) {
      const uint8_t status = sound.ReadStatus();
      EXPECT_EQ((status & 0x10) != 0, c.fetching) << int(c.control) << " " << read;
      EXPECT_EQ((status & 0x80) != 0, c.irq) << int(c.control) << " reading keeps it";
      EXPECT_EQ(sound.Irq(), c.irq);
    }
  }
  // What clears the flag: any $4015 write, or $4010 with bit 7 clear.
  const struct {
    uint16_t address;
    uint8_t value;
    bool still_set;
  } clears[] = {{0x4015, 0x00, false}, {0x4015, 0x0F, false}, {0x4010, 0x00, false}, {0x4010, 0x8F, true}};
  for (const auto& c : clears) {
    Start(kNtsc);
    StartSample(0x80, 0x00, 0x00);
    Write(c.address, c.value);
    EXPECT_EQ(sound.dmc.irq_flag, c.still_set) << c.address << " " << int(c.value);
  }
}

TEST_F(ConsoleDmcTest, TheEndComesWithTheLastFetch) {
  const struct {
    uint8_t control;
    bool irq;
    bool loops;
  } cases[] = {{0x8F, true, false}, {0x0F, false, false}, {0x4F, false, true}, {0xCF, false, true}};
  for (const auto& c : cases) {
    Start(kNtsc);
    StartSample(c.control, 0x01, 0x01);
    AdvanceUntil([&] { return reads.size() >= 16; });
    EXPECT_EQ(sound.PeekStatus() & 0x90, 0x10) << int(c.control) << ": one byte still to fetch";
    AdvanceUntil([&] { return reads.size() >= 17; });
    EXPECT_EQ(reads.back().address, 0xC050);
    EXPECT_EQ(sound.PeekStatus() & 0x90, (c.irq ? 0x80 : 0) | (c.loops ? 0x10 : 0)) << int(c.control);
    // A loop goes on from its start without a gap; an ended sample fetches no more.
    AdvanceUntil([&] { return reads.size() >= 18; }, 10000);
    ASSERT_EQ(reads.size(), c.loops ? 18u : 17u) << int(c.control);
    if (c.loops) {
      EXPECT_EQ(reads[17].cycle - reads[16].cycle, reads[16].cycle - reads[15].cycle);
      EXPECT_EQ(reads[17].address, 0xC040);
    }
  }
}

TEST_F(ConsoleDmcTest, StartsOnlyAFinishedSample) {
  StartSample(0x0F, 0x02, 0x01);
  Advance(3000);
  const size_t fetched = reads.size();
  Write(0x4013, 0x02);
  Write(0x4015, 0x10);
  EXPECT_EQ(sound.DmcNow().starts, 1u) << "still being fetched: nothing changes";
  EXPECT_EQ(sound.dmc.bytes_remaining, 17 - fetched);
  ToLastFetch();
  EXPECT_EQ(reads.back().address, 0xC080 + 16);
  Write(0x4012, 0x03);
  Write(0x4010, 0x0E);
  Write(0x4015, 0x10);
  EXPECT_EQ(sound.DmcNow().starts, 2u);
  EXPECT_EQ(sound.DmcNow().last_start, (DmcSampleStart{0xC0C0, 33, 0x0E}));
  EXPECT_EQ(sound.dmc.bytes_remaining, 33) << "the buffer was full: no fetch yet";

  // The usual re-trigger, off then on, restarts a sample still being fetched.
  Advance(5000);
  Write(0x4015, 0x00);
  EXPECT_EQ(sound.ReadStatus() & 0x10, 0);
  const size_t before = reads.size();
  Write(0x4015, 0x10);
  EXPECT_EQ(sound.DmcNow().starts, 3u);
  AdvanceUntil([&] { return reads.size() > before; });
  EXPECT_EQ(reads.back().address, 0xC0C0);
}

TEST_F(ConsoleDmcTest, StoppedSampleFinishesItsFetchedBitsThenHoldsTheLevel) {
  bytes.fill(0xFF);
  StartSample(0x4F, 0x00, 0x00);
  Advance(1500);
  const Dmc at_stop = sound.dmc;
  ASSERT_FALSE(at_stop.silent);
  Write(0x4015, 0x00);
  EXPECT_EQ(sound.ReadStatus() & 0x10, 0);
  EXPECT_TRUE(sound.DmcNow().playing);
  const int bits_left = at_stop.bits_remaining + (at_stop.buffer_full ? 8 : 0);
  EXPECT_LE(bits_left, 16);
  Advance(100000);
  EXPECT_EQ(sound.DmcNow().level, at_stop.level + 2 * bits_left);
  EXPECT_FALSE(sound.DmcNow().playing);
}

// The levels after each of the 8 bits of one byte, from a $4011 level.
std::vector<int> LevelsOfByte(uint8_t direct, uint8_t byte) {
  Dmc dmc = Dmc::PowerUp(kNtsc);
  const auto read = [byte](uint16_t) { return byte; };
  dmc.WriteControl(0x0F);
  dmc.WriteLevel(direct);
  dmc.WriteLength(0x00);
  dmc.WriteEnable(true, read);
  for (int clock = 0; dmc.silent && clock < 64; ++clock) dmc.Run(dmc.UntilClock(), read);
  std::vector<int> levels;
  for (int bit = 0; bit < 8; ++bit) {
    dmc.Run(dmc.UntilClock(), read);
    levels.push_back(dmc.level);
  }
  return levels;
}

TEST(ConsoleDmcLevelTest, DeltasStayWithinTheLevelsRange) {
  const struct {
    uint8_t direct, byte;
    std::vector<int> levels;
  } cases[] = {
      {0x7D, 0xFF, {127, 127, 127, 127, 127, 127, 127, 127}},
      {0x02, 0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x40, 0x55, {66, 64, 66, 64, 66, 64, 66, 64}},  // least significant bit first
      {0x41, 0xF0, {63, 61, 59, 57, 59, 61, 63, 65}},
      {0x01, 0x00, {1, 1, 1, 1, 1, 1, 1, 1}},  // an odd level never reaches 0 or 127
      {0x7E, 0x01, {126, 124, 122, 120, 118, 116, 114, 112}},
      {0xFF, 0x00, {125, 123, 121, 119, 117, 115, 113, 111}},  // $4011 ignores bit 7
  };
  for (const auto& c : cases)
    EXPECT_EQ(LevelsOfByte(c.direct, c.byte), c.levels) << int(c.direct) << " " << int(c.byte);
}

TEST_F(ConsoleDmcTest, LevelMeanWeighsEachLevelByItsCycles) {
  EXPECT_EQ(sound.DmcNow().level_mean, 0.0);
  Write(0x4011, 0x10);
  sound.MarkDmcLevel();
  EXPECT_EQ(sound.DmcNow().level_mean, 16.0) << "no cycle yet: the level itself";
  // Three $4011 writes within one output frame's 40 cycles.
  Advance(10);
  Write(0x4011, 0x40);
  Advance(20);
  Write(0x4011, 0x00);
  Advance(10);
  EXPECT_EQ(sound.DmcNow().level_mean, (16.0 * 10 + 64.0 * 20) / 40);
  sound.MarkDmcLevel();
  Advance(7);
  EXPECT_EQ(sound.DmcNow().level_mean, 0.0);

  // Deltas: from a clock on, L, L + 2 and L + 4 held 54 cycles each.
  bytes.fill(0xFF);
  StartSample(0x4F, 0x00, 0x00);
  AdvanceUntil([&] { return !sound.dmc.silent; });
  const int level = sound.dmc.level;
  ASSERT_LE(level, 123);
  sound.MarkDmcLevel();
  Advance(3 * 54);
  EXPECT_EQ(sound.DmcNow().level_mean, level + 2.0);
}

TEST_F(ConsoleDmcTest, TimeInPiecesMatchesOneStretch) {
  for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  Write(0x4017, 0x00);
  Write(0x4000, 0x04);
  Write(0x4001, 0xA2);
  Write(0x4002, 0x80);
  Write(0x4003, 0x51);
  Write(0x400C, 0x02);
  Write(0x400F, 0x28);
  Write(0x4008, 0x23);
  Write(0x400B, 0x30);
  StartSample(0xCF, 0x10, 0x03);

  ConsoleSound whole = sound, pieces = sound;
  std::vector<Read> whole_reads, pieces_reads;
  const auto read_whole = [&](uint16_t address) {
    whole_reads.push_back({whole.now, address});
    return bytes[address];
  };
  const auto read_pieces = [&](uint16_t address) {
    pieces_reads.push_back({pieces.now, address});
    return bytes[address];
  };
  whole.Advance(250000, read_whole);
  uint64_t left = 250000, piece = 1;
  while (left > 0) {
    piece = (piece * 7919 + 13) % 301;
    const uint64_t cycles = std::min(left, piece);
    pieces.Advance(cycles, read_pieces);
    left -= cycles;
  }
  EXPECT_TRUE(whole == pieces);
  EXPECT_EQ(whole_reads, pieces_reads);
  EXPECT_GT(whole_reads.size(), 500u);
}

// An idle DMC moved over a stretch at once lands where clock-by-clock
// running would: the timer, the bit count, the shift and the level's sum,
// whatever the rate, the phase and the stretch.
TEST(DmcIdle, SkipIsRun) {
  const auto no_read = [](uint16_t) -> uint8_t { ADD_FAILURE() << "an idle DMC fetched"; return 0; };
  for (uint8_t rate : {0, 7, 15}) {
    for (uint64_t cycles : {0ull, 1ull, 53ull, 54ull, 55ull, 428ull, 3000ull, 77777ull}) {
      for (uint8_t bits : {1, 3, 8}) {
        Dmc dmc = Dmc::PowerUp(ConsoleRegion::kNtsc);
        dmc.rate_index = rate;
        dmc.bits_remaining = bits;
        dmc.shift = 0xB5;
        dmc.level = 37;
        dmc.timer = 17;
        Dmc stepped = dmc;
        dmc.Skip(cycles);
        for (uint64_t left = cycles; left > 0;) {
          const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, stepped.UntilClock()));
          stepped.Run(step, no_read);
          left -= step;
        }
        EXPECT_TRUE(dmc == stepped) << int(rate) << " " << cycles << " " << int(bits);
      }
    }
  }
}

// A mark set ahead of the unit (which lags while nothing in it moves) counts
// from its own cycle, so the mean of a stretch is the same whether the unit
// kept up or caught up later.
TEST_F(ConsoleDmcTest, AMarkAheadOfTheUnitCountsFromItsCycle) {
  Write(0x4011, 0x10);
  ConsoleSound kept = sound;
  // Kept up: at cycle 100 the mark, a write at 130, the mean at 140.
  kept.Advance(100, [](uint16_t) -> uint8_t { return 0; });
  kept.MarkDmcLevel();
  kept.Advance(30, [](uint16_t) -> uint8_t { return 0; });
  kept.dmc.WriteLevel(0x40);
  const double kept_mean = kept.DmcLevelMeanTo(kept.now + 10);
  // Lagging: the mark at 100 set while the unit is at 0, caught up at the write.
  const uint64_t start = sound.now;
  sound.MarkDmcLevelAt(start + 100);
  EXPECT_EQ(sound.DmcLevelMeanTo(start + 100), 16.0);
  Advance(130);
  sound.dmc.WriteLevel(0x40);
  EXPECT_EQ(sound.DmcLevelMeanTo(sound.now + 10), kept_mean);
  EXPECT_EQ(kept_mean, (16.0 * 30 + 64.0 * 10) / 40);
}

}  // namespace
