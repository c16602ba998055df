// A wave slot made from one recording for one voice: trimmed, brought to
// 44100 frames a second with a whole number of frames per cycle, looped,
// scaled to 16 bits and tuned.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sets/tuning.h"

namespace chiptape {

// A mono recording, samples within -1..1.
struct Recording {
  std::vector<float> sound;
  double rate = 0;
};

// Resamples sound from one rate to another (only their ratio matters).
using Resampler =
    std::function<std::vector<float>(const std::vector<float>& sound, double from, double to)>;

struct SlotRequest {
  SetVoice voice = SetVoice::kPulse;
  double given_hz = 0;     // the recording's pitch, or 0 to find it
  double expected_hz = 0;  // a pitch near which to look for it, or 0
  uint32_t tune_at = kDefaultTuningPeriod;
  SoundRules rules = SoundRules::kSpec;  // the rules the slot is tuned for
};

// The error a pulse or triangle voice plays the slot with at one period,
// under the rules it was made for and under the other rules.
struct PeriodTuning {
  uint32_t period;
  double console_hz;
  double cents;
  double other_rules_cents;
};

struct MadeSlot {
  std::vector<int16_t> samples;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;  // = samples.size()
  float freq_modifier = 0;
  double recorded_hz = 0;   // the recording's pitch (0 for a noise)
  bool pitch_given = false;
  uint32_t cycle_frames = 0;  // frames per cycle after resampling (0 for a noise)
  std::vector<PeriodTuning> tuning;  // at tune_at and the common range's ends
};

// The peak of a made slot, as a fraction of 16-bit full scale.
constexpr double kSlotPeak = 0.7;
// How much a voice's single-precision steps may put a slot out of tune at the
// longest common period; the kept sound ends early enough to stay within it.
constexpr double kStepErrorCents = 3.0;

// Makes the slot, or returns false with the reason in error (a sentence
// fragment such as "holds only silence").
bool MakeSlot(const Recording& recording, const SlotRequest& request, const Resampler& resample,
              MadeSlot& slot, std::string& error);

// The periods whose tuning MakeSlot reports: tune_at, then the common
// range's shortest and longest period (those equal to tune_at left out).
std::vector<uint32_t> ReportedPeriods(uint32_t tune_at);

}  // namespace chiptape
