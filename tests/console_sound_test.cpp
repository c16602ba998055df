// The console's sound unit at the register level: start-up, and the envelope,
// length counter, sweep, linear counter, noise and mixer rules as tunes rely
// on them.
#include <gtest/gtest.h>

#include <vector>

#include "console/console_mix.h"
#include "console_harness.h"

namespace {

using namespace chiptape;
using namespace console_test;

// Each test begins with the harness's unit already started for NTSC and an empty read log, so
// tests that need no other region write registers straight away. Loops over cases call Start
// again, so that no counter, divider or sweep state leaks from one case into the next.
class ConsoleSoundTest : public ConsoleHarness {};

TEST_F(ConsoleSoundTest, StartsAsAnNsfIsLoaded) {
  for (ConsoleRegion region : {kNtsc, kPal}) {
    Start(region);
    EXPECT_EQ(sound.Region(), region);
    EXPECT_EQ(sound.now, 0u);
    EXPECT_EQ(sound.PeekStatus(), 0);
    EXPECT_FALSE(sound.Irq());
    EXPECT_TRUE(sound.sequencer.irq_inhibit);
    EXPECT_FALSE(sound.sequencer.five_step);
    // The counts are added up so that one comparison with 0 covers the five voices; a start-up
    // that itself counted as a note-on would upset code watching for changes in these counters.
    EXPECT_EQ(sound.Pulse1Now().note_ons + sound.Pulse2Now().note_ons + sound.TriangleNow().note_ons +
                  sound.NoiseNow().note_ons + sound.DmcNow().starts,
              0u);
    // $0F to $4015 left the four length counters ready to load.
    Write(0x4003, 0x08);
    Write(0x400B, 0x08);
    // Status bit 0 is pulse 1 and bit 2 the triangle, the two voices just loaded, hence $05.
    EXPECT_EQ(sound.PeekStatus(), 0x05);
    EXPECT_EQ(sound.Pulse1Now().note_ons, 1u);
    // A 4-step sequence without IRQs runs; nothing reads memory.
    Advance(10 * ConstantsOf(region).four_step_period);
    EXPECT_FALSE(sound.Irq());
    // The harness logs each byte fetched through its memory callback, so an empty log shows that
    // the DMC stayed idle over the ten periods.
    EXPECT_TRUE(reads.empty());
  }
}

// Writes made at the start of an output frame.
struct TimedWrite {
  // Counted from time 0. A case's writes must be listed in ascending order, because ToFrame
  // asserts that time does not go back.
  uint64_t frame;
  uint16_t address;
  uint8_t value;
};

// Each case steps through its checkpoints, making the writes that are due on the way. In the
// first, $4003 = $08 loads 254; the half frames come in pairs per 4-step period, so 254 of them
// take 127 periods and the counter reaches 0 at frame 93347. The values $18 and $00 load 2 and 10,
// short enough to run out within a few half frames.
TEST_F(ConsoleSoundTest, LengthCountersLoadRunHaltAndClear) {
  const struct {
    const char* name;
    int voice;  // 0-3: pulse 1, pulse 2, triangle, noise
    std::vector<TimedWrite> writes;
    std::vector<std::pair<uint64_t, int>> lengths;  // frame, length counter there
  } cases[] = {
      {"runs out at the 254th HF", 0, {{0, 0x4000, 0x1F}, {0, 0x4003, 0x08}},
       {{0, 254}, {367, 254}, {368, 253}, {93346, 1}, {93347, 0}, {100000, 0}}},
      {"load refused while disabled", 0, {{0, 0x4015, 0x00}, {0, 0x4003, 0x08}, {0, 0x4015, 0x01}},
       {{0, 0}, {1000, 0}}},
      {"cleared by $4015, not restored", 1,
       {{0, 0x4004, 0x1F}, {0, 0x4007, 0x08}, {400, 0x4015, 0x00}, {401, 0x4015, 0x0F}},
       {{399, 253}, {400, 0}, {2000, 0}}},
      {"halted", 0, {{0, 0x4000, 0x3F}, {0, 0x4003, 0x18}}, {{0, 2}, {100000, 2}}},
      {"5-step write clocks HF at once", 0, {{0, 0x4000, 0x1F}, {0, 0x4003, 0x18}, {0, 0x4017, 0x80}},
       {{0, 1}, {367, 1}, {368, 0}}},
      {"triangle halted by $4008 bit 7", 2, {{0, 0x4008, 0x80}, {0, 0x400B, 0x18}}, {{100000, 2}}},
      {"triangle runs", 2, {{0, 0x4008, 0x7F}, {0, 0x400B, 0x18}}, {{368, 1}, {735, 0}}},
      {"noise halted by $400C bit 5", 3, {{0, 0x400C, 0x20}, {0, 0x400F, 0x18}}, {{100000, 2}}},
      {"noise reloaded by a later note-on", 3, {{0, 0x400F, 0x18}, {1000, 0x400F, 0x00}},
       {{735, 0}, {1000, 10}}},
  };
  for (const auto& c : cases) {
    Start(kNtsc);
    Write(0x4015, 0x0F);
    // Restarts the sequence in 4-step mode at time 0, which puts the first half frame at 368 and
    // the second at 735, the frames the cases are built around.
    Write(0x4017, 0x00);
    size_t next_write = 0;
    for (const auto& [frame, expected] : c.lengths) {
      // A write on the checkpoint's own frame is made before the check: the clear at frame 400 is
      // already seen there, while the enable at 401 waits for the checkpoint at 2000. A write
      // later than a case's last checkpoint would not be made at all.
      for (; next_write < c.writes.size() && c.writes[next_write].frame <= frame; ++next_write) {
        ToFrame(c.writes[next_write].frame);
        Write(c.writes[next_write].address, c.writes[next_write].value);
      }
      ToFrame(frame);
      // The order must match the voice numbers in the cases, which also serve as the bit numbers
      // in the status check below.
      const LengthCounter* counters[] = {&sound.pulse1.length, &sound.pulse2.length, &sound.triangle.length,
                                         &sound.noise.length};
      EXPECT_EQ(counters[c.voice]->value, expected) << c.name << " at frame " << frame;
      EXPECT_EQ((sound.PeekStatus() >> c.voice) & 1, expected > 0 ? 1 : 0) << c.name << " at frame " << frame;
    }
  }
}

// The low four bits of the control set the divider: with 3, a level lasts four quarter frames, so
// 15 holds from QF1 to QF4 and 14 begins at QF5. Bit 5 makes the decay wrap from 0 to 15 instead
// of staying at 0.
TEST_F(ConsoleSoundTest, EnvelopeDecaysAndLoops) {
  const struct {
    uint8_t control;  // $4000
    std::vector<int> levels;  // after QF1, QF2, ...
  } cases[] = {
      {0x00, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0}},
      {0x20, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13}},
      {0x03, {15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12}},
  };
  // Each voice with an envelope: its volume register, and its loudness.
  const struct {
    uint16_t base;
    uint8_t (*loudness)(const ConsoleSound&);
  } voices[] = {
      {0x4000, [](const ConsoleSound& s) { return s.Pulse1Now().loudness; }},
      {0x4004, [](const ConsoleSound& s) { return s.Pulse2Now().loudness; }},
      {0x400C, [](const ConsoleSound& s) { return s.NoiseNow().loudness; }},
  };
  for (const auto& c : cases) {
    for (const auto& voice : voices) {
      Start(kNtsc);
      Write(0x4017, 0x00);
      Write(voice.base, c.control);
      // The fourth register of each group restarts the envelope. The restart is only taken up at
      // the next quarter frame, so the loudness is still 0 at frame 183, one frame before QF1.
      Write(voice.base + 3, 0x00);
      ToFrame(183);
      EXPECT_EQ(voice.loudness(sound), 0) << "the restart waits for QF1";
      std::vector<int> levels;
      for (size_t quarter = 0; quarter < c.levels.size(); ++quarter) {
        ToNextQuarter();
        levels.push_back(voice.loudness(sound));
      }
      EXPECT_EQ(levels, c.levels) << voice.base << " " << int(c.control);
    }
  }
  // QF16 of a plain decay lands on frame 2941; QF17 of a looped one on 3124.
  Start(kNtsc);
  Write(0x4017, 0x00);
  Write(0x4000, 0x20);
  Write(0x4003, 0x00);
  ToFrame(2940);
  EXPECT_EQ(sound.Pulse1Now().loudness, 1);
  ToFrame(2941);
  EXPECT_EQ(sound.Pulse1Now().loudness, 0);
  ToFrame(3124);
  EXPECT_EQ(sound.Pulse1Now().loudness, 15);
}

