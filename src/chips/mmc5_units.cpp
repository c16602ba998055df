// The envelope's clock, as the console's pulses run it.
#include "chips/mmc5_units.h"

namespace chiptape {

void Mmc5Envelope::Clock(uint8_t period, bool loop) {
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
  divider = period;
  if (decay > 0)
    --decay;
  else if (loop)
    decay = 15;
}

}  // namespace chiptape
