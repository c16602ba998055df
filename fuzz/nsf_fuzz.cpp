// Arbitrary bytes as an NSF file: load it, run init and a few play calls,
// each under a small step limit so one input stays quick.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "sound/sound_registers.h"

namespace {

constexpr uint32_t kFuzzStepLimit = 3000;
constexpr int kPlayCalls = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetMemoryBus();
  ResetSoundRegisters();
  ResetTuneDriver();
  // A successful load starts from a fresh image; a failed one runs nothing.
  if (LoadNsfBytes(std::vector<uint8_t>(data, data + size)) != NsfLoadStatus::kOk) return 0;
  InstallDriverAddresses();
  uint8_t first = NsfImage.header[kNsfStartingSong];
  StartSongWithin(first == 0 ? 0 : static_cast<uint8_t>(first - 1), kFuzzStepLimit);
  // A stuck init would end the player; the play calls still run here to
  // reach whatever state it left.
  for (int i = 0; i < kPlayCalls; ++i) CallPlayWithin(kFuzzStepLimit);
  return 0;
}
