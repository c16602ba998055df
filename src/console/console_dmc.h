// The delta modulation channel: its registers ($4010-$4013, $4015 bit 4), the
// memory reader, the one-byte sample buffer and the 8-bit output unit that
// moves the 7-bit output level, all in CPU cycles.
#pragma once

#include <cstdint>

#include "console/byte_reader.h"
#include "console/console_region.h"

namespace chiptape {

// Where a sample started, as $4012, $4013 and $4010 said at its start.
struct DmcSampleStart {
  uint16_t address = 0xC000;
  uint16_t length = 1;  // bytes
  uint8_t rate_index = 0;
  bool operator==(const DmcSampleStart&) const = default;
};

struct Dmc {
  ConsoleRegion region = ConsoleRegion::kNtsc;
  // $4010-$4013.
  bool irq_enabled = false;
  bool loop = false;
  uint8_t rate_index = 0;
  uint8_t address_register = 0;
  uint8_t length_register = 0;
  bool irq_flag = false;
  // The output unit.
  uint8_t level = 0;   // 0-127
  uint16_t timer = kNtscConstants.dmc_rates[0];  // CPU cycles to the next output clock
  uint8_t shift = 0;
  uint8_t bits_remaining = 8;
  bool silent = true;
  // The sample buffer and the memory reader.
  uint8_t buffer = 0;
  bool buffer_full = false;
  uint16_t address = 0xC000;
  uint16_t bytes_remaining = 0;
  // What a caller keeps track of: bytes fetched (each costs the CPU a DMA
  // stall the unit does not model), sample starts ($4015's and a loop's
  // restarts) and the last one.
  uint64_t fetches = 0;
  uint32_t starts = 0;
  DmcSampleStart last_start;
  // The integral of the level over the CPU cycles since the caller's mark.
  uint64_t level_sum = 0;
  uint64_t cycles_since_mark = 0;

  // The power-up state for region (a default Dmc is NTSC's): the timer at rate
  // 0's period, the output unit silent, nothing to fetch.
  static Dmc PowerUp(ConsoleRegion region);

  // $4010: IRQ enable (clearing it clears the flag), loop, rate (used from
  // the timer's next reload on).
  void WriteControl(uint8_t value);
  // $4011: the level becomes bits 6-0 at once.
  void WriteLevel(uint8_t value) { level = value & 0x7F; }
  // $4012, $4013: start address $C000 + 64 A, length 16 L + 1, for the next start.
  void WriteAddress(uint8_t value) { address_register = value; }
  void WriteLength(uint8_t value) { length_register = value; }
  // $4015 bit 4 (every $4015 write clears the IRQ flag first). Off: no more
  // fetches, what is in the buffer and shift register still plays. On: a
  // finished sample (no bytes remaining) restarts, fetching its first byte
  // now if the buffer is empty; a sample still being fetched is left alone.
  void WriteEnable(bool on, ByteReader read_byte);

  // CPU cycles from now to the next output clock (at least 1).
  uint32_t UntilClock() const { return timer; }
  // Moves time on by cycles (at most UntilClock()), adding the level held over
  // them to the integral; at the clock, plays one bit and fetches a byte
  // through read_byte if the buffer was emptied.
  void Run(uint32_t cycles, ByteReader read_byte);
  // Moves time on by any number of cycles while nothing is Playing(): the
  // same as Run in steps of UntilClock() (only the timer and the bit count
  // move; nothing is fetched or heard), in a few operations. DmcIdle.SkipIsRun
  // proves it.
  void Skip(uint64_t cycles);

  // Bytes remain to be fetched ($4015 bit 4).
  bool Fetching() const { return bytes_remaining > 0; }
  // A sample is being heard or is about to be: bits are playing, a byte waits
  // in the buffer or bytes remain to be fetched.
  bool Playing() const { return !silent || buffer_full || bytes_remaining > 0; }
  // Starts a new stretch for LevelMean.
  void MarkLevel();
  // The level's mean over the cycles since the mark; the level itself when no
  // cycle has passed.
  double LevelMean() const;

  bool operator==(const Dmc&) const = default;

 private:
  void Restart();
  void Fetch(ByteReader read_byte);
  void ClockOutput();
  uint16_t RatePeriod() const { return ConstantsOf(region).dmc_rates[rate_index]; }
};

}  // namespace chiptape
