// Finds how long a song lasts from what the machine does after each of its
// play calls: a loop in the machine's state, a loop in the register writes,
// a loop in what is heard (near_loop.h), a silence that lasts, or the cap.
// The search keeps hashes and each call's notes, about two megabytes for ten
// minutes of play calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "length/hash_index.h"
#include "length/heard_notes.h"
#include "length/near_loop.h"
#include "length/state_hash.h"
#include "playback/song_end.h"
#include "sound/output_ring.h"
#include "sound/sound_state.h"

namespace chiptape {

// The rules' fixed spans, in output frames.
// A loop in the writes must go on repeating for at least this long, so a
// verse played twice inside a song is not taken for its loop.
constexpr uint64_t kWriteLoopLeastRepeat = 20 * kOutputRate;
// A loop shorter than this is a tune that has stopped changing.
constexpr uint64_t kStoppedLoopFrames = kOutputRate;
// A silence must go on for this much longer, the machine run ahead without
// the voices to see it, before it ends a song.
constexpr uint64_t kSilenceConfirmFrames = 8 * kOutputRate;
// Silence in a song's first second does not count towards its end.
constexpr uint64_t kSilenceIgnoredStart = kOutputRate;
// How long the mix's echo can still sound once every voice is silent: each
// pass through the echo line returns 45 % of what went in, so a full-scale
// frame dies out within 13 passes
// (LengthSearchMachine.EchoTailDiesOutWithinItsBound proves the mix is
// silent after it).
constexpr uint64_t kEchoTailFrames = 13 * kEchoLength;

// What the search is told after init (the first) and after each play call.
struct PlayCallView {
  uint64_t frame;  // frames rendered when the routine ran
  Hash128 state;   // MachineStateHash()
  Hash128 writes;  // the hash of the register writes the routine made
  uint64_t audible;  // AudibleStateHash()
  bool silent;     // AllVoicesSilent()
  HeardNotes notes{};  // HeardNotesOf(), for the near-loop rule
};

// Takes the play calls of one song in order and decides its length. The
// first rule satisfied decides, except that a loop in the writes gives way
// to an exact loop found before the end it implies, and a near loop is
// looked for only while no write loop waits. A loop whose every call is
// silent is a silence: the song ends after the echo of its last sound.
class LengthSearch {
 public:
  explicit LengthSearch(const LengthRules& rules);

  // Takes the next call; true once the length is decided.
  bool Observe(const PlayCallView& view);
  bool done() const { return decided_.has_value(); }
  const std::optional<FoundLength>& found() const { return decided_; }
  // True once a silence has lasted long enough to end the song: the caller
  // then runs the machine ahead kSilenceConfirmFrames without the voices,
  // puts it back, and says whether every voice stayed silent.
  bool wants_lookahead() const;
  // The lookahead's answer: a silence that stays ends the song; one that
  // does not is not looked ahead at again until a voice has sounded and the
  // voices fall silent anew.
  void ResolveSilence(bool stays_silent);

 private:
  struct Candidate {
    uint32_t period;     // play calls
    uint32_t run_start;  // first call i with writes[i] == writes[i - period] through now
  };

  void TrackSilence(const PlayCallView& view);
  void CheckStateLoop(const PlayCallView& view, uint32_t index);
  void CheckWriteLoops(uint32_t index);
  // The first call from which, up to a, seq equals itself period calls later.
  template <typename T>
  static uint32_t EarliestRepeat(const std::vector<T>& seq, uint32_t a, uint32_t period);
  void TakeWriteLoop(uint32_t a, uint32_t period);
  uint64_t SilenceLasted() const;
  FoundLength LoopLength(LengthRule rule, uint32_t a, uint32_t period) const;
  // The loop's length, or a silence when every call of it is silent.
  FoundLength HeardLoop(FoundLength loop) const;
  FoundLength SilenceLength() const;
  void Decide(const FoundLength& found);

  LengthRules rules_;
  std::vector<uint64_t> frames_;        // per call
  std::vector<uint64_t> state_highs_;   // the high half of each call's state hash
  std::vector<Hash128> writes_;
  std::vector<uint64_t> audibles_;
  HashIndex state_index_;          // low half of a state hash -> its first call
  HashIndex window_index_;         // hash of the last window_ calls' writes -> the latest end
  std::vector<Candidate> candidates_;
  uint32_t window_ = 0;            // calls in kWriteLoopLeastRepeat, once known
  uint64_t window_hash_ = 0;
  uint64_t window_power_ = 1;      // kWindowBase^window_
  std::optional<FoundLength> write_loop_;  // waits for an exact loop until its end
  NearLoopSearch near_;
  std::optional<uint64_t> silent_since_;
  bool silence_resolved_ = false;  // the lookahead for this silence is done
  std::optional<FoundLength> decided_;
};

}  // namespace chiptape
