// The renderer as a whole against the plain reference renderer, on every
// vector path: random slots, random register writes between frames, switches
// of the reading and slots changed by hand, with every frame rendered both in
// runs (RenderFrames) and one MixFrame at a time. Every output frame and
// every voice position must be the same bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "sound/resampling.h"
#include "sound/voices.h"
#include "sound_reference.h"
#include "sound_test_support.h"

namespace {

using namespace sound_test;

// address 0 stands for switching the reading (value 0 or 1), address 1 for
// a change to a slot (ChangeSlot).
struct Event {
  uint32_t frame;
  uint16_t address;
  uint8_t value;
};

constexpr uint16_t kSwitchReading = 0, kChangeSlot = 1;

// A change to a slot by hand, worked out from the event's value and frame,
// that keeps it playable: a stretch of its sound rewritten, its loop end or
// loop start moved, or another slot copied over it whole.
void ChangeSlot(uint8_t value, uint32_t frame) {
  WaveSlot& slot = Set().slots[value & 7];
  uint32_t x = (value * 2654435761u) ^ (frame * 40503u);
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  switch ((value >> 3) & 3) {
    case 0:
      for (uint32_t i = next() % slot.frames, k = 0; k < 64 && i < slot.frames; ++i, ++k)
        WriteSample(Set(), value & 7, i, static_cast<uint16_t>(next()));
      break;
    case 1: slot.loop_end = slot.loop_start + 1 + next() % (slot.frames - slot.loop_start); break;
    case 2: slot.loop_start = next() % slot.loop_end; break;
    case 3: slot = Set().slots[((value & 7) + 1 + next() % 7) % kWaveSlots]; break;
  }
}

void Apply(const Event& e) {
  switch (e.address) {
    case kSwitchReading: Sound().smoothing = e.value; break;
    case kChangeSlot: ChangeSlot(e.value, e.frame); break;
    default: WriteSoundRegister(Sound(), e.address, e.value); break;
  }
}

// The register writes act on Sound().registers; lending it the reference's voices
// for the moment of the write applies the same write there. Both renderers
// read the one bank.
void ApplyToReference(reference::Renderer& model, const Event& e) {
  if (e.address == kSwitchReading) {
    model.smooth = e.value;
    return;
  }
  std::swap(Sound().registers, model.voices);
  Apply(e);
  std::swap(Sound().registers, model.voices);
}

struct Scenario {
  uint32_t frames;
  std::vector<Event> events;
};

// Slots whose steps stay at most about 300 frames for any period, so the
// reference's frame-by-frame walk stays quick.
void FillRandomBank(std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> sample(0, 65535);
  const uint32_t sizes[] = {1, 2, 7, 300, 4000, 32768};
  for (int32_t number = 0; number < kWaveSlots; ++number) {
    const uint32_t frames = std::uniform_int_distribution<uint32_t>(1, sizes[rng() % 6])(rng);
    const uint32_t loop_end = std::uniform_int_distribution<uint32_t>(1, frames)(rng);
    const uint32_t loop_start = std::uniform_int_distribution<uint32_t>(0, loop_end - 1)(rng);
    // Now and then a start at or past the end, which sends every frame back to it.
    const uint32_t sample_start =
        std::uniform_int_distribution<uint32_t>(0, rng() % 8 == 0 ? frames + 5 : frames - 1)(rng);
    const double least = frames / (40.0 * 300.0);
    const float modifier = static_cast<float>(
        least * std::pow(2.0, std::uniform_real_distribution<double>(0.0, 12.0)(rng)));
    FillSlot(number, frames, sample_start, loop_start, loop_end, modifier);
    for (uint32_t i = 0; i < frames; ++i) WriteSample(Set(), number, i, static_cast<uint16_t>(sample(rng)));
  }
  for (int entry = 0; entry <= EntryIndex(ChannelMapEntry::kNoise); ++entry)
    Set().map.slots[entry] = static_cast<int32_t>(rng() % 8);
}

Scenario RandomScenario(std::mt19937& rng) {
  Scenario s;
  s.frames = std::uniform_int_distribution<uint32_t>(500, 9000)(rng);
  auto byte = [&] { return static_cast<uint8_t>(rng()); };
  const uint16_t registers[] = {0x4000, 0x4002, 0x4003, 0x4004, 0x4006, 0x4007, 0x4008,
                                0x400A, 0x400B, 0x400C, 0x400E, 0x4015, kSwitchReading};
  // Start with every voice sounding.
  for (uint16_t address : registers) {
    uint8_t value = byte();
    if (address == 0x4015) value = 0x0F;
    if (address == kSwitchReading) value = rng() % 2;
    if (address == 0x4008 && rng() % 2) value |= 0x80;  // often sounding without counting
    s.events.push_back({0, address, value});
  }
  const uint32_t writes = std::uniform_int_distribution<uint32_t>(0, 40)(rng);
  for (uint32_t i = 0; i < writes; ++i) {
    const uint16_t address = rng() % 8 == 0 ? kChangeSlot : registers[rng() % std::size(registers)];
    uint8_t value = byte();
    if (address == kSwitchReading) value = rng() % 2;
    // Period 0 now and then, and mostly all voices enabled.
    if ((address == 0x4002 || address == 0x400A) && rng() % 4 == 0) value = 0;
    if (address == 0x4015 && rng() % 3 != 0) value |= 0x0F;
    s.events.push_back({std::uniform_int_distribution<uint32_t>(1, s.frames - 1)(rng), address, value});
  }
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return s;
}

std::vector<StereoFrame> RunReference(const Scenario& s, SoundRegisterFile voices, EchoLineData echo) {
  reference::Renderer model{voices, echo, 0};
  std::vector<StereoFrame> out(s.frames);
  size_t next = 0;
  for (uint32_t f = 0; f < s.frames; ++f) {
    while (next < s.events.size() && s.events[next].frame == f) ApplyToReference(model, s.events[next++]);
    model.Frame(out[f].left, out[f].right);
  }
  return out;
}

// Renders in runs of random length that end at every event.
std::vector<StereoFrame> RunInRuns(const Scenario& s, std::mt19937& rng) {
  std::vector<StereoFrame> out;
  size_t next = 0;
  uint32_t f = 0;
  while (f < s.frames) {
    while (next < s.events.size() && s.events[next].frame == f) Apply(s.events[next++]);
    const uint32_t until = next < s.events.size() ? s.events[next].frame : s.frames;
    const uint32_t run = std::min(until - f, std::uniform_int_distribution<uint32_t>(1, 700)(rng));
    const uint32_t at = Ring().write_index;
    RenderFrames(Sound(), Ring(), run);
    for (uint32_t i = 0; i < run; ++i) out.push_back(Ring().frames[(at + i) % kRingFrames]);
    f += run;
  }
  return out;
}

std::vector<StereoFrame> RunFrameByFrame(const Scenario& s) {
  std::vector<StereoFrame> out(s.frames);
  size_t next = 0;
  for (uint32_t f = 0; f < s.frames; ++f) {
    while (next < s.events.size() && s.events[next].frame == f) Apply(s.events[next++]);
    MixFrame(Sound(), out[f].left, out[f].right);
  }
  return out;
}

void ExpectSameVoices(const SoundRegisterFile& a, const SoundRegisterFile& b) {
  EXPECT_EQ(a.pulse1.position, b.pulse1.position);
  EXPECT_EQ(a.pulse1.step, b.pulse1.step);
  EXPECT_EQ(a.pulse2.position, b.pulse2.position);
  EXPECT_EQ(a.pulse2.step, b.pulse2.step);
  EXPECT_EQ(a.triangle.position, b.triangle.position);
  EXPECT_EQ(a.triangle.remaining, b.triangle.remaining);
  EXPECT_EQ(a.noise.position, b.noise.position);
  EXPECT_EQ(a.noise.step, b.noise.step);
}

size_t FirstDifference(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i].left != b[i].left || a[i].right != b[i].right) return i;
  return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

