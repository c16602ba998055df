// The rules of the length search over the hashes of each play call.
//
// An exact loop: the state after call b equals the state after an earlier
// call a (equal 128-bit hashes are trusted as equal states). The tune's next
// writes follow from that state, so from a on the song repeats every b - a
// calls; the first repeat seen gives the shortest loop. The state may differ
// before a only in what the tune left from before and has not set again (a
// silent voice's period or duty, a note number it sets before it reads it),
// so the loop's start is then moved back over the calls after which the
// voices sound as they do one loop later (AudibleStateHash): from there on
// the same notes play again. (Not for a tune that has stopped: it ends
// where its state stopped changing.)
//
// A loop in the writes: each call's writes are hashed, and a rolling hash
// of the last `window_` call hashes (the calls in 20 s) is looked up among
// the earlier windows. A match at period L starts a candidate, extended
// back to where writes[i] == writes[i - L] began; it is taken once that run
// is at least L and at least the window long.
//
// A loop in what is heard: NearLoopSearch (near_loop.h), after both.
//
// A loop of silence (every call from its start on silent by the registers,
// a pulse held at period 0 among them) ends the song as a silence does:
// playing it twice and fading out would only add seconds of nothing.
#include "length/length_search.h"

#include <algorithm>

namespace chiptape {

namespace {

constexpr uint64_t kWindowBase = 0x9E3779B97F4A7C15ull;  // odd: every power is invertible

}  // namespace

LengthSearch::LengthSearch(const LengthRules& rules) : rules_(rules) {}

bool LengthSearch::wants_lookahead() const {
  return !done() && silent_since_.has_value() && !silence_resolved_ && SilenceLasted() >= rules_.silence_frames;
}

void LengthSearch::ResolveSilence(bool stays_silent) {
  silence_resolved_ = true;
  if (stays_silent && !done()) Decide(SilenceLength());
}

uint64_t LengthSearch::SilenceLasted() const {
  if (!silent_since_) return 0;
  const uint64_t start = std::max(*silent_since_, kSilenceIgnoredStart);
  return frames_.back() > start ? frames_.back() - start : 0;
}

bool LengthSearch::Observe(const PlayCallView& view) {
  if (done()) return true;
  const uint32_t index = static_cast<uint32_t>(frames_.size());
  frames_.push_back(view.frame);
  state_highs_.push_back(view.state.high);
  writes_.push_back(view.writes);
  audibles_.push_back(view.audible);
  TrackSilence(view);
  CheckStateLoop(view, index);
  if (!done() && !write_loop_) CheckWriteLoops(index);
  const std::optional<NearLoop> near = near_.Observe(view.frame, view.notes);
  if (!done() && !write_loop_ && near) {
    FoundLength loop = LoopLength(LengthRule::kNearLoop, near->intro_calls, near->loop_calls);
    loop.alike = near->alike;
    loop.same = near->same;
    Decide(HeardLoop(loop));
  }
  if (!done() && write_loop_ && view.frame >= write_loop_->music_frames) Decide(*write_loop_);
  if (!done() && view.frame >= rules_.max_frames) {
    FoundLength cap;
    cap.music_frames = rules_.max_frames;
    Decide(write_loop_ ? *write_loop_ : cap);
  }
  return done();
}

void LengthSearch::TrackSilence(const PlayCallView& view) {
  if (!view.silent) {
    silent_since_.reset();
    silence_resolved_ = false;
  } else if (!silent_since_) {
    silent_since_ = view.frame;
  }
}

void LengthSearch::CheckStateLoop(const PlayCallView& view, uint32_t index) {
  const uint32_t a = state_index_.Insert(view.state.low, index);
  if (a == index || state_highs_[a] != view.state.high) return;
  const uint32_t period = index - a;
  FoundLength loop = LoopLength(LengthRule::kStateLoop, a, period);
  if (loop.rule != LengthRule::kStopped) loop = LoopLength(LengthRule::kStateLoop, EarliestRepeat(audibles_, a, period), period);
  Decide(HeardLoop(loop));
}

void LengthSearch::CheckWriteLoops(uint32_t n) {
  if (n == 1) {
    const uint64_t period = std::max<uint64_t>(frames_[1] - frames_[0], 1);
    window_ = static_cast<uint32_t>((kWriteLoopLeastRepeat + period - 1) / period);
    window_power_ = 1;
    for (uint32_t i = 0; i < window_; ++i) window_power_ *= kWindowBase;
  }
  window_hash_ = window_hash_ * kWindowBase + writes_[n].low;
  if (window_ != 0 && n >= window_) window_hash_ -= writes_[n - window_].low * window_power_;

  for (size_t i = 0; i < candidates_.size();) {
    const Candidate c = candidates_[i];
    if (!(writes_[n] == writes_[n - c.period])) {
      candidates_.erase(candidates_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (n - c.run_start + 1 >= std::max(c.period, window_)) return TakeWriteLoop(c.run_start - c.period, c.period);
    ++i;
  }
  if (window_ == 0 || n + 1 < window_) return;
  const std::optional<uint32_t> m = window_index_.Find(window_hash_);
  window_index_.Set(window_hash_, n);
  if (!m) return;
  const uint32_t period = n - *m;
  for (const Candidate& c : candidates_) {
    if (c.period == period) return;
  }
  for (uint32_t j = 0; j < window_; ++j) {
    if (!(writes_[n - j] == writes_[*m - j])) return;  // the window hashes only collided
  }
  const uint32_t start = EarliestRepeat(writes_, n - window_ + 1 - period, period) + period;
  if (n - start + 1 >= std::max(period, window_)) return TakeWriteLoop(start - period, period);
  candidates_.push_back(Candidate{period, start});
}

template <typename T>
uint32_t LengthSearch::EarliestRepeat(const std::vector<T>& seq, uint32_t a, uint32_t period) {
  while (a > 0 && seq[a - 1] == seq[a - 1 + period]) --a;
  return a;
}

void LengthSearch::TakeWriteLoop(uint32_t a, uint32_t period) {
  candidates_.clear();
  FoundLength loop = HeardLoop(LoopLength(LengthRule::kWriteLoop, a, period));
  if (loop.rule == LengthRule::kStopped || loop.rule == LengthRule::kSilence) {
    Decide(loop);
    return;
  }
  // Proven only now: when the end it implies has passed, it decides at
  // once; else an exact loop found before that end still wins.
  if (frames_.back() >= loop.music_frames) {
    Decide(loop);
  } else {
    write_loop_ = loop;
  }
}

FoundLength LengthSearch::LoopLength(LengthRule rule, uint32_t a, uint32_t period) const {
  FoundLength found;
  found.intro_calls = a;
  found.loop_calls = period;
  found.intro_frames = frames_[a];
  found.loop_frames = frames_[a + period] - frames_[a];
  if (found.loop_frames < kStoppedLoopFrames) {
    found.rule = LengthRule::kStopped;
    found.music_frames = frames_[a + period];
  } else {
    found.rule = rule;
    found.music_frames = found.intro_frames + rules_.loops * found.loop_frames;
  }
  return found;
}

FoundLength LengthSearch::HeardLoop(FoundLength loop) const {
  // Stopped in silence, or looping in it: nothing will sound again.
  if (silent_since_ && *silent_since_ <= loop.intro_frames) return SilenceLength();
  return loop;
}

FoundLength LengthSearch::SilenceLength() const {
  FoundLength found;
  found.rule = LengthRule::kSilence;
  found.music_frames = *silent_since_ + kEchoTailFrames;
  return found;
}

void LengthSearch::Decide(const FoundLength& found) { decided_ = found; }

}  // namespace chiptape
