// The DPCM voice under the console rules when the set names recordings for
// the tune's samples: each sample start noted as it comes (its cycle, its
// bank, the recording it matches), the voice playing a matched start's
// recording once from its start in place of the DMC's level, and what the
// silence rule, the length search and the sample list read of it.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/sound_state.h"

namespace chiptape {

// One sample a song plays, as the DMC starts it.
struct DpcmSampleUse {
  uint16_t address;
  uint16_t length;   // bytes
  int16_t bank;      // -1: none
  uint32_t rate_starts[16];  // starts at each rate index
  uint32_t starts;
};

// The samples of a song in the order they are first started.
struct DpcmSampleLog {
  std::vector<DpcmSampleUse> uses;
};

// Whether the unit has started a sample since the last NoteDpcmStarts.
inline bool DpcmStartsToNote(const SoundState& sound) {
  return sound.console.dmc.starts != sound.console_voices.dpcm_last.count;
}

// Notes the unit's last sample start (its cycle, its bank, the set's
// recording that matches it) and tells sound.dpcm_log of every start since
// the last note. Call it as soon as the unit may have started one: the
// banks then are still those the start came from. bank -1: none.
void NoteDpcmStarts(SoundState& sound, int16_t bank);

// How far the recording moves through its frames in one output frame, for a
// start at rate_index in region: its frame rate over the output's, times the
// ratio of the DMC's rates when the block gives the rate it plays at its own
// pitch.
float RecordingStep(const DpcmRecording& recording, uint8_t rate_index, ConsoleRegion region);

// The DPCM voice's value for the frame that starts now, in place of
// NextDpcmValue: a start taken since the last frame restarts the voice on its
// recording (or on the DMC's level when none matched); a recording plays
// once, then is silent until the DMC's sample is over. While a recording
// plays, the level's reference follows the level, so that the level is heard
// again without a step.
int16_t NextDpcmFrame(SoundState& sound);

// Whether the recording the last start matched still sounds at the CPU's
// time (sound.console_time), reckoned from the start's cycle, so that a run
// without the voices says the same as one with them.
bool DpcmRecordingSounds(const SoundState& sound);

// For the length search: the recording that sounds (-1: none) and how many
// whole play periods (num / den output frames) have passed since its start.
struct DpcmRecordingPlace {
  int32_t recording;
  uint64_t periods;
};
DpcmRecordingPlace PlaceOfDpcmRecording(const SoundState& sound, uint64_t period_num, uint64_t period_den);

}  // namespace chiptape
