// Fuzzes the WAV reader: any bytes either fill the slot consistently or are
// refused leaving the slot exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "instruments/instrument_set.h"
#include "instruments/wav_reader.h"

using namespace chiptape;

#include "max_len.h"

namespace {

// Two channels of 32-bit samples one frame past the slot's limit, and room
// for the chunks before them.
constexpr size_t kMaxLen = 2 * 4 * (kMaxWaveFrames + 1) + 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DefaultMaxLen(argc, argv, kMaxLen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One set for the whole run: each input reads over what the last left.
  static const auto set = std::make_unique<InstrumentSet>();
  const WaveSlot& slot = set->slots[5];
  const uint32_t before[4] = {slot.frames, slot.sample_start, slot.loop_start, slot.loop_end};
  const uint16_t first_before = slot.samples[0];
  const WaveRead read = ReadWaveBytes(data, size, *set, 5);
  const WaveStatus status = read.status;
  const uint32_t frame_count = read.frames;
  if (status == WaveStatus::kRead) {
    if (frame_count > kMaxWaveFrames || slot.frames != frame_count || slot.sample_start != 0 ||
        slot.loop_start != 0 || slot.loop_end != frame_count) {
      std::abort();
    }
  } else if (frame_count != 0 || slot.frames != before[0] || slot.sample_start != before[1] ||
             slot.loop_start != before[2] || slot.loop_end != before[3] ||
             slot.samples[0] != first_before) {
    std::abort();
  }
  return 0;
}