class SoundRenderTest : public EveryVectorPath {};

SOUND_TEST_ON_EVERY_VECTOR_PATH(SoundRenderTest);

TEST_P(SoundRenderTest, RunsAndSingleFramesMatchTheReference) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    ResetSound();
    FillRandomBank(rng);
    StartSound();
    // Now and then an echo already full of sound, and indices whose lag is
    // not the usual 4095 (the mixer takes frames in runs no longer than it).
    if (round % 3 == 1) {
      for (uint32_t i = 0; i < kEchoLength; ++i) {
        Sound().echo.left[i] = static_cast<int16_t>(rng());
        Sound().echo.right[i] = static_cast<int16_t>(rng());
      }
      Sound().echo.echo_read_index = rng() % kEchoLength;
      const uint32_t lags[] = {0, 1, 2, 7, 300, 4094, static_cast<uint32_t>(rng() % kEchoLength)};
      Sound().echo.echo_write_index = (Sound().echo.echo_read_index + lags[rng() % 7]) % kEchoLength;
    }
    const Scenario s = RandomScenario(rng);
    const SoundRegisterFile voices = Sound().registers;
    const EchoLineData echo = Sound().echo;
    // Each run starts from the bank as it was: the slot changes act on it.
    const std::vector<WaveSlot> bank(Set().slots, Set().slots + kWaveSlots);
    auto restore_bank = [&bank] { std::copy(bank.begin(), bank.end(), Set().slots); };

    reference::Renderer model{voices, echo, 0};
    const std::vector<StereoFrame> expected = RunReference(s, voices, echo);
    restore_bank();
    {
      // The reference's final voices, for the position check.
      size_t next = 0;
      for (uint32_t f = 0; f < s.frames; ++f) {
        while (next < s.events.size() && s.events[next].frame == f) ApplyToReference(model, s.events[next++]);
        int16_t l, r;
        model.Frame(l, r);
      }
    }

    restore_bank();
    const std::vector<StereoFrame> runs = RunInRuns(s, rng);
    const size_t run_diff = FirstDifference(runs, expected);
    ASSERT_EQ(run_diff, expected.size()) << "in runs, first difference at frame " << run_diff;
    ExpectSameVoices(Sound().registers, model.voices);

    Sound().registers = voices;
    Sound().echo = echo;
    Sound().smoothing = 0;
    restore_bank();
    const std::vector<StereoFrame> single = RunFrameByFrame(s);
    const size_t single_diff = FirstDifference(single, expected);
    ASSERT_EQ(single_diff, expected.size()) << "frame by frame, first difference at " << single_diff;
    ExpectSameVoices(Sound().registers, model.voices);
  }
}