// In $17, bit 4 selects constant volume and the low bits give 7, both the volume heard and the
// divider of the hidden decay. The length of 10 loaded by $400F runs out over these 20 quarter
// frames (ten half frames), yet the loudness reads 7 to the end: it does not depend on the length
// counter.
TEST_F(ConsoleSoundTest, EnvelopeRunsOnUnderConstantVolume) {
  Write(0x400C, 0x17);
  Write(0x400F, 0x00);
  for (int quarter = 0; quarter < 20; ++quarter) {
    ToNextQuarter();
    EXPECT_EQ(sound.NoiseNow().loudness, 7) << quarter;
  }
  // Decay 15 at QF1, one step each 8 QFs: 13 after QF20.
  Write(0x400C, 0x07);
  // Clearing bit 4 shows the decay where it has got to; a write to $400C does not restart it.
  EXPECT_EQ(sound.NoiseNow().loudness, 13);
}

// With shift 1 and negate, $100 loses $80, and pulse 1's ones' complement takes one more: $7F
// against $80. Targets above $7FF are returned as they are, not clamped, since muting depends on
// seeing them.
TEST(ConsoleSweepTest, TargetsOfBothPulses) {
  const struct {
    bool ones_complement;
    uint8_t reg;
    uint32_t t, target;
  } cases[] = {
      {true, 0x89, 0x100, 0x7F},   {false, 0x89, 0x100, 0x80},  // the complement difference
      {true, 0x81, 0x100, 0x180},  {false, 0x81, 0x100, 0x180},
      {true, 0x00, 0x3FF, 0x7FE},  {false, 0x00, 0x400, 0x800},  // shift 0 doubles t
      {true, 0x08, 0x3FF, 0},      {false, 0x08, 0x3FF, 0},      // t - t (- 1) counts as 0
      {true, 0x8F, 0x7FF, 0x7EF},  {false, 0x8F, 0x7FF, 0x7F0},
  };
  for (const auto& c : cases) {
    Sweep sweep{.ones_complement = c.ones_complement};
    sweep.SetRegister(c.reg);
    EXPECT_EQ(sweep.Target(c.t), c.target) << c.ones_complement << " " << int(c.reg) << " " << c.t;
  }
}

