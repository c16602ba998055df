// The 6502's register record: all the state the core keeps between
// instructions (the memory it reaches belongs to its bus).
#pragma once

#include <cstdint>

namespace chiptape {

struct M6502 {
  uint8_t a;
  uint8_t p;
  uint8_t x;
  uint8_t y;
  uint8_t s;
  uint16_t pc;
};

}  // namespace chiptape
