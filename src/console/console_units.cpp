// The units' rules, as the console clocks them.
#include "console/console_units.h"

namespace chiptape {

// Register writes change a unit's settings at once, while start and reload flags hold other
// effects back until the next clock. Length counters differ: a load or a disable acts on the count
// immediately. Sweep also reaches outside itself, rewriting the period its caller passes in.
void Envelope::SetRegister(uint8_t value) {
  loop = (value & 0x20) != 0;
  constant = (value & 0x10) != 0;
  period = value & 0x0F;
}

void Envelope::ClockQuarter() {
  if (start) {
    start = false;
    decay = 15;
    divider = period;
    return;
  }
  if (divider > 0) {
    --divider;
    return;
  }
  // Period 0 steps the decay on each QF, period 3 on every fourth.
  divider = period;
  if (decay > 0)
    --decay;
  else if (loop)
    decay = 15;
}

void LengthCounter::Load(uint8_t index) {
  if (enabled) value = kLengthTable[index & 31];
}

void LengthCounter::SetEnabled(bool on) {
  enabled = on;
  if (!on) value = 0;
}

void LengthCounter::ClockHalf() {
  if (value > 0 && !halt) --value;
}

void Sweep::SetRegister(uint8_t value) {
  enabled = (value & 0x80) != 0;
  period = (value >> 4) & 7;
  negate = (value & 0x08) != 0;
  shift = value & 7;
  reload = true;
}

uint32_t Sweep::Target(uint32_t t) const {
  const uint32_t change = t >> shift;
  if (!negate) return t + change;
  // From t $100 with shift 2, negating gives $C0, or $BF in ones' complement.
  const uint32_t down = change + (ones_complement ? 1 : 0);
  return down > t ? 0 : t - down;
}

bool Sweep::Mutes(uint32_t t) const { return t < kPulseLowestPeriod || Target(t) > 0x7FF; }

void Sweep::ClockHalf(uint16_t& t) {
  // Tested before the reload below, so a fresh register write does not cancel a move already due.
  if (divider == 0 && enabled && shift != 0 && !Mutes(t)) t = static_cast<uint16_t>(Target(t));
  if (divider == 0 || reload) {
    divider = period;
    reload = false;
  } else {
    --divider;
  }
}

void LinearCounter::SetRegister(uint8_t value) {
  control = (value & 0x80) != 0;
  reload_value = value & 0x7F;
}

void LinearCounter::ClockQuarter() {
  if (reload)
    value = reload_value;
  else if (value > 0)
    --value;
  // With control set the flag stays, so each QF reloads and the count never runs down.
  if (!control) reload = false;
}

void NoiseTimer::SetRegister(uint8_t value) {
  short_mode = (value & 0x80) != 0;
  period_index = value & 0x0F;
}

uint32_t NoiseTimer::PeriodCycles(ConsoleRegion region) const {
  return ConstantsOf(region).noise_periods[period_index];
}

}  // namespace chiptape
