// Every subsystem's own reset, in one list.
#include "playback/playback_reset.h"

#include "nsf/memory_bus.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/player_loop.h"

void ResetPlayback(WaveBankReset bank) {
  ResetNsfImage();
  ResetMemoryBus();
  ResetTuneDriver();
  ResetSound(bank);
  ResetPlayer();
}
