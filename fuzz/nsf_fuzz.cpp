// Arbitrary bytes as an NSF file: load it, run init and a few play calls,
// each under a small step limit so one input stays quick.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/playback_reset.h"
#include "playback/player_loop.h"

#include "max_len.h"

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
  // The bank stays: no input here loads one, and clearing it costs most of
  // the fuzzer's speed.
  ResetPlayback(WaveBankReset::kKeep);
  // A successful load starts from a fresh image; a failed one runs nothing.
  if (LoadNsfBytes(std::vector<uint8_t>(data, data + size)) != NsfLoadStatus::kOk) return 0;
  InstallDriverAddresses();
  StartSongWithin(StartingSong(), kFuzzStepLimit);
  // A stuck init would end the player; the play calls still run here to
  // reach whatever state it left.
  for (int i = 0; i < kPlayCalls; ++i) CallPlayWithin(kFuzzStepLimit);
  return 0;
}
