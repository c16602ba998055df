// A copy of everything a play call can change, to run the machine ahead and
// come back: RAM, the CPU's registers, the bank map and the sound registers.
#pragma once

#include <cstdint>
#include <vector>

#include "nsf/memory_bus.h"
#include "nsf/tune_driver.h"
#include "sound/sound_registers.h"

class MachineSnapshot {
 public:
  // Copies the machine as it is now.
  void Take();
  // Puts the machine back as it was when taken.
  void Restore() const;

 private:
  std::vector<uint8_t> work_ram_, extra_ram_;
  std::vector<uint32_t> bank_map_;
  std::vector<uint8_t> bank_bytes_;
  M6502 cpu_{};
  SoundRegisterFile registers_{};
  DriverStubBytes stub_{};
};
