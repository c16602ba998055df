// The record of what a song's slot voices need, so that their frames can be
// worked out away from the machine that plays the song (on other threads),
// and the mix made from them there too. The machine records, for each run of
// frames a slot voice would render, the voice's record as the tune's writes
// (or the console's unit) left it; the voice's place in its slot goes on
// from run to run on the voice's own side unless the machine set it (a note
// started), which a mark left in the machine's record after each run tells.
// Frames worked out from the record are the machine's own, bit for bit
// (SongThreads.FramesAreTheOneThreadRender).
#pragma once

#include <cstdint>

#include "sound/sound_state.h"
#include "sound/voice_table.h"

namespace chiptape {

// The voices whose runs are recorded: the console's four that play slots.
// The others (the DPCM voice, the MMC5's PCM and the chips' voices, which
// follow their units frame by frame) are worked out by the machine and
// handed on with each mix.
constexpr Voice kRecordedVoices[] = {Voice::kPulse1, Voice::kPulse2, Voice::kTriangle, Voice::kNoise};
constexpr int kRecordedVoiceCount = 4;
constexpr uint32_t kRecordedVoiceBits =
    VoiceBit(Voice::kPulse1) | VoiceBit(Voice::kPulse2) | VoiceBit(Voice::kTriangle) | VoiceBit(Voice::kNoise);
static_assert(static_cast<int>(Voice::kNoise) < kRecordedVoiceCount, "the recorded voices are the first ones");

constexpr bool IsRecordedVoice(uint8_t voice) { return ((kRecordedVoiceBits >> voice) & 1) != 0; }

// One run of a recorded voice: its frames, its record at the run's start
// (the member of its kind), whether the machine set its place since the run
// before, and the gain its last frame is taken at (a fading triangle's).
struct VoiceRun {
  uint32_t count;
  bool restarted;
  bool gained;
  double last_gain;
  union {
    PulseVoice pulse;
    TriangleVoice triangle;
    NoiseVoice noise;
  };
};

// Where a machine's recorded runs and mixes go. Its calls come from the
// machine's thread, in the order of the frames.
class VoiceRecorder {
 public:
  virtual ~VoiceRecorder() = default;
  // A run of recorded voice `voice` (kRecordedVoices), taken in place of its frames.
  virtual void Run(Voice voice, const VoiceRun& run) = 0;
  // The mix of the next count frames, in place of mixing them: voices[v]
  // holds the values the machine worked out for voice v that is not
  // recorded (null for one not heard in them); the recorded voices' are
  // null here, their runs having gone to Run.
  virtual void Mix(const int16_t* const (&voices)[kVoiceCount], uint32_t count) = 0;
};

// The machine's side, in place of VoiceFrames for a recorded voice while
// sound.recorder is set: hands the recorder the run of count frames, with
// the last one's gain when gained, and moves the voice's record on as its
// frames would (the triangle's counted note), its place left marked.
void RecordVoiceRun(SoundState& sound, Voice voice, uint32_t count, bool gained = false, double last_gain = 1.0);

// The voice's side: the run's frames of recorded voice `voice` into
// out[0, run.count), each 0 where the voice is not heard, worked out on
// `own`, a copy of the machine's sound from the song's start (before its
// first run) that serves this voice alone. Returns whether it was heard.
bool ReplayVoiceRun(SoundState& own, Voice voice, const VoiceRun& run, int16_t* out);

}  // namespace chiptape
