// The test tunes under the console rules, voice by voice and frame by frame:
// each course below is what the console's notes make of the tune's writes
// (envelope steps on quarter frames, length counters and sweeps on half
// frames, the linear counter, the noise mode's slot, a play call's writes at
// their cycle), checked at every frame of the stretch it names.
#include <gtest/gtest.h>

#include <functional>

#include "console_tune_run.h"
#include "sound/console_voices.h"
#include "sound/sound_registers.h"

namespace {

using namespace console_tunes;

enum class What { kLoudness, kSounding, kPeriod, kSlot };

// What a voice does in the frame just rendered: its loudness, whether it
// sounds (a triangle fading out no longer does), its period as it steps
// (t + 1), the slot it plays.
int Measure(const Machine& m, Voice voice, What what) {
  const SoundRegisterFile& r = m.sound.registers;
  const PulseVoice& pulse = voice == Voice::kPulse1 ? r.pulse1 : r.pulse2;
  switch (voice) {
    case Voice::kPulse1:
    case Voice::kPulse2:
      if (what == What::kLoudness) return pulse.volume;
      if (what == What::kSounding) return pulse.enabled;
      if (what == What::kPeriod) return static_cast<int>(pulse.period);
      return pulse.slot;
    case Voice::kTriangle:
      if (what == What::kSounding) return r.triangle.enabled != 0 && m.sound.console_voices.triangle_release == 0;
      return static_cast<int>(r.triangle.period);
    case Voice::kNoise:
      if (what == What::kLoudness) return r.noise.volume;
      if (what == What::kSounding) return r.noise.enabled;
      if (what == What::kPeriod) return static_cast<int>(r.noise.console_period);
      return NoiseSlot(m.sound);
    default:
      return -1;
  }
}

// A decay restarted by a note-on before the first quarter frame: 15 from
// that quarter frame, one step down every period + 1 of them.
int Decay(uint64_t frame, int period, bool loop) {
  const uint64_t quarters = QuartersBy(frame);
  if (quarters == 0) return 0;
  const int steps = static_cast<int>((quarters - 1) / (period + 1));
  return loop ? 15 - steps % 16 : std::max(0, 15 - steps);
}

// The period t + 1 after each half frame of a sweep, as the notes give it,
// and the half frame from which the voice is muted.
struct SweepCourse {
  std::vector<int> t;
  uint64_t muted_from;
};
int SweptPeriod(const SweepCourse& s, uint64_t frame) {
  return s.t[std::min<uint64_t>(HalvesBy(frame), s.t.size() - 1)] + 1;
}
const SweepCourse kUp{{0x100, 0x180, 0x240, 0x360, 0x510, 0x798}, 5};            // then the target $B64
const SweepCourse kDownOnes{{0x100, 0x7F, 0x3F, 0x1F, 0x0F, 0x07}, 5};           // pulse 1
const SweepCourse kDownTwos{{0x100, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04}, 6};     // pulse 2

// Play call n's $400E write lands 32 cycles after the call is due (the
// stub's JSR, then INC, LDA, AND, five ASL, ORA and STA).
int NoiseSlotAt(uint64_t frame) {
  uint64_t calls = 0;
  while (PlayCycle(calls + 1) + 32 <= StartOf(frame)) ++calls;
  return (calls & 4) != 0 ? 5 : 4;
}

// Under frame_counter's play the sequencer restarts at each call's $4017
// write, 25 cycles after the call is due, with a quarter and a half frame
// there and quarters 7457, 14913 and 22371 cycles on (halves at 0 and 14913).
uint64_t CounterWrite(uint64_t call) { return PlayCycle(call) + 25; }
int LockedDecay(uint64_t frame) {
  if (frame < FrameOf(7457)) return 0;
  // The restart at the first quarter frame; from call c's second quarter
  // frame on, 4 c quarter frames later, the level is 15 - c.
  int level = 15;
  for (uint64_t call = 1; FrameOf(CounterWrite(call) + 7457) <= frame; ++call) level = std::max(0, 15 - int(call));
  return level;
}

struct Course {
  const char* name;
  const char* tune;
  uint32_t song;
  Voice voice;
  What what;
  uint64_t from, to;  // the frames checked
  std::function<int(uint64_t)> expected;
};

TEST(ConsoleTunesTest, VoicesFollowTheConsolesCourse) {
  const uint64_t second = 44100;
  auto sounding_until = [](uint64_t cut) { return [cut](uint64_t f) { return f < cut ? 1 : 0; }; };
  const Course courses[] = {
      // A decay of period 3 reaches 0 after 60 quarter frames and stays; looped it starts over at 64.
      {"pulse decays", "envelope", 1, Voice::kPulse1, What::kLoudness, 3, second,
       [](uint64_t f) { return Decay(f, 3, false); }},
      {"noise decays", "envelope", 1, Voice::kNoise, What::kLoudness, 3, second,
       [](uint64_t f) { return Decay(f, 1, false); }},
      {"pulse decay loops", "envelope", 2, Voice::kPulse1, What::kLoudness, 3, second,
       [](uint64_t f) { return Decay(f, 3, true); }},
      {"noise decay loops", "envelope", 2, Voice::kNoise, What::kLoudness, 3, second,
       [](uint64_t f) { return Decay(f, 1, true); }},
      {"decaying pulse sounds on", "envelope", 1, Voice::kPulse1, What::kSounding, 3, second,
       [](uint64_t) { return 1; }},
      // Silent from the half frame that takes the length counter to 0.
      {"pulse 1 cut at 2", "length_counter", 1, Voice::kPulse1, What::kSounding, 3, second,
       sounding_until(FrameOf(HalfCycle(2)))},
      {"pulse 2 cut at 10", "length_counter", 1, Voice::kPulse2, What::kSounding, 3, second,
       sounding_until(FrameOf(HalfCycle(10)))},
      {"noise cut at 4", "length_counter", 1, Voice::kNoise, What::kSounding, 3, second,
       sounding_until(FrameOf(HalfCycle(4)))},
      {"triangle cut at 6", "length_counter", 1, Voice::kTriangle, What::kSounding, 3, second,
       [](uint64_t f) { return f >= FrameOf(QuarterCycle(1)) && f < FrameOf(HalfCycle(6)) ? 1 : 0; }},
      {"pulse 1 halted", "length_counter", 2, Voice::kPulse1, What::kSounding, 3, second, [](uint64_t) { return 1; }},
      {"pulse 2 halted", "length_counter", 2, Voice::kPulse2, What::kSounding, 3, second, [](uint64_t) { return 1; }},
      {"noise halted", "length_counter", 2, Voice::kNoise, What::kSounding, 3, second, [](uint64_t) { return 1; }},
      {"triangle halted", "length_counter", 2, Voice::kTriangle, What::kSounding, 3, second,
       [](uint64_t f) { return f >= FrameOf(QuarterCycle(1)) ? 1 : 0; }},
      // Sweeps: the period at each half frame, and the mute.
      {"pulse 1 sweeps up", "sweep", 1, Voice::kPulse1, What::kPeriod, 3, 4000,
       [](uint64_t f) { return SweptPeriod(kUp, f); }},
      {"pulse 1 up mutes", "sweep", 1, Voice::kPulse1, What::kSounding, 3, 4000,
       sounding_until(FrameOf(HalfCycle(kUp.muted_from)))},
      {"pulse 2 sweeps down", "sweep", 1, Voice::kPulse2, What::kPeriod, 3, 4000,
       [](uint64_t f) { return SweptPeriod(kDownTwos, f); }},
      {"pulse 2 down mutes", "sweep", 1, Voice::kPulse2, What::kSounding, 3, 4000,
       sounding_until(FrameOf(HalfCycle(kDownTwos.muted_from)))},
      {"pulse 1 sweeps down", "sweep", 2, Voice::kPulse1, What::kPeriod, 3, 4000,
       [](uint64_t f) { return SweptPeriod(kDownOnes, f); }},
      {"pulse 1 down mutes", "sweep", 2, Voice::kPulse1, What::kSounding, 3, 4000,
       sounding_until(FrameOf(HalfCycle(kDownOnes.muted_from)))},
      {"pulse 2 sweeps up", "sweep", 2, Voice::kPulse2, What::kPeriod, 3, 4000,
       [](uint64_t f) { return SweptPeriod(kUp, f); }},
      {"pulse 2 up mutes", "sweep", 2, Voice::kPulse2, What::kSounding, 3, 4000,
       sounding_until(FrameOf(HalfCycle(kUp.muted_from)))},
      {"$400 muted with the sweep off", "sweep", 3, Voice::kPulse1, What::kSounding, 3, 4000, [](uint64_t) { return 0; }},
      {"$400 stays", "sweep", 3, Voice::kPulse1, What::kPeriod, 3, 4000, [](uint64_t) { return 0x401; }},
      {"$7FF sounds negated", "sweep", 3, Voice::kPulse2, What::kSounding, 3, 4000, [](uint64_t) { return 1; }},
      {"$7FF stays", "sweep", 3, Voice::kPulse2, What::kPeriod, 3, 4000, [](uint64_t) { return 0x800; }},
      // The linear counter loads at the first quarter frame and runs 5 of them, or is held.
      {"linear counter runs out", "triangle", 1, Voice::kTriangle, What::kSounding, 3, second,
       [](uint64_t f) { return f >= FrameOf(QuarterCycle(1)) && f < FrameOf(QuarterCycle(6)) ? 1 : 0; }},
      {"linear counter held", "triangle", 2, Voice::kTriangle, What::kSounding, 3, second,
       [](uint64_t f) { return f >= FrameOf(QuarterCycle(1)) ? 1 : 0; }},
      {"triangle period", "triangle", 2, Voice::kTriangle, What::kPeriod, 3, 1000, [](uint64_t) { return 0xFE; }},
      // The mode picks the slot from the frame of the write on; period index 4 is 64 cycles.
      {"noise mode slot", "noise_mode", 1, Voice::kNoise, What::kSlot, 3, 2 * second, NoiseSlotAt},
      {"noise period", "noise_mode", 1, Voice::kNoise, What::kPeriod, 3, 2 * second, [](uint64_t) { return 64; }},
      {"noise held through the switches", "noise_mode", 1, Voice::kNoise, What::kSounding, 3, 2 * second,
       [](uint64_t) { return 1; }},
      // $4017 in 5-step mode on every call: one envelope step and two half frames a call.
      {"decay locked to the calls", "frame_counter", 2, Voice::kPulse1, What::kLoudness, 3, second, LockedDecay},
      {"length 20 ends at call 10", "frame_counter", 2, Voice::kPulse1, What::kSounding, 3, second,
       sounding_until(FrameOf(CounterWrite(10)))},
      {"nothing sounds", "frame_counter", 1, Voice::kPulse1, What::kSounding, 0, second, [](uint64_t) { return 0; }},
  };
  for (const Course& c : courses) {
    SCOPED_TRACE(c.name);
    ConsoleSong song(c.tune, c.song);
    if (c.from > 0) song.Through(c.from - 1);
    int failures = 0;
    for (uint64_t f = c.from; f <= c.to && failures < 3; ++f) {
      song.Next();
      const int got = Measure(*song.m, c.voice, c.what);
      const int want = c.expected(f);
      if (got != want) {
        ADD_FAILURE() << "frame " << f << ": " << got << ", not " << want;
        ++failures;
      }
    }
  }
}

// Silence as the length search sees it: a tune that writes only $4015 and
// $4017 renders nothing at all, and one whose counters have cut every voice
// is silent once the triangle has faded; held by the halts it is not.
TEST(ConsoleTunesTest, SilentOnceNoVoiceCanSound) {
  ConsoleSong quiet("frame_counter", 1);
  quiet.Through(2 * 44100, true);
  EXPECT_TRUE(std::all_of(quiet.frames.begin(), quiet.frames.end(),
                          [](const StereoFrame& f) { return f.left == 0 && f.right == 0; }));
  EXPECT_TRUE(ConsoleVoicesSilent(quiet.m->sound));
  for (uint32_t song : {1u, 2u}) {
    ConsoleSong cut("length_counter", song);
    cut.Through(FrameOf(HalfCycle(10)) + kTriangleReleaseFrames);
    EXPECT_EQ(ConsoleVoicesSilent(cut.m->sound), song == 1) << "song " << song;
  }
  // The triangle stopped by its linear counter fades once, then is silent
  // (the tune sounds nothing else; no echo to wait for).
  ConsoleSong stopped("triangle", 1);
  stopped.m->sound.no_echo = true;
  const uint64_t faded = FrameOf(QuarterCycle(6)) + kTriangleReleaseFrames;
  stopped.Through(faded + 2000, true);
  EXPECT_NE(stopped.frames[faded - kTriangleReleaseFrames].left, 0);
  for (uint64_t f = faded; f < stopped.frames.size(); ++f) {
    ASSERT_EQ(stopped.frames[f].left, 0) << "frame " << f;
  }
}

}  // namespace