// A step whose lowest bit is half a unit of the binade a position lies in
// rounds to even there, so the sums alternate; elsewhere every sum in a binade
// moves by the same amount. Voices started in the binade where their step is
// such a tie, in the one above and below it, and across a binade's top, with
// both readings, must follow the reference's sums one by one. So must a voice
// whose sums land exactly on the loop's end, which has to wrap there.
TEST_P(SoundRenderTest, PositionsFollowTheReferenceWhereStepsTie) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    ResetSound();
    const uint32_t frames = 32768;
    const uint32_t loop_start = rng() % 1000;
    const uint32_t loop_end = rng() % 2 ? frames : 3000 + rng() % 29000;
    const float modifier = static_cast<float>(
        frames / (40.0 * 300.0) * std::pow(2.0, std::uniform_real_distribution<double>(0.0, 14.0)(rng)));
    FillSlot(0, frames, 0, loop_start, loop_end, modifier);
    for (uint32_t i = 0; i < frames; ++i) WriteSample(Set(), 0, i, static_cast<uint16_t>(rng()));
    StartSound();
    Sound().smoothing = rng() % 2;
    WritePulse1Control(Sound(), 0x3F);
    SetPulse1Period(1 + rng() % 2047);
    WriteSoundEnable(Sound(), 0x01);
    // One frame to learn the step; then the lowest set bit of the step
    // names the binade where it ties.
    Pulse1Next();
    const float step = Sound().registers.pulse1.step;
    int exponent;
    const double mantissa = std::frexp(static_cast<double>(step), &exponent);
    uint32_t bits = static_cast<uint32_t>(std::ldexp(mantissa, 24));
    int lowest = exponent - 24;
    for (; (bits & 1) == 0; bits >>= 1) ++lowest;
    // Units of 2^(lowest + 1): the binade [2^(lowest + 24), 2^(lowest + 25)).
    const int binade = lowest + 24 + static_cast<int>(rng() % 3) - 1;
    const double low = std::ldexp(1.0, binade);
    double start;
    if (round % 3 == 2) {
      // A few sums short of the loop's end, each sum a whole number of units.
      const float before = static_cast<float>(loop_end - 64);
      const float increment = (before + step) - before;
      start = loop_end - increment * static_cast<float>(1 + rng() % 5);
      if (!(start >= loop_end / 2.0)) continue;
    } else if (binade >= 0 && binade <= 14) {
      // Sometimes just below the binade's top, to cross it.
      start = rng() % 2 ? low * std::uniform_real_distribution<double>(1.0, 2.0)(rng)
                        : 2 * low - step * (rng() % 5);
      if (!(start < loop_end)) continue;
    } else {
      continue;
    }
    Sound().registers.pulse1.position = static_cast<float>(std::max(start, 0.0));

    reference::Renderer model{Sound().registers, Sound().echo, Sound().smoothing};
    // The rule as the renderer states it, frame by frame, as well.
    float plain = Sound().registers.pulse1.position;
    for (uint32_t i = 0; i < 600; ++i) plain = AdvancedPosition(Set().slots[0], plain, step, Wrap::kOnce);
    int16_t out[600];
    VoiceFrames(Sound(), Voice::kPulse1, out, 600);
    for (uint32_t i = 0; i < 600; ++i) {
      const int16_t expected = model.Pulse(model.voices.pulse1);
      ASSERT_EQ(out[i], expected) << "frame " << i;
    }
    EXPECT_EQ(Sound().registers.pulse1.position, model.voices.pulse1.position);
    EXPECT_EQ(Sound().registers.pulse1.position, plain);
  }
}