// A pulse is mute when its period is below 8 or its target is above $7FF, even with the sweep
// disabled. For shift 1, $555 + $2AA is $7FF and still sounds, while $556 + $2AB is $801 and does
// not. Negating with shift 0 gives target 0, so even $7FF sounds.
TEST_F(ConsoleSoundTest, SweepMutesWhateverItsEnable) {
  const struct {
    uint8_t sweep;
    uint16_t t;
    bool sounding;
  } cases[] = {
      {0x00, 0x400, false}, {0x00, 0x3FF, true}, {0x08, 0x7FF, true}, {0x08, 7, false},
      {0x88, 7, false},     {0x08, 8, true},     {0x01, 0x556, false}, {0x01, 0x555, true},
  };
  for (const auto& c : cases) {
    for (uint16_t base : {0x4000, 0x4004}) {
      Start(kNtsc);
      Write(base + 0, 0x3F);
      Write(base + 1, c.sweep);
      Write(base + 2, c.t & 0xFF);
      // The $08 loads a length, so a silent pulse here can only be the sweep's doing; the low bits
      // carry the top of the period.
      Write(base + 3, 0x08 | (c.t >> 8));
      const PulseView pulse = base == 0x4000 ? sound.Pulse1Now() : sound.Pulse2Now();
      EXPECT_EQ(pulse.sounding, c.sounding) << base << " " << int(c.sweep) << " " << c.t;
      // Muting leaves the period readable and unchanged.
      EXPECT_EQ(pulse.period, c.t);
    }
  }
}

