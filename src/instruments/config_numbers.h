// Reading the numbers of the instrument configuration from the start of a
// token: the text after the number (a brace, a unit) is ignored.
#pragma once

#include <cstdint>

namespace chiptape {

struct ConfigInteger {
  // The written number's low 32 bits in two's complement; exact however many
  // digits were written, so its low 8 bits are the number's low 8 bits.
  uint32_t low_bits;
  // Whether the written number lies in -2^31 .. 2^31-1; value holds it then.
  bool fits;
  int32_t value;
};

// An optional sign and decimal digits; a token that does not start that way
// reads as 0.
ConfigInteger ReadConfigInteger(const char* token);

// A decimal number with optional sign, fraction and exponent, rounded to
// single precision; a token that does not start with one reads as 0. Only
// decimal text counts (no "inf", "nan" or hexadecimal). Magnitudes beyond the
// float range become infinities.
float ReadConfigReal(const char* token);

// The frame a fraction of a sound of frames frames names: the product, exact in
// double precision (frames < 2^16, a 24-bit mantissa), truncated toward zero.
uint32_t FramePoint(uint32_t frames, float fraction);

}  // namespace chiptape
