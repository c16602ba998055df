// Number reading for the configuration loader.
#include "instruments/config_numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace chiptape {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Two totals run over the same digits: wrapped keeps the low 32 bits by letting unsigned
// arithmetic overflow, while magnitude holds the true size until it passes 2^31. "-4294967295"
// wraps to 0xFFFFFFFF and negates to low_bits 1, with fits false and value 0.
ConfigInteger ReadConfigInteger(const char* token) {
  size_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  ConfigInteger result{0, true, 0};
  if (!IsDigit(token[i])) return result;
  uint32_t wrapped = 0;
  int64_t magnitude = 0;
  bool too_big = false;
  for (; IsDigit(token[i]); ++i) {
    const uint32_t digit = static_cast<uint32_t>(token[i] - '0');
    wrapped = wrapped * 10u + digit;
    if (!too_big) {
      magnitude = magnitude * 10 + digit;
      // The limit is 2^31, not 2^31 - 1, so that -2147483648 gets through; the range test below
      // refuses the same digits without the minus. Stopping here also keeps magnitude far from
      // overflowing 64 bits.
      too_big = magnitude > (int64_t{1} << 31);
    }
  }
  result.low_bits = negative ? 0u - wrapped : wrapped;
  const int64_t value = negative ? -magnitude : magnitude;
  result.fits = !too_big && value >= std::numeric_limits<int32_t>::min() &&
                value <= std::numeric_limits<int32_t>::max();
  result.value = result.fits ? static_cast<int32_t>(value) : 0;
  return result;
}

float ReadConfigReal(const char* token) {
  // Find the decimal prefix first, so that strtod sees nothing it would
  // read beyond it (hexadecimal, infinities, NaN).
  size_t i = 0;
  if (token[i] == '+' || token[i] == '-') ++i;
  size_t digits = 0;
  while (IsDigit(token[i])) ++i, ++digits;
  if (token[i] == '.') {
    ++i;
    while (IsDigit(token[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0f;
  if (token[i] == 'e' || token[i] == 'E') {
    // The exponent joins the prefix only when a digit follows it, so "2e" and "2e+x" both read as
    // 2.
    size_t j = i + 1;
    if (token[j] == '+' || token[j] == '-') ++j;
    if (IsDigit(token[j])) {
      while (IsDigit(token[j])) ++j;
      i = j;
    }
  }
  char prefix[256];
  // The pass ends a load at a 256-character token, so the tokens it hands on fit here whole; a
  // longer prefix would lose its tail, exponent included.
  const size_t length = i < sizeof prefix - 1 ? i : sizeof prefix - 1;
  std::memcpy(prefix, token, length);
  prefix[length] = '\0';
  const double value = std::strtod(prefix, nullptr);
  // Converting a double beyond the float range is undefined; say what it is.
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

uint32_t FramePoint(uint32_t frames, float fraction) {
  // A fraction below 0 or not a number must not get here, since converting such a product to
  // unsigned is undefined. With 3 frames, 0.5 gives 1.5 and so frame 1.
  return static_cast<uint32_t>(static_cast<double>(frames) * fraction);
}

}  // namespace chiptape
