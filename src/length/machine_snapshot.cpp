// Plain copies of the machine's static instances.
#include "length/machine_snapshot.h"

#include <cstring>

#include "nsf/nsf_image.h"

void MachineSnapshot::Take() {
  work_ram_.assign(WorkRam, WorkRam + sizeof WorkRam);
  extra_ram_.assign(ExtraRam, ExtraRam + sizeof ExtraRam);
  // The end pointer advances by entries, so the byte size is divided down to an entry count.
  bank_map_.assign(BankMap, BankMap + sizeof BankMap / sizeof BankMap[0]);
  bank_bytes_.assign(BankBytes, BankBytes + sizeof BankBytes);
  cpu_ = Cpu;
  registers_ = SoundRegisters;
  stub_ = DriverStub;
}

// Needs an earlier Take(): each memcpy reads a whole array's size from vectors that are empty
// until then. The copy is kept, so one snapshot can be restored repeatedly.
void MachineSnapshot::Restore() const {
  std::memcpy(WorkRam, work_ram_.data(), sizeof WorkRam);
  std::memcpy(ExtraRam, extra_ram_.data(), sizeof ExtraRam);
  std::memcpy(BankMap, bank_map_.data(), sizeof BankMap);
  std::memcpy(BankBytes, bank_bytes_.data(), sizeof BankBytes);
  Cpu = cpu_;
  SoundRegisters = registers_;
  DriverStub = stub_;
}
