// The sound side of a running tune, as one value: the voices' records that
// the tune's register writes leave, what each voice keeps between frames,
// the echo line, the listener's choices (reading, muted voices) and the
// instrument set it plays. Copying it copies the sound's whole state.
#pragma once

#include <cstdint>

#include "chips/expansion_chips.h"
#include "console/console_sound.h"
#include "instruments/instrument_set.h"
#include "sound/sound_rules.h"
#include "sound/span_sums.h"
#include "sound/vector_path.h"
#include "sound/voice_table.h"

namespace chiptape {

struct PulseVoice {
  uint8_t volume;   // 0-15
  uint32_t period;  // bits 0-10
  uint8_t duty;     // 0-3, selects the map's Square0-Square3
  uint8_t enabled;
  int32_t slot;
  float position;
  float step;
};

struct TriangleVoice {
  uint32_t period;
  uint8_t enabled;
  uint32_t linear_reload;  // 0-127
  uint8_t control;         // 1: sounds while linear_reload != 0, without counting
  uint32_t remaining;      // frames still to sound while control is 0
  float position;
  float step;
};

struct NoiseVoice {
  uint8_t volume;
  uint8_t period_index;  // 0-15, into kNoisePeriodTable
  uint8_t enabled;
  float position;
  float step;
  // Under the console rules: the noise timer's period in CPU cycles (the
  // voice's pitch) and the short mode, which plays the map's NoiseRandom.
  uint32_t console_period;
  uint8_t short_mode;
};

// The fifth voice, heard under the console rules only: the DMC's level as
// the console's unit leaves it, without its offset, or a recording that plays
// in place of a sample the tune starts.
struct DpcmVoice {
  uint8_t enabled;    // the console rules are in force
  int16_t value;      // what it plays in the frame under way
  // The set's DPCM recording playing (index), or -1 for the DMC's level.
  // Past the recording's end it is silent until the DMC's sample is over.
  int32_t recording;
  float position;     // output frames of it played (its place: position x step)
  float step;
};

struct SoundRegisterFile {
  PulseVoice pulse1;
  PulseVoice pulse2;
  TriangleVoice triangle;
  NoiseVoice noise;
  DpcmVoice dpcm;
};

// What a voice's frames depend on besides its position, and what follows
// from it: whether the slot can be played and the step through it. These
// change far less often than once a frame, so each voice keeps them with the
// inputs they came from and works them out again when an input differs.
struct VoiceMemo {
  bool valid;
  int32_t slot_number;
  uint32_t period;
  uint32_t frames;
  uint32_t loop_start;
  uint32_t loop_end;
  uint32_t modifier_bits;
  bool playable;
  SpanDivisor divisor;  // divisor.step is the voice's step
};

// For the voices that play wave slots (the DPCM voice plays no slot).
struct VoiceMemos {
  VoiceMemo pulse1, pulse2, triangle, noise;
};
static_assert(sizeof(VoiceMemos) == 4 * sizeof(VoiceMemo), "one memo for each voice that plays a slot");

// How the averaged reads of a sound went, for a benchmark to say how often
// a span is worked out alone (SummedSpan) instead of by the vector forms.
struct ReadTally {
  uint64_t frames = 0;  // of voices read averaged
  uint64_t alone = 0;   // spans worked out alone for them
};

constexpr uint32_t kEchoLength = 4096;

struct EchoLineData {
  int16_t left[kEchoLength];   // added into the left side
  int16_t right[kEchoLength];  // added into the right side
  uint32_t echo_read_index;
  uint32_t echo_write_index;
};

// The DMC's last sample start as the console rules noted it, when it came:
// the bank its first byte came from and the set's recording it matched.
struct DpcmStartNote {
  uint32_t count;     // the DMC's sample starts, this one included
  uint64_t cycle;     // the CPU cycle it came at
  int16_t bank;       // -1: none
  int32_t recording;  // in the set's dpcm recordings; -1: none matched
};

// What the voices keep under the console rules between the views of the
// console's unit they are set from: the note-ons already taken, the
// triangle's release after its counters stop it, the DPCM voice's offset and
// how long the DMC has been idle, and the sample starts.
struct ConsoleVoices {
  uint32_t note_ons[4];      // pulse 1, pulse 2, triangle, noise, as last taken
  uint32_t dpcm_starts;      // sample starts the DPCM voice has taken
  DpcmStartNote dpcm_last;   // the last start noted
  uint32_t triangle_release;  // frames of the triangle's fade still to play
  double dpcm_reference;     // the level the DPCM voice's output is taken from
  uint32_t dpcm_idle_frames;  // frames without a sample playing or a $4011 write
  uint32_t dpcm_direct_writes;  // $4011 writes since the frame under way began
};

struct DpcmSampleLog;
class VoiceRecorder;

// An expansion voice as its chip's views leave it for the frames under way:
// the slot it reads (or kOwnWave: the chip's own wave, kUnmapped: none), how
// many output frames its slot's sample takes (as a console voice's period
// times its frames per period), its amplitude, and where it is. The level
// figure of its chip is the mix's (chip_mix.h).
struct ChipSlotVoice {
  uint8_t enabled;
  int32_t slot;
  double units;
  float amplitude;  // 0-1 of the voice's full scale
  float position;   // in its slot
  float step;
  double wave_position;  // in its own wave, in samples
  double wave_step;      // own-wave samples per output frame
  uint32_t note_ons;     // as last taken from the chip
  uint32_t wave;         // the own wave it plays (kOwnWaves index), while on kOwnWave
};

// The wavetable chips' own waves, as samples: the Namco 163's eight
// channels, then the FDS's.
constexpr int kOwnWaves = 9;
constexpr int kFdsOwnWave = 8;
constexpr uint32_t kOwnWaveSamples = 256;

struct OwnWave {
  uint32_t length;  // samples used, 0 for none yet
  uint32_t timbre;  // the chip's timbre (wave revision) it was read at
  int16_t samples[kOwnWaveSamples];
};

// What the expansion voices keep between the chips' views they are set from.
struct ChipVoices {
  ChipSlotVoice voices[kChipVoiceCount];
  OwnWave waves[kOwnWaves];
  double pcm_reference;  // the level the MMC5's PCM is heard against
  int16_t pcm_value;     // what the PCM voice plays in the frames under way
};

struct SoundState {
  SoundRegisterFile registers{};
  VoiceMemos memos{};
  EchoLineData echo{{}, {}, 0, kEchoLength - 1};
  // Voice bits (1 << a voice's meter index, as in $4015) that still run but
  // add nothing to the mix: for single voices and partial mixes.
  uint32_t muted = 0;
  // Whether the echo is left out of the mix (its line still runs).
  bool no_echo = false;
  // 0: nearest sample; anything else: the averaged read.
  uint8_t smoothing = 0;
  // The vector forms the voices and the mix run; every path gives the same bits.
  VectorPath vector_path = WidestVectorPath();
  // The slots the voices play; never null.
  const InstrumentSet* set = &EmptyInstrumentSet();
  // Which rules the voices follow, and under the console rules the console's
  // sound unit, which the register writes move and the voices read.
  SoundRules rules = SoundRules::kSpec;
  ConsoleSound console{};
  // The cycle at which the CPU's instruction under way lands its effects;
  // the unit is brought up to it (CatchUpConsole) only before something
  // reads it or writes it, or switches the banks its DMC reads.
  uint64_t console_time = 0;
  ConsoleVoices console_voices{};
  // Told of every sample start under the console rules; null for none. Not owned.
  DpcmSampleLog* dpcm_log = nullptr;
  // Counts the averaged reads; null (as everywhere but a benchmark): not counted. Not owned.
  ReadTally* tally = nullptr;
  // The expansion chips the tune's header names, on the bus under the
  // console rules only (none under the default rules), and their voices.
  ExpansionChips chips{};
  ChipVoices chip_voices{};
  // Takes the slot voices' runs and the mixes in place of working them out
  // here (voice_record.h), for a song whose voices render on other threads;
  // null: rendered and mixed here. Not owned.
  VoiceRecorder* recorder = nullptr;
};

}  // namespace chiptape
