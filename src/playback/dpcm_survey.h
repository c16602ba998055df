// The DPCM samples a song plays under the console rules, found by a run of
// its own (without the voices), so that the length search and the renders
// are left as they are.
#pragma once

#include <cstdint>

#include "playback/song_start.h"
#include "sound/dpcm_recordings.h"

namespace chiptape {

struct DpcmSurvey {
  DpcmSampleLog samples;
  bool banked = false;  // the tune's header names banks
};

// Starts the song start names on a machine of its own under the console rules
// (its listener and observer left out) and runs it for frames output frames,
// logging every sample start with its bank.
DpcmSurvey SurveyDpcmSamples(const SongStart& start, uint64_t frames);

}  // namespace chiptape
