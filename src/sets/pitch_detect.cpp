// YIN over one window, then the cycle length refined over many cycles.
#include "sets/pitch_detect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chiptape {

namespace {

// YIN's threshold on the normalized difference, and the most a tone's best
// dip may reach when none goes below it.
constexpr double kYinThreshold = 0.15;
constexpr double kYinWeakest = 0.4;
constexpr double kSemitone = 1.0594630943592953;
// The fewest frames YIN compares at each lag, and the most compared at each
// refining step.
constexpr size_t kLeastWindow = 2048;
constexpr size_t kMostRefinedFrames = 16384;

double Difference(const float* x, size_t window, size_t lag) {
  double sum = 0;
  for (size_t j = 0; j < window; ++j) {
    const double d = static_cast<double>(x[j]) - x[j + lag];
    sum += d * d;
  }
  return sum;
}

// The offset of a parabola's vertex through (-1, a), (0, b), (1, c), within ±0.5.
double Vertex(double a, double b, double c) {
  const double bend = a - 2 * b + c;
  if (!(bend > 0)) return 0;
  return std::clamp(0.5 * (a - c) / bend, -0.5, 0.5);
}

// Where the sound is loudest, by blocks of 1024 frames.
size_t LoudestBlock(const float* x, size_t frames) {
  constexpr size_t kBlock = 1024;
  size_t best = 0;
  double best_energy = -1;
  for (size_t start = 0; start + kBlock <= frames; start += kBlock / 2) {
    double e = 0;
    for (size_t j = start; j < start + kBlock; ++j) e += static_cast<double>(x[j]) * x[j];
    if (e > best_energy) best_energy = e, best = start;
  }
  return best;
}

}  // namespace

double DetectCycleFrames(const float* sound, size_t frames, double rate, double expected) {
  size_t shortest = static_cast<size_t>(std::floor(rate / kHighestPitchHz));
  size_t longest = static_cast<size_t>(std::ceil(rate / kLowestPitchHz));
  if (expected > 0) {
    shortest = static_cast<size_t>(std::floor(expected / kSemitone));
    longest = static_cast<size_t>(std::ceil(expected * kSemitone)) + 1;
  }
  shortest = std::max<size_t>(shortest, 2);
  // The window and the lags after it must fit from the loudest part on; a
  // short sound is measured from its start.
  size_t window = std::max(longest, kLeastWindow);
  size_t from = LoudestBlock(sound, frames);
  const size_t needed = window + longest + 2;
  if (frames - from < needed) from = frames > needed ? frames - needed : 0;
  const size_t available = frames - from;
  if (available < needed) {
    longest = std::min(longest, available > 2 ? (available - 2) / 2 : 0);
    window = longest;
  }
  if (longest <= shortest + 1) return 0;
  const float* x = sound + from;

  // d'(lag) = d(lag) lag / sum of d(1..lag), and d'(0) = 1.
  std::vector<double> normalized(longest + 2, 1.0);
  double running = 0;
  for (size_t lag = 1; lag <= longest + 1; ++lag) {
    const double d = Difference(x, window, lag);
    running += d;
    normalized[lag] = running > 0 ? d * lag / running : 1.0;
  }
  size_t pick = 0;
  if (expected > 0) {
    pick = shortest;
    for (size_t lag = shortest; lag <= longest; ++lag)
      if (normalized[lag] < normalized[pick]) pick = lag;
  } else {
    for (size_t lag = shortest; lag <= longest; ++lag) {
      if (normalized[lag] < kYinThreshold) {
        while (lag + 1 <= longest && normalized[lag + 1] < normalized[lag]) ++lag;
        pick = lag;
        break;
      }
    }
    if (pick == 0) {
      pick = shortest;
      for (size_t lag = shortest; lag <= longest; ++lag)
        if (normalized[lag] < normalized[pick]) pick = lag;
    }
  }
  if (normalized[pick] > kYinWeakest || pick <= 1) return 0;
  double cycle = pick + Vertex(normalized[pick - 1], normalized[pick], normalized[pick + 1]);

  // Many cycles later a small error in the length has grown to frames: find
  // where the sound repeats best near k cycles on, for ever larger k. Within
  // a third of a cycle of the guess lies only the k-th repeat, and the guess
  // is that close as long as the error is under a third of a cycle over k.
  const size_t span = std::min(available / 2, kMostRefinedFrames);
  for (size_t k = 2; k * cycle + cycle < available - span; k *= 2) {
    const double guess = k * cycle;
    const size_t lo = static_cast<size_t>(std::floor(guess - cycle / 3));
    const size_t hi = static_cast<size_t>(std::ceil(guess + cycle / 3));
    std::vector<double> diff(hi - lo + 1);
    for (size_t lag = lo; lag <= hi; ++lag) diff[lag - lo] = Difference(x, span, lag);
    size_t best = 1;
    for (size_t i = 1; i + 1 < diff.size(); ++i)
      if (diff[i] < diff[best]) best = i;
    cycle = (lo + best + Vertex(diff[best - 1], diff[best], diff[best + 1])) / k;
  }
  return cycle;
}

}  // namespace chiptape
