// Stand-ins until the renderer lands: a ring of silence and a flag that the
// callback sets, so the main loop runs.
#include <atomic>
#include <cstring>

#include "instruments/instrument_config.h"
#include "instruments/wave_bank.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"
#include "sound/sound_registers.h"
#include "sound/sound_start.h"

// Writes silent frames at the ring's write index, while the audio callback takes frames at the
// read index, turns them into output bytes and raises a flag. The flag stays up until
// ClearBlockConsumed, a start or a reset lowers it.
uint8_t SmoothResampling;
OutputRingData OutputRing;
static std::atomic<uint8_t> block_consumed{0};

void SetSmoothResampling(uint8_t on) { SmoothResampling = on; }

void RenderFrames(uint32_t count) {
  while (count--) {
    OutputRing.frames[OutputRing.write_index] = StereoFrame{0, 0};
    OutputRing.write_index = (OutputRing.write_index + 1) % kRingFrames;
  }
}

void AudioCallback(void*, uint8_t* stream, int len) {
  // A tail shorter than one four-byte frame is left unwritten: with len 10, two frames fill bytes
  // 0 to 7.
  for (int offset = 0; offset + 4 <= len; offset += 4) {
    StereoFrame f = OutputRing.frames[OutputRing.read_index];
    // The output is unsigned, low byte first, so a silent 0 becomes 32768 and goes out as 0x00,
    // 0x80.
    uint16_t l = static_cast<uint16_t>(f.left + 32768), r = static_cast<uint16_t>(f.right + 32768);
    stream[offset] = l & 0xFF;
    stream[offset + 1] = l >> 8;
    stream[offset + 2] = r & 0xFF;
    stream[offset + 3] = r >> 8;
    OutputRing.read_index = (OutputRing.read_index + 1) % kRingFrames;
  }
  block_consumed.exchange(1, std::memory_order_acq_rel);
}

// Acquire pairs with the callback's exchange: a caller that sees 1 also sees the read index it
// left.
uint8_t IsBlockConsumed() { return block_consumed.load(std::memory_order_acquire); }
void ClearBlockConsumed() { block_consumed.store(0, std::memory_order_release); }
void ResetOutputRing() {
  std::memset(&OutputRing, 0, sizeof OutputRing);
  ClearBlockConsumed();
}

void SoundStart(const char* path, std::vector<std::string>* diagnostics) {
  ClearBlockConsumed();
  // Only the indices go back; unlike ResetOutputRing, this keeps the stored frames.
  OutputRing.read_index = OutputRing.write_index = 0;
  SmoothResampling = 0;
  LoadInstrumentConfig(path, diagnostics);
}

void ResetSound() {
  ResetOutputRing();
  ResetSoundRegisters();
  ResetWaveBank();
  SmoothResampling = 0;
}