// The first half frame after the set-up already moves the period; after that the divider allows
// one move every P + 1. In the last case the rewrite comes after HF4, HF5 only reloads the
// divider, and the period next moves at HF13.
TEST_F(ConsoleSoundTest, SweepMovesThePeriodOnItsHalfFrames) {
  const struct {
    uint16_t base;
    uint8_t sweep;
    uint16_t t;
    std::vector<uint16_t> periods;  // after HF1, HF2, ...
    bool sounding;                  // after the last
    size_t rewrite_after = 0;       // HFs after which the sweep register is written again
  } cases[] = {
      // At $798 the target is $B64: muted, and t stays.
      {0x4000, 0x81, 0x100, {0x180, 0x240, 0x360, 0x510, 0x798, 0x798, 0x798}, false},
      {0x4000, 0x89, 0x100, {0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x07}, false},  // t < 8 mutes and freezes
      {0x4004, 0x89, 0x100, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x04}, false},
      {0x4000, 0x80, 0x100, {0x100, 0x100, 0x100}, true},  // shift 0 never moves t
      {0x4004, 0x80, 0x500, {0x500, 0x500}, false},
      {0x4000, 0x0F, 0x100, {0x100, 0x100}, true},  // disabled
      {0x4000, 0xF1, 0x100,
       {0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x240, 0x240, 0x240, 0x240, 0x240, 0x240,
        0x240, 0x240, 0x360},
       true},  // P = 7: every 8th HF
      // A rewrite only reloads the divider at the next HF: the next move is 8 HFs after that.
      {0x4000, 0xF1, 0x100,
       {0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x180, 0x240},
       true, 4},
  };
  for (const auto& c : cases) {
    Start(kNtsc);
    Write(c.base + 0, 0x3F);
    Write(c.base + 2, c.t & 0xFF);
    Write(c.base + 3, 0x08 | (c.t >> 8));
    Write(c.base + 1, c.sweep);
    std::vector<uint16_t> periods;
    for (size_t half = 0; half < c.periods.size(); ++half) {
      // A rewrite_after of 0 means no rewrite, which is why the first pass is excluded.
      if (half > 0 && half == c.rewrite_after) Write(c.base + 1, c.sweep);
      ToNextHalf();
      periods.push_back(c.base == 0x4000 ? sound.Pulse1Now().period : sound.Pulse2Now().period);
    }
    EXPECT_EQ(periods, c.periods) << c.base << " " << int(c.sweep);
    const PulseView pulse = c.base == 0x4000 ? sound.Pulse1Now() : sound.Pulse2Now();
    EXPECT_EQ(pulse.sounding, c.sounding) << c.base << " " << int(c.sweep);
  }
}

// The write to $400B asks for a reload, which QF1 carries out with 5; the next five quarter frames
// count to 0 and silence the voice at QF6. The length is checked afterwards to show that the
// linear counter alone did it.
TEST_F(ConsoleSoundTest, LinearCounterCountsDownOrIsHeldByControl) {
  Write(0x4008, 0x05);
  Write(0x400A, 0x40);
  Write(0x400B, 0x08);
  EXPECT_FALSE(sound.TriangleNow().sounding) << "the linear counter waits for the next QF";
  std::vector<int> counts;
  for (int quarter = 0; quarter < 7; ++quarter) {
    ToNextQuarter();
    counts.push_back(sound.triangle.linear.value);
    EXPECT_EQ(sound.TriangleNow().sounding, quarter < 5) << quarter;
  }
  EXPECT_EQ(counts, (std::vector<int>{5, 4, 3, 2, 1, 0, 0}));
  EXPECT_GT(sound.triangle.length.value, 0);

  // C = 1 reloads every QF and holds the length; $4008 alone then mutes and revives.
  Start(kNtsc);
  Write(0x4008, 0x85);
  Write(0x400A, 0x40);
  Write(0x400B, 0x08);
  for (int quarter = 0; quarter < 40; ++quarter) ToNextQuarter();
  EXPECT_TRUE(sound.TriangleNow().sounding);
  EXPECT_EQ(sound.triangle.length.value, 254);
  Write(0x4008, 0x80);
  // $4008 = $80 changes only the value to reload; the counter keeps its 5 until the next quarter
  // frame brings it to 0.
  EXPECT_TRUE(sound.TriangleNow().sounding);
  ToNextQuarter();
  EXPECT_FALSE(sound.TriangleNow().sounding);
  Write(0x4008, 0xFF);
  ToNextQuarter();
  EXPECT_TRUE(sound.TriangleNow().sounding);
  EXPECT_EQ(sound.triangle.linear.value, 127);
}

