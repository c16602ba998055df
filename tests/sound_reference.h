// A second, deliberately plain renderer for the tests to hold the real one
// against: each rule done the literal way (repeated subtraction for every
// wrap, the averaging walk one stored frame at a time, every gain through
// double precision), on its own copy of the voice and echo state. It leaves
// out only the guards for slots that cannot be played, so it is driven with
// playable slots and steps of moderate size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "instruments/wave_bank.h"
#include "sound/mixer.h"
#include "sound/sound_registers.h"
#include "sound_test_support.h"

// It reads the sound tests' one set, as the real renderer does.
namespace reference {

using namespace chiptape;
using sound_test::Set;

// A frame below loop_end is left alone, even one before loop_start. With a loop of 200 to 1000,
// frame 1850 becomes 1050, then 250. The loop must not be empty, or this never ends.
inline uint32_t Fold(const WaveSlot& s, uint32_t index) {
  while (index >= s.loop_end) index -= s.loop_end - s.loop_start;
  return index;
}

// Weights each stored frame by the part of it that p to p + step covers. From 2.5 with step 2,
// frame 2 counts half, frame 3 whole and frame 4 half, and the sum is divided by 2.
inline int16_t AverageSpan(const WaveSlot& s, float p, float step) {
  int32_t sum = 0;
  float remaining = step;
  uint32_t k = static_cast<uint32_t>(p);
  for (;;) {
    // k runs on past the loop end along with p; only the read is folded.
    const int32_t v = static_cast<int16_t>(s.samples[Fold(s, k)] - kSampleOffset);
    if (std::trunc(static_cast<double>(p) + remaining) == std::trunc(static_cast<double>(p))) {
      // The sum is an integer, so it drops its fraction after every frame: two halves of value 3
      // give 1, then 2, not 3.
      sum = static_cast<int32_t>(sum + v * static_cast<double>(remaining));
      const int32_t result = static_cast<int32_t>(sum / static_cast<double>(step));
      return static_cast<int16_t>(std::clamp(result, -32767, 32767));
    }
    const float w = static_cast<float>(1.0 - (p - std::trunc(static_cast<double>(p))));
    sum = static_cast<int32_t>(sum + v * static_cast<double>(w));
    remaining = static_cast<float>(static_cast<double>(remaining) - w);
    k = k + 1;
    p = static_cast<float>(static_cast<double>(p) + w);
  }
}

struct Renderer {
  SoundRegisterFile voices;
  EchoLineData echo;
  uint8_t smooth;

  int32_t Read(const WaveSlot& s, float position, float step) const {
    if (smooth) return AverageSpan(s, position, step);
    return static_cast<int32_t>(s.samples[Fold(s, static_cast<uint32_t>(position))]) - kSampleOffset;
  }

  // The divisor is rounded to single precision before the division, and the quotient again. The
  // period must not be 0, which the callers handle themselves.
  static float PeriodStep(const WaveSlot& s, uint32_t period) {
    const float divisor = static_cast<float>(static_cast<double>(period) * 40.0 * s.freq_modifier);
    return static_cast<float>(static_cast<double>(s.frames) / divisor);
  }

  static int16_t Scale(int32_t value, uint8_t volume) {
    return static_cast<int16_t>(static_cast<int32_t>((value / 15.0) * volume));
  }

  static void Advance(const WaveSlot& s, float& position, float step, bool repeated) {
    position = static_cast<float>(static_cast<double>(position) + step);
    const uint32_t length = s.loop_end - s.loop_start;
    if (repeated) {
      // Loop 900 to 1000 in 1000 frames, position 1150: the triangle and noise wrap twice to 950.
      // A pulse wraps once to 1050, and the check against frames then sends it to sample_start.
      while (position >= static_cast<double>(s.loop_end))
        position = static_cast<float>(static_cast<double>(position) - length);
    } else if (position >= static_cast<double>(s.loop_end)) {
      position = static_cast<float>(static_cast<double>(position) - length);
    }
    if (position >= static_cast<double>(s.frames)) position = static_cast<float>(s.sample_start);
  }

