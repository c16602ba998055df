// Leading silence, the choice of a loop and its crossfade.
#include "sets/loop_choice.h"

#include <algorithm>
#include <cmath>

namespace chiptape {

namespace {

// A cycle is steady when it differs from the next by at most this fraction
// of their level.
constexpr double kSteadyChange = 0.1;
constexpr uint32_t kLeastLoopCycles = 8;
// The loop's crossfade: a quarter of it, at most this many cycles.
constexpr uint32_t kMostCrossfadeCycles = 4;
// Noise: blocks for its level, and its crossfade.
constexpr uint32_t kNoiseBlock = 256;
constexpr uint32_t kNoiseCrossfade = 512;

double Peak(const std::vector<float>& sound) {
  double peak = 0;
  for (float v : sound) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  return peak;
}

double Rms(const float* x, uint32_t n) {
  double sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / n);
}

double RmsDifference(const float* a, const float* b, uint32_t n) {
  double sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  return std::sqrt(sum / n);
}

}  // namespace

size_t FirstSoundingFrame(const std::vector<float>& sound) {
  const double level = kSilenceLevel * Peak(sound);
  for (size_t i = 0; i < sound.size(); ++i)
    if (level > 0 && std::fabs(sound[i]) >= level) return i;
  return sound.size();
}

size_t SoundingEnd(const std::vector<float>& sound) {
  const double level = kSilenceLevel * Peak(sound);
  for (size_t i = sound.size(); i > 0; --i)
    if (level > 0 && std::fabs(sound[i - 1]) >= level) return i;
  return 0;
}

SoundLoop ChooseToneLoop(const std::vector<float>& sound, uint32_t cycle_frames,
                         uint32_t most_frames) {
  const uint32_t T = cycle_frames;
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(sound.size(), most_frames) / T);
  if (T == 0 || count < 3) return {0, 0, 0};
  const float* x = sound.data();
  auto cycle = [&](uint32_t c) { return x + static_cast<size_t>(c) * T; };
  std::vector<double> level(count);
  double loudest = 0;
  for (uint32_t c = 0; c < count; ++c) loudest = std::max(loudest, level[c] = Rms(cycle(c), T));
  if (!(loudest > 0)) return {0, 0, 0};

  // The attack: up to the first cycle near the loudest, and on while the
  // cycles still change from one to the next.
  uint32_t steady = 0;
  while (level[steady] < 0.9 * loudest) ++steady;
  while (steady + 1 < count &&
         RmsDifference(cycle(steady), cycle(steady + 1), T) >
             kSteadyChange * std::max(level[steady], level[steady + 1]))
    ++steady;
  // The first loop cycle needs one before it to compare with; a sound steady
  // to its end starts its loop as late as still leaves two cycles.
  uint32_t first = std::max<uint32_t>(1, steady);
  first = std::min(first, count - 2);

  // The join reads cycle end-1 and then cycle start; it is as good as cycle
  // end-1 is like cycle start-1.
  SoundLoop best{0, 0, 0};
  double best_mismatch = 0;
  bool best_good = false;
  // A loop of very few cycles sounds like a buzz: every loop is at least this
  // long, where the sound allows.
  const uint32_t least = std::clamp<uint32_t>((count - first) / 2, 1, kLeastLoopCycles);
  for (uint32_t start = first; start + 1 < count; ++start) {
    for (uint32_t end = start + 1; end <= count; ++end) {
      const double scale = std::max(level[start - 1], level[end - 1]);
      const double mismatch =
          scale > 0 ? RmsDifference(cycle(end - 1), cycle(start - 1), T) / scale : 1.0;
      const bool good = mismatch <= kGoodJoin;
      const uint32_t length = end - start;
      if (length < least) continue;
      const uint32_t best_length = (best.end - best.start) / T;
      bool better;
      if (best.end == 0) better = true;
      else if (good != best_good) better = good;
      else if (good) better = length > best_length || (length == best_length && mismatch < best_mismatch);
      else better = mismatch < best_mismatch;
      if (better) {
        best = {start * T, end * T, 0};
        best_mismatch = mismatch;
        best_good = good;
      }
    }
  }
  const uint32_t loop_cycles = (best.end - best.start) / T;
  const uint32_t fade_cycles =
      std::min({best.start / T, std::max<uint32_t>(1, loop_cycles / 4), kMostCrossfadeCycles});
  best.crossfade_frames = std::min(fade_cycles * T, best.end - best.start);
  return best;
}

SoundLoop ChooseNoiseLoop(const std::vector<float>& sound, uint32_t most_frames) {
  const uint32_t usable = static_cast<uint32_t>(std::min<size_t>(sound.size(), most_frames));
  const uint32_t blocks = usable / kNoiseBlock;
  if (blocks < 4) return {0, 0, 0};
  std::vector<double> level(blocks);
  uint32_t loudest = 0;
  for (uint32_t b = 0; b < blocks; ++b) {
    level[b] = Rms(sound.data() + static_cast<size_t>(b) * kNoiseBlock, kNoiseBlock);
    if (level[b] > level[loudest]) loudest = b;
  }
  uint32_t last = loudest;
  for (uint32_t b = loudest; b < blocks; ++b)
    if (level[b] >= level[loudest] / 8) last = b;
  // The loop ends with that block; it needs a crossfade's room before it.
  const uint32_t end = (last + 1) * kNoiseBlock;
  const uint32_t room = end - kNoiseCrossfade;
  const uint32_t length = std::max(kNoiseBlock, std::min(kNoiseLoopFrames, room / 2));
  const uint32_t start = end - length;
  const uint32_t fade = std::min({kNoiseCrossfade, start, length});
  return {start, end, fade};
}

void CrossfadeLoop(std::vector<float>& sound, const SoundLoop& loop, bool noise) {
  const uint32_t n = loop.crossfade_frames;
  for (uint32_t j = 0; j < n; ++j) {
    const double w = static_cast<double>(j + 1) / n;  // 1 at the last frame
    const double keep = noise ? std::sqrt(1 - w) : 1 - w;
    const double take = noise ? std::sqrt(w) : w;
    float& here = sound[loop.end - n + j];
    here = static_cast<float>(keep * here + take * sound[loop.start - n + j]);
  }
}

}  // namespace chiptape