// Slots and registers as a broken configuration could leave them: points
// that meet, cross or pass the end, starts far beyond the sound, modifiers
// that are zero, negative, tiny, huge or not numbers, map entries outside the
// bank. Rendering must end (no endless wrap), and AddressSanitizer sees any
// read outside the loaded frames: slot 7 ends the bank.
TEST_P(SoundRenderTest, HostileSlotsNeverHangOrReadOutside) {
  std::mt19937 rng(777);
  const float modifiers[] = {0.0f, -1.0f, 1e-30f, 1e-6f, 0.01f, 1.0f, 3e38f, INFINITY, NAN};
  const uint32_t points[] = {0, 1, 2, 999, 1000, 1001, 32767, 32768, 40000, 1u << 24, 0xFFFFFFFFu};
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    ResetSound();
    for (int32_t number = 0; number < kWaveSlots; ++number) {
      WaveSlot& slot = Set().slots[number];
      slot.frames = rng() % 2 ? 1000 : std::min<uint32_t>(points[rng() % std::size(points)], kMaxWaveFrames);
      slot.sample_start = points[rng() % std::size(points)];
      slot.loop_start = points[rng() % std::size(points)];
      slot.loop_end = points[rng() % std::size(points)];
      slot.freq_modifier = modifiers[rng() % std::size(modifiers)];
      for (uint32_t i = 0; i < kMaxWaveFrames; i += 97) WriteSample(Set(), number, i, static_cast<uint16_t>(rng()));
    }
    for (int entry = 0; entry < kChannelMapEntries; ++entry)
      Set().map.slots[entry] = static_cast<int32_t>(rng() % 12) - 2;
    StartSound();
    for (uint16_t address = 0x4000; address <= 0x400E; ++address)
      Apply({0, address, static_cast<uint8_t>(rng())});
    Apply({0, 0x4015, 0x0F});
    for (uint8_t smooth : {0, 1}) {
      Sound().smoothing = smooth;
      RenderFrames(Sound(), Ring(), 200);
      for (int i = 0; i < 50; ++i) {
        int16_t l, r;
        MixFrame(Sound(), l, r);
      }
    }
  }
}

}  // namespace
