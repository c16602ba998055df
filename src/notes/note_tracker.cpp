// The note rules over one voice's samples.
#include "notes/note_tracker.h"

#include <algorithm>
#include <cmath>

namespace chiptape {

void NoteTracker::Close(uint64_t frame) {
  if (!open_) return;
  note_.end = frame;
  // A note of no length is dropped. The reset below empties the point lists, which Take appends to
  // when the next note starts.
  if (note_.end > note_.start) notes_.push_back(std::move(note_));
  note_ = Note{};
  open_ = false;
}

void NoteTracker::Take(uint64_t frame, const VoiceSample& s) {
  bool starts = s.sounding && !open_;
  if (open_ && !s.sounding) {
    Close(frame);
  } else if (open_) {
    // The first test catches a jump between samples, the second a slow slide: from key 60, samples
    // 60.8, 61.6 and 62.3 never step past 1, but the last is over 2 from the key.
    const bool moved = drums_ ? s.drum != last_.drum
                              : std::fabs(s.pitch - last_.pitch) > kNoteJumpSemitones ||
                                    std::fabs(s.pitch - note_.key) > kBendRangeSemitones;
    if (moved || s.onsets != last_.onsets || s.slot != last_.slot) {
      const uint64_t start = note_.start;
      // A note begun at 1000 and changed at 1040 is discarded and its successor starts at 1000.
      // That start is kept through further changes, so one at 1090 closes the note normally.
      if (frame - start < kSettleFrames) {
        note_ = Note{};
        open_ = false;
        frame = start;
      } else {
        Close(frame);
      }
      starts = true;
    } else {
      // Points are added only on a change; back() has an element because starting a note pushes
      // one of each.
      if (!drums_ && s.pitch != note_.pitch.back().pitch) note_.pitch.push_back(PitchPoint{frame, s.pitch});
      if (s.loudness != note_.loudness.back().loudness) note_.loudness.push_back(LoudnessPoint{frame, s.loudness});
      note_.peak = std::max(note_.peak, s.loudness);
    }
  }
  if (starts) {
    open_ = true;
    note_.start = frame;
    note_.key = drums_ ? s.drum : static_cast<int>(std::lround(s.pitch));
    note_.slot = drums_ ? -1 : s.slot;
    note_.peak = s.loudness;
    note_.pitch.push_back(PitchPoint{frame, drums_ ? static_cast<double>(s.drum) : s.pitch});
    note_.loudness.push_back(LoudnessPoint{frame, s.loudness});
  }
  last_ = s;
}

std::vector<Note> NoteTracker::Finish(uint64_t frame) {
  Close(frame);
  return std::move(notes_);
}

}  // namespace chiptape
