// The near-loop rule: a loop in what is heard, for songs whose machine never
// repeats exactly (vibrato and envelope counters that do not restart with
// the loop, a RAM counter that never repeats).
//
// Two play calls sound alike when every voice does: both silent or nearly
// (level 0 or 1), or levels at most one bucket apart on the same slot, with
// pitches within three quarters of a semitone and a note starting at both
// or at neither (a note starts when a voice comes in, rises two levels or
// moves its pitch past the tolerance). Call n matches period L when it sounds
// alike with call n - L, or sounds as the call beside that one where a note
// of the two passes starts or ends a call apart (a tempo that lands a note a
// call early or late).
//
// A loop of L calls from call a is taken when every call from a + L on
// matches L, but for at most kNearLoopSlack of any kNearLoopWindow calls
// running, over at least two loops (the loop found and one whole further
// loop that confirms it) and at least kNearLoopLeastRun. So a vibrato of up
// to about a third of a semitone each way, a volume envelope off by a bucket
// or a note a call late, however often they happen, still repeat; a passage
// that differs in one call of eight over two seconds (a new voice, a new
// bar, a key change of a semitone) does not, and music that resembles
// itself for one pass and then moves on is never confirmed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "length/hash_index.h"
#include "length/heard_notes.h"
#include "sound/output_ring.h"

namespace chiptape {

// The tolerances, in pitch steps, levels and play calls.
constexpr int kNearPitchTolerance = 3 * kPitchStepsPerSemitone / 4;
constexpr int kNearLevelTolerance = 1;
constexpr uint32_t kNearLoopWindow = 128;
constexpr uint32_t kNearLoopSlack = kNearLoopWindow / 8;
// The least span, in output frames, over which a near loop must hold: twice
// the write loop's 20 s.
constexpr uint64_t kNearLoopLeastRun = 40 * kOutputRate;

struct NearLoop {
  uint32_t intro_calls = 0;  // calls before the loop's first pass
  uint32_t loop_calls = 0;   // calls in one pass
  double alike = 0;          // the share of the run's calls that matched
  double same = 0;           // the share whose notes were the same one loop earlier
};

// Takes each call's notes in order and says when a near loop is confirmed.
class NearLoopSearch {
 public:
  // least_run_frames: the least span a loop's run must cover (kNearLoopLeastRun).
  explicit NearLoopSearch(uint64_t least_run_frames = kNearLoopLeastRun);

  // Takes the next call's notes, made frame frames into the song; the loop
  // once one is confirmed.
  std::optional<NearLoop> Observe(uint64_t frame, const HeardNotes& notes);

 private:
  struct Candidate {
    uint32_t period;
    uint32_t run_start;  // the first call of the run matching period
    uint32_t alike = 0, same = 0;  // matched calls, and calls equal at exactly period
    uint64_t misses[2] = {0, 0};   // the last kNearLoopWindow calls' misses, a bit each
    uint32_t miss_count = 0;
  };

  bool Started(uint32_t call, int voice) const;
  bool Alike(uint32_t i, uint32_t j) const;
  // Every voice's note equal, or silent in both.
  bool Same(uint32_t i, uint32_t j) const;
  bool Matches(uint32_t n, uint32_t period) const;
  // Follows candidate c over call n; false once it has failed.
  bool Follow(Candidate& c, uint32_t n) const;
  void Discover(uint32_t n);
  void Open(uint32_t n, uint32_t period);
  std::optional<NearLoop> Confirmed(uint32_t n) const;

  uint64_t least_run_;
  std::vector<uint64_t> frames_;
  std::vector<HeardNotes> notes_;
  std::vector<uint64_t> keys_;       // each call's notes, pitches to the semitone, levels left out
  std::vector<uint32_t> previous_;   // the call before each whose window of keys was the same
  HashIndex window_index_;           // a window's hash -> its latest call
  uint64_t window_hash_ = 0;
  uint64_t window_power_ = 1;
  std::vector<Candidate> candidates_;
};

}  // namespace chiptape