  int16_t Pulse(PulseVoice& v) const {
    if (!v.enabled) return 0;
    const WaveSlot& s = Set().slots[v.slot];
    if (v.period == 0) {
      v.position = static_cast<float>(s.sample_start);
      // The position is put back on each call, so the voice holds a level. The step can't be 0,
      // since AverageSpan divides by it; when smoothing, 1234 sums to 1 and comes out as 999.
      v.step = 0.001f;
    } else {
      v.step = PeriodStep(s, v.period);
    }
    const int16_t out = Scale(Read(s, v.position, v.step), v.volume);
    Advance(s, v.position, v.step, false);
    return out;
  }

  int16_t Triangle() {
    TriangleVoice& v = voices.triangle;
    const WaveSlot& s = Set().slots[Set().map[ChannelMapEntry::kTriangle]];
    if (!v.enabled) return 0;
    if (v.control) {
      if (v.linear_reload == 0) {
        v.position = static_cast<float>(s.sample_start);
        return 0;
      }
    } else {
      if (v.remaining == 0) {
        v.position = static_cast<float>(s.sample_start);
        return 0;
      }
      // Counts frames rendered while enabled, before the read, so a remaining of 1 still sounds
      // once.
      --v.remaining;
    }
    if (v.period == 0) {
      v.position = static_cast<float>(s.sample_start);
      v.step = 0.001f;
    } else {
      v.step = PeriodStep(s, v.period);
    }
    const int16_t out = static_cast<int16_t>(Read(s, v.position, v.step));
    Advance(s, v.position, v.step, true);
    return out;
  }

  int16_t Noise() {
    NoiseVoice& v = voices.noise;
    if (!v.enabled) return 0;
    const WaveSlot& s = Set().slots[Set().map[ChannelMapEntry::kNoise]];
    const float divisor =
        static_cast<float>(static_cast<double>(kNoisePeriodTable[v.period_index]) * s.freq_modifier);
    v.step = static_cast<float>(static_cast<double>(s.frames) / divisor);
    const int16_t out = Scale(Read(s, v.position, v.step), v.volume);
    Advance(s, v.position, v.step, true);
    return out;
  }

  static void Add(int16_t& accumulator, int16_t source, float gain) {
    // 0.45f lies just under 0.45, so 10000 gives 4499. The product is truncated before the
    // accumulator is added.
    int32_t t = static_cast<int32_t>(static_cast<double>(source) * static_cast<double>(gain));
    t = std::clamp(t + accumulator, -32767, 32767);
    accumulator = static_cast<int16_t>(t);
  }

  void Frame(int16_t& l, int16_t& r) {
    const int16_t p1 = Pulse(voices.pulse1), p2 = Pulse(voices.pulse2);
    const int16_t n = Noise(), t = Triangle();
    // Each Add clamps, so the order of the voices and the echo matters once a side reaches the
    // limit.
    l = r = 0;
    Add(l, p1, 0.2f);
    Add(r, p1, 0.5f);
    Add(l, p2, 0.5f);
    Add(r, p2, 0.2f);
    Add(l, n, 0.25f);
    Add(r, n, 0.25f);
    Add(l, t, 0.25f);
    Add(r, t, 0.25f);
    Add(l, echo.left[echo.echo_read_index], 0.45f);
    Add(r, echo.right[echo.echo_read_index], 0.45f);
    echo.echo_read_index = (echo.echo_read_index + 1) % kEchoLength;
    // Both sides already hold their echo here, so it feeds back, changing sides each time: 10000
    // returns as 4499, then 2024.
    echo.left[echo.echo_write_index] = r;
    echo.right[echo.echo_write_index] = l;
    echo.echo_write_index = (echo.echo_write_index + 1) % kEchoLength;
  }
};

}  // namespace reference