// The linear counter has to be loaded by a quarter frame first, or every period would read as
// silent. $400B leaves the high period bits at 0, so $400A alone is the period.
TEST_F(ConsoleSoundTest, TriangleBelowPeriodTwoIsSilent) {
  Write(0x4008, 0xFF);
  Write(0x400B, 0x08);
  ToNextQuarter();
  for (uint8_t t : {0, 1, 2, 3}) {
    Write(0x400A, t);
    EXPECT_EQ(sound.TriangleNow().sounding, t >= 2) << int(t);
    EXPECT_EQ(sound.TriangleNow().period, t);
  }
}

// Bit 7 of $400E selects the short mode and the low four bits the table entry; $70 checks that the
// bits between are ignored, giving entry 0.
TEST_F(ConsoleSoundTest, NoiseModeAndPeriodTables) {
  const struct {
    ConsoleRegion region;
    uint8_t value;
    bool short_mode;
    uint32_t period;
  } cases[] = {
      {kNtsc, 0x8F, true, 4068}, {kNtsc, 0x0F, false, 4068}, {kNtsc, 0x08, false, 202},
      {kPal, 0x01, false, 8},    {kPal, 0x8E, true, 1890},   {kPal, 0x70, false, 4},
  };
  for (const auto& c : cases) {
    Start(c.region);
    Write(0x400C, 0x1A);
    Write(0x400E, c.value);
    // Volume and period are set, but no length has been loaded until $400F is written.
    EXPECT_FALSE(sound.NoiseNow().sounding);
    Write(0x400F, 0x08);
    const NoiseView noise = sound.NoiseNow();
    EXPECT_TRUE(noise.sounding);
    EXPECT_EQ(noise.loudness, 10);
    EXPECT_EQ(noise.short_mode, c.short_mode) << int(c.value);
    EXPECT_EQ(noise.period_index, c.value & 0x0F);
    EXPECT_EQ(noise.period_cycles, c.period) << int(c.value);
    EXPECT_EQ(noise.note_ons, 1u);
  }
}

// The mix is not a plain sum: two full pulses give 0.258, less than twice 0.149. The swings are
// relative to DMC level 0, so at level 127 the triangle keeps only 0.43 of its size, and the noise
// must shrink alike to within 0.01.
TEST(ConsoleMixTest, ProportionsOfEachVoiceAtFullScale) {
  EXPECT_EQ(ConsoleMix(0, 0, 0, 0, 0), 0.0);
  EXPECT_NEAR(PulseMix(15, 0), 0.149, 0.0005);
  EXPECT_NEAR(PulseMix(15, 15), 0.258, 0.0005) << "the pulse pair compresses";
  EXPECT_NEAR(TndMix(15, 0, 0), 0.246, 0.0005);
  EXPECT_NEAR(TndMix(0, 15, 0), 0.174, 0.0005);
  EXPECT_NEAR(TndMix(0, 0, 127), 0.574, 0.0005);
  const struct {
    double dmc, swing;
  } swings[] = {{0, 1.00}, {32, 0.78}, {64, 0.63}, {96, 0.52}, {127, 0.43}};
  for (const auto& s : swings) {
    EXPECT_NEAR(TriangleSwingAtDmcLevel(s.dmc), s.swing, 0.005) << s.dmc;
    EXPECT_NEAR(NoiseSwingAtDmcLevel(s.dmc), TriangleSwingAtDmcLevel(s.dmc), 0.01) << s.dmc;
  }
}

}  // namespace
