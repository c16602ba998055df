// Arbitrary bytes as an NSF file: load it, run init and a few play calls,
// each under a small step limit so one input stays quick.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/machine.h"
#include "playback/player_loop.h"

#include "max_len.h"

using namespace chiptape;

namespace {

constexpr uint32_t kFuzzStepLimit = 3000;
constexpr int kPlayCalls = 3;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A bank past the most the machine sees, which the loader cuts off.
  DefaultMaxLen(argc, argv, kNsfMaxVisibleSize + kBankSize);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One machine for every input, made fresh for each; it plays the empty
  // set, since no input here loads one.
  static const auto m = std::make_unique<Machine>();
  *m = Machine{};
  // A successful load starts from a fresh image; a failed one runs nothing.
  if (!LoadNsfBytes(m->memory, std::vector<uint8_t>(data, data + size)).ok()) return 0;
  InstallDriverAddresses(m->memory);
  StartSong(m->cpu, m->Bus(), StartingSong(*m), kFuzzStepLimit);
  // A stuck init would end the player; the play calls still run here to
  // reach whatever state it left.
  for (int i = 0; i < kPlayCalls; ++i) CallPlay(m->cpu, m->Bus(), kFuzzStepLimit);
  return 0;
}
