// The output volume on the device's bytes.
#include "sound/output_volume.h"

namespace chiptape {

// Assembles each sample from single bytes, so the buffer needs no alignment and host byte order is
// irrelevant.
void ScaleDeviceSamples(uint8_t* bytes, uint32_t samples, uint32_t gain) {
  for (uint32_t i = 0; i < samples; ++i) {
    uint8_t* at = bytes + 2 * i;
    const uint16_t stored = static_cast<uint16_t>(at[0] | (at[1] << 8));
    // Unflipped, silence 0x8000 is 0, so gain 0 turns every sample into 0x8000, not 0.
    const uint16_t scaled = static_cast<uint16_t>(ScaledSample(static_cast<int16_t>(stored ^ 0x8000), gain)) ^ 0x8000;
    at[0] = static_cast<uint8_t>(scaled);
    at[1] = static_cast<uint8_t>(scaled >> 8);
  }
}

}  // namespace chiptape
