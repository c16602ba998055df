// Measuring rendered sound in the tests: a renderer's 16-bit stereo WAV
// output read back as mono, where a sound starts, and its pitch by
// autocorrelation (independent of the set maker's own pitch code).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace pitch_measure {

constexpr double kRate = 44100.0;

// The frames of a canonical 44-byte-header 16-bit stereo WAV file, as mono
// in -1..1.
inline std::vector<float> ReadMono(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> mono;
  for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
    const int16_t l = static_cast<int16_t>((bytes[i] & 0xFF) | (bytes[i + 1] << 8));
    const int16_t r = static_cast<int16_t>((bytes[i + 2] & 0xFF) | (bytes[i + 3] << 8));
    mono.push_back((l + r) / 65536.0f);
  }
  return mono;
}

// The first frame whose magnitude reaches threshold, if any.
inline std::optional<size_t> Onset(const std::vector<float>& x, float threshold = 0.004f) {
  for (size_t i = 0; i < x.size(); ++i)
    if (std::abs(x[i]) >= threshold) return i;
  return std::nullopt;
}

inline double Correlation(const std::vector<float>& x, size_t from, size_t count, size_t lag) {
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = from; i < from + count; ++i) {
    xy += x[i] * x[i + lag];
    xx += x[i] * x[i];
    yy += x[i + lag] * x[i + lag];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// The pitch in Hz of the count frames of x from `from` on (x must reach
// count + 4800 frames past it): the shortest lag whose correlation over the
// first `window` frames (at most half of count) comes within 10 % of the
// best, then refined at multiples of it that fit.
inline double MeasureHz(const std::vector<float>& x, size_t from, size_t count, size_t window = 4096) {
  window = std::min(window, count / 2);
  const size_t shortest = 8, longest = 2400;
  std::vector<double> r(longest + 2, 0);
  double best = 0;
  for (size_t lag = shortest; lag <= longest + 1; ++lag) best = std::max(best, r[lag] = Correlation(x, from, window, lag));
  size_t lag = shortest + 1;
  while (lag < longest && !(r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])) ++lag;
  double period = lag;
  const size_t span = count / 2;
  for (size_t k = 2; k * period + period < count - span; k *= 2) {
    const size_t lo = static_cast<size_t>(k * period - period / 3);
    const size_t hi = static_cast<size_t>(k * period + period / 3) + 1;
    std::vector<double> c;
    for (size_t l = lo; l <= hi; ++l) c.push_back(Correlation(x, from, span, l));
    size_t m = 1;
    for (size_t i = 1; i + 1 < c.size(); ++i)
      if (c[i] > c[m]) m = i;
    const double bend = c[m - 1] - 2 * c[m] + c[m + 1];
    const double offset = bend < 0 ? 0.5 * (c[m - 1] - c[m + 1]) / bend : 0;
    period = (lo + m + offset) / k;
  }
  return kRate / period;
}

inline double Cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

}  // namespace pitch_measure
