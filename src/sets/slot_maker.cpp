// The whole road from a recording to a slot.
#include "sets/slot_maker.h"

#include <algorithm>
#include <cmath>

#include "instruments/instrument_set.h"
#include "sets/loop_choice.h"
#include "sets/pitch_detect.h"
#include "sound/output_ring.h"

namespace chiptape {

namespace {

std::vector<int16_t> ToSixteenBits(const std::vector<float>& sound, size_t frames) {
  double peak = 0;
  for (size_t i = 0; i < frames; ++i) peak = std::max(peak, static_cast<double>(std::fabs(sound[i])));
  const double gain = peak > 0 ? kSlotPeak * 32767.0 / peak : 0;
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = static_cast<int16_t>(std::lround(sound[i] * gain));
  return out;
}

// The most frames a slot of this cycle length keeps: the end of the last
// binade of positions in which a voice's single-precision sums, at the
// longest common period, are off the exact step by at most kStepErrorCents.
// In the binade below 2^e a sum is rounded to 2^(e-24), half of which is the
// most it can be off.
uint32_t MostFramesFor(SetVoice voice, uint32_t cycle_frames) {
  const double allowed = std::exp2(kStepErrorCents / 1200.0) - 1.0;
  // Frames per output frame at the longest common period (any frames count
  // gives the same step: freq_modifier grows with it).
  const double step = cycle_frames * ConsoleHz(voice, kCommonLongestPeriod) / kOutputRate;
  uint32_t most = kMaxWaveFrames;
  while (most > 2 * cycle_frames && std::ldexp(static_cast<double>(most), -25) > allowed * step)
    most /= 2;
  return most;
}

bool MakeNoise(std::vector<float> sound, SoundRules rules, MadeSlot& slot, std::string& error) {
  const SoundLoop loop = ChooseNoiseLoop(sound, kMaxWaveFrames);
  if (loop.end == 0) {
    error = "is too short to loop";
    return false;
  }
  CrossfadeLoop(sound, loop, true);
  slot.samples = ToSixteenBits(sound, loop.end);
  slot.loop_start = loop.start;
  slot.loop_end = loop.end;
  slot.freq_modifier = static_cast<float>(NoiseFreqModifier(loop.end, rules));
  return true;
}

}  // namespace

std::vector<uint32_t> ReportedPeriods(uint32_t tune_at) {
  std::vector<uint32_t> periods{tune_at};
  for (uint32_t p : {kCommonShortestPeriod, kCommonLongestPeriod})
    if (p != tune_at) periods.push_back(p);
  return periods;
}

bool MakeSlot(const Recording& recording, const SlotRequest& request, const Resampler& resample,
              MadeSlot& slot, std::string& error) {
  slot = MadeSlot{};
  const std::vector<float>& in = recording.sound;
  const size_t first = FirstSoundingFrame(in);
  const size_t end = SoundingEnd(in);
  if (first >= end) {
    error = "holds only silence";
    return false;
  }
  std::vector<float> sound(in.begin() + static_cast<std::ptrdiff_t>(first),
                           in.begin() + static_cast<std::ptrdiff_t>(end));
  if (request.voice == SetVoice::kNoise) {
    if (recording.rate != kOutputRate) {
      const size_t wanted = static_cast<size_t>(
          std::ceil((kMaxWaveFrames + 1.0) * recording.rate / kOutputRate));
      if (sound.size() > wanted) sound.resize(wanted);
      sound = resample(sound, recording.rate, kOutputRate);
    }
    return MakeNoise(std::move(sound), request.rules, slot, error);
  }

  double cycle = 0;
  if (request.given_hz > 0) {
    cycle = recording.rate / request.given_hz;
    slot.pitch_given = true;
  } else {
    const double expected = request.expected_hz > 0 ? recording.rate / request.expected_hz : 0;
    cycle = DetectCycleFrames(sound.data(), sound.size(), recording.rate, expected);
    if (cycle == 0) {
      error = "has no pitch that can be found (give it as FILE@HZ)";
      return false;
    }
  }
  slot.recorded_hz = recording.rate / cycle;
  // At 44100 frames a second, with a whole number of frames per cycle, so that
  // a loop of whole cycles is a whole number of frames.
  const uint32_t whole = static_cast<uint32_t>(
      std::max(2L, std::lround(cycle * kOutputRate / recording.rate)));
  const uint32_t most = MostFramesFor(request.voice, whole);
  const size_t wanted = static_cast<size_t>(std::ceil((most + 1.0) * cycle / whole)) + 1;
  if (sound.size() > wanted) sound.resize(wanted);
  sound = resample(sound, cycle, whole);
  const SoundLoop loop = ChooseToneLoop(sound, whole, most);
  if (loop.end == 0) {
    error = "is shorter than three cycles of its tone";
    return false;
  }
  CrossfadeLoop(sound, loop, false);
  slot.samples = ToSixteenBits(sound, loop.end);
  slot.loop_start = loop.start;
  slot.loop_end = loop.end;
  slot.cycle_frames = whole;
  slot.freq_modifier = static_cast<float>(
      PitchedFreqModifier(request.voice, loop.end, whole, request.tune_at, request.rules));
  const SlotShape shape{loop.end, 0, loop.start, loop.end, slot.freq_modifier,
                        static_cast<double>(whole)};
  for (uint32_t period : ReportedPeriods(request.tune_at)) {
    const double console = ConsoleHz(request.voice, period);
    slot.tuning.push_back({period, console, Cents(VoiceHz(request.voice, shape, period, request.rules), console),
                           Cents(VoiceHz(request.voice, shape, period, OtherRules(request.rules)), console)});
  }
  return true;
}

}  // namespace chiptape
