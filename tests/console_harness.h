// Shared set-up for the console sound tests: a unit started as an NSF is
// loaded, a 64 KiB memory whose reads are logged with their cycle, and ways
// to move to an output frame or to the next quarter or half frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/console_sound.h"

namespace console_test {

using chiptape::ConsoleRegion;
using chiptape::ConsoleSound;

inline constexpr ConsoleRegion kNtsc = ConsoleRegion::kNtsc;
inline constexpr ConsoleRegion kPal = ConsoleRegion::kPal;

struct Read {
  uint64_t cycle;
  uint16_t address;
  bool operator==(const Read&) const = default;
};

class ConsoleHarness : public ::testing::Test {
 protected:
  void Start(ConsoleRegion region) {
    sound = chiptape::StartConsoleSound(region);
    reads.clear();
  }
  void Write(uint16_t address, uint8_t value) { ASSERT_TRUE(sound.Write(address, value, memory)); }
  void Advance(uint64_t cycles) { sound.Advance(cycles, memory); }
  // To the time output frame `frame` (counted from time 0) is rendered at.
  void ToFrame(uint64_t frame) {
    const uint64_t cycle = chiptape::FrameStartCycle(sound.Region(), frame);
    ASSERT_GE(cycle, sound.now);
    Advance(cycle - sound.now);
  }
  // To the next sequencer event that clocks a half frame (or a quarter frame).
  void ToNextClock(bool half) {
    for (;;) {
      chiptape::FrameSequencer probe = sound.sequencer;
      const uint32_t cycles = probe.UntilNextEvent();
      const chiptape::FrameClocks clocks = probe.Run(cycles);
      Advance(cycles);
      if (half ? clocks.half : clocks.quarter) return;
    }
  }
  void ToNextQuarter() { ToNextClock(false); }
  void ToNextHalf() { ToNextClock(true); }

  ConsoleSound sound = chiptape::StartConsoleSound(kNtsc);
  std::array<uint8_t, 0x10000> bytes{};
  std::vector<Read> reads;
  // The CPU's memory as the DMC sees it; each read is logged at the unit's time.
  std::function<uint8_t(uint16_t)> memory = [this](uint16_t address) {
    reads.push_back({sound.now, address});
    return bytes[address];
  };
};

}  // namespace console_test
