// The DMC's rules: the reader fetches exactly when the buffer empties, so a
// caller's memory read sees the banks in force at that cycle.
#include "console/console_dmc.h"

namespace chiptape {

// Steps the channel from one output clock to the next. Run spends cycles on the timer, and when it
// reaches 0 ClockOutput plays a bit and may empty the buffer, which Fetch refills. Register writes
// change the same state between runs, so a caller must first run up to the cycle of the write.
Dmc Dmc::PowerUp(ConsoleRegion region) {
  Dmc dmc;
  dmc.region = region;
  dmc.timer = dmc.RatePeriod();
  return dmc;
}

void Dmc::WriteControl(uint8_t value) {
  irq_enabled = (value & 0x80) != 0;
  loop = (value & 0x40) != 0;
  rate_index = value & 0x0F;
  if (!irq_enabled) irq_flag = false;
}

void Dmc::WriteEnable(bool on, ByteReader read_byte) {
  irq_flag = false;
  if (!on) {
    bytes_remaining = 0;
    return;
  }
  if (bytes_remaining > 0) return;
  Restart();
  ++starts;
  last_start = {address, bytes_remaining, rate_index};
  // With a byte still buffered, the first fetch waits until ClockOutput has moved that byte to the
  // shift register.
  if (!buffer_full) Fetch(read_byte);
}

void Dmc::Restart() {
  address = static_cast<uint16_t>(0xC000 + address_register * 64);
  bytes_remaining = static_cast<uint16_t>(length_register * 16 + 1);
}

void Dmc::Fetch(ByteReader read_byte) {
  buffer = read_byte(address);
  buffer_full = true;
  ++fetches;
  address = address == 0xFFFF ? 0x8000 : static_cast<uint16_t>(address + 1);
  if (--bytes_remaining > 0) return;
  if (loop) {
    // Restarting here keeps bytes_remaining above 0, so a looping sample never raises the IRQ
    // flag.
    Restart();
    ++starts;
    last_start = {address, bytes_remaining, rate_index};
  } else if (irq_enabled)
    irq_flag = true;
}

void Dmc::ClockOutput() {
  if (!silent) {
    if (shift & 1) {
      // A step that would leave 0-127 is dropped whole, not clamped: 126 stays 126 and 1 stays 1.
      if (level <= 125) level += 2;
    } else if (level >= 2) {
      level -= 2;
    }
  }
  shift >>= 1;
  if (--bits_remaining > 0) return;
  bits_remaining = 8;
  silent = !buffer_full;
  if (buffer_full) {
    shift = buffer;
    buffer_full = false;
  }
}

void Dmc::Run(uint32_t cycles, ByteReader read_byte) {
  level_sum += uint64_t{level} * cycles;
  cycles_since_mark += cycles;
  timer = static_cast<uint16_t>(timer - cycles);
  if (timer > 0) return;
  timer = RatePeriod();
  ClockOutput();
  if (!buffer_full && bytes_remaining > 0) Fetch(read_byte);
}

void Dmc::Skip(uint64_t cycles) {
  level_sum += uint64_t{level} * cycles;
  cycles_since_mark += cycles;
  if (cycles < timer) {
    timer = static_cast<uint16_t>(timer - cycles);
    return;
  }
  const uint64_t period = RatePeriod();
  const uint64_t after_first = cycles - timer;
  const uint64_t clocks = 1 + after_first / period;
  // With timer 10, period 100 and 250 cycles, after_first is 240: 3 clocks, and 60 cycles to the
  // next. A clock on the last cycle leaves a full period, never 0.
  timer = static_cast<uint16_t>(period - after_first % period);
  // Each clock shifts the idle register and counts a bit down from 8 to 1.
  shift = clocks >= 8 ? 0 : static_cast<uint8_t>(shift >> clocks);
  // The added 7 keeps the difference from going below 0: 3 bits after 5 clocks give 5 % 8 + 1 = 6.
  bits_remaining = static_cast<uint8_t>((bits_remaining + 7 - clocks % 8) % 8 + 1);
}

void Dmc::MarkLevel() {
  level_sum = 0;
  cycles_since_mark = 0;
}

double Dmc::LevelMean() const {
  if (cycles_since_mark == 0) return level;
  return static_cast<double>(level_sum) / static_cast<double>(cycles_since_mark);
}

}  // namespace chiptape
