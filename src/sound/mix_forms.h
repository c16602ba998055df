// The mix's gains as whole-number arithmetic, and the stretch of frames the
// mixer's baseline and AVX2 forms work on. Each gain's form is proved against
// SaturatingAdd by SoundMixerTest.MixWeightsAgreeWithSaturatingAddForEveryValue
// and SoundMixerTest.RunsMixEveryValueAtEveryGain, on every vector path.
//
// Each single-precision gain is a whole number over a power of two and its
// product with a 16-bit source is exact in double precision, so the truncated
// product is a truncating division: 0.5f and 0.25f are halving and
// quartering, and 0.2f lies so little above 1/5 that no source's product
// crosses a whole number. 0.45f lies a little below 9/20: a source whose 9/20
// is whole falls one short of it, which taking its sign off 9 x source before
// dividing gives, and no other source's product crosses a whole number.
#pragma once

#include <cstdint>

#include "sound/output_ring.h"
#include "sound/voice_table.h"

namespace chiptape {

namespace mix_forms {

constexpr float kNear = 0.2f;     // a kLeft voice (pulse 1) on the left, a kRight one (pulse 2) on the right
constexpr float kFar = 0.5f;      // a kLeft voice on the right, a kRight one on the left
constexpr float kCentre = 0.25f;  // a kCentre voice (noise, triangle), both sides
constexpr float kEcho = 0.45f;    // each echo line into its side

inline int32_t Near(int32_t s) { return s / 5; }
inline int32_t Far(int32_t s) { return s / 2; }
inline int32_t Centre(int32_t s) { return s / 4; }
inline int32_t Echo(int32_t s) { return (9 * s - ((s > 0) - (s < 0))) / 20; }

// Every add of the mix clamps to this, on both sides (never to -32768).
constexpr int32_t kMixLimit = 32767;

inline int32_t Clamped(int32_t t) { return t > kMixLimit ? kMixLimit : (t < -kMixLimit ? -kMixLimit : t); }

// The quotients on 16-bit lanes, taken as multiply-highs. For every 16-bit m,
// m / 5 = (m x 52429) >> 18: 52429 is 2^18 / 5 rounded up, whose excess of
// 1/5 per 2^18 never reaches a whole number below 2^18. Likewise
// b / 20 = (b x 3277) >> 16 for every b below 2^14 (3277: 2^16 / 20 rounded up).
constexpr uint16_t kFifthMultiplier = 52429;
constexpr int kFifthShift = 2;  // after the multiply-high's 16
constexpr uint16_t kTwentiethMultiplier = 3277;

// One stretch of frames to mix: each voice's values by its index (null for a
// voice silent or muted throughout, which adds nothing), where its echo
// entries are read and where the new ones go. No frame reads an entry
// written in the stretch.
struct MixStretch {
  uint32_t count;
  // The console's voices, by index; the expansion voices (kChip rows) come
  // as one addend a side, added after them, null when none is heard.
  const int16_t* voices[kConsoleVoiceCount];
  const int16_t* chips_left;
  const int16_t* chips_right;
  const int16_t* echo_left_in;
  const int16_t* echo_right_in;
  int16_t* echo_left_out;
  int16_t* echo_right_out;
};

}  // namespace mix_forms

namespace mixer_avx2 {
// Fast form of the mixer's baseline stretch, sixteen frames at a time; for
// the kAvx2 path only. Returns how many frames it mixed (a multiple of 16).
uint32_t MixStretch(const mix_forms::MixStretch& stretch, StereoFrame* out);
}  // namespace mixer_avx2

}  // namespace chiptape
