// Turns one voice's samples, taken as time goes on, into notes: where each
// starts and ends, its key, and how its pitch and loudness move within it.
#pragma once

#include <cstdint>
#include <vector>

#include "notes/score.h"
#include "notes/voice_sample.h"

namespace chiptape {

// A note's pitch stays within this many semitones of its key (the MIDI
// file's pitch-bend range); a slide that goes further starts a new note.
constexpr double kBendRangeSemitones = 2.0;
// A pitch that moves by more than this from one sample to the next has
// jumped to a new note rather than slid.
constexpr double kNoteJumpSemitones = 1.0;

// Under the console rules the writes of one play call land a few frames
// apart (a new loudness, then the period's low byte, then its high byte),
// each heard at once. A note that would be followed, without a gap, by the
// next within this many frames (2 ms, far shorter than any note a play
// call can make) is the next one's beginning: the next one takes its start.
constexpr uint64_t kSettleFrames = 88;

class NoteTracker {
 public:
  explicit NoteTracker(bool drums) : drums_(drums) {}

  // The voice as it is from frame on (frames only grow). A note starts where
  // the voice starts to sound, and where it goes on sounding with a new
  // onset, a new slot, a new drum, a pitch jump of more than a semitone or a
  // pitch past the bend range; it ends where the voice stops sounding or the
  // next note starts (within kSettleFrames of its own start, the next note
  // starts in its place).
  void Take(uint64_t frame, const VoiceSample& sample);
  // Ends the note still sounding at frame; the voice's notes in time.
  std::vector<Note> Finish(uint64_t frame);

 private:
  void Close(uint64_t frame);

  bool drums_;
  bool open_ = false;
  VoiceSample last_{};
  Note note_{};
  std::vector<Note> notes_;
};

}  // namespace chiptape
