// The NMOS 6502 core: register record, reset and execution loop.
#pragma once

#include <cstdint>

struct M6502 {
  uint8_t a;
  uint8_t p;
  uint8_t x;
  uint8_t y;
  uint8_t s;
  uint16_t pc;
};
