// The near-loop rule over each call's notes.
//
// Periods to try are found as the write loops are, but on a coarse key that
// the near repeats leave alone (each voice's slot and pitch to the nearest
// semitone, its level left out): a window of kKeyWindow calls whose keys
// equal those of an earlier window proposes their distance as a period, and
// the earlier windows with the same keys are walked back along a chain, so a
// bar repeated inside the loop does not hide the loop's own period. Each
// proposed period is followed call by call with the full comparison, its run
// extended back over the calls before the window that match too.
#include "length/near_loop.h"

#include <algorithm>
#include <cstdlib>

namespace chiptape {

namespace {

constexpr uint32_t kKeyWindow = 24;
constexpr uint32_t kChainSteps = 32;
constexpr size_t kMostCandidates = 64;
// A run starts with this many matching calls in a row: the fringe where an
// intro and the loop's end happen to match here and there is no part of it.
constexpr uint32_t kCleanStart = 8;
constexpr uint32_t kNone = UINT32_MAX;
constexpr uint64_t kWindowBase = 0x9E3779B97F4A7C15ull;  // odd: every power is invertible

uint64_t KeyOf(const HeardNotes& notes) {
  uint64_t key = 0;
  for (const VoiceNote& note : notes) {
    const uint64_t semitone = (note.pitch + kPitchStepsPerSemitone / 2) / kPitchStepsPerSemitone;
    key = (key ^ (static_cast<uint64_t>(static_cast<uint8_t>(note.slot)) << 16 | semitone)) * 0x100000001B3ull;
  }
  return key;
}

bool PitchesAlike(const VoiceNote& a, const VoiceNote& b) {
  return std::abs(static_cast<int>(a.pitch) - static_cast<int>(b.pitch)) <= kNearPitchTolerance;
}

// The window's bit for a call (its last kNearLoopWindow calls kept, a bit each).
struct WindowBit {
  uint32_t word, bit;
  explicit WindowBit(uint32_t call) : word(call % kNearLoopWindow / 64), bit(call % 64) {}
};

bool Take(uint64_t (&bits)[2], uint32_t& count, uint32_t call, bool miss) {
  const WindowBit at(call);
  count -= static_cast<uint32_t>(bits[at.word] >> at.bit & 1);
  bits[at.word] = (bits[at.word] & ~(uint64_t{1} << at.bit)) | (uint64_t{miss} << at.bit);
  count += miss;
  return count <= kNearLoopSlack;
}

}  // namespace

static_assert(kNearLoopWindow == 128, "the window's bits are two words");

NearLoopSearch::NearLoopSearch(uint64_t least_run_frames) : least_run_(least_run_frames) {
  for (uint32_t i = 0; i < kKeyWindow; ++i) window_power_ *= kWindowBase;
}

bool NearLoopSearch::Started(uint32_t call, int voice) const {
  const VoiceNote& now = notes_[call][voice];
  if (now.level == 0) return false;
  if (call == 0) return true;
  const VoiceNote& before = notes_[call - 1][voice];
  return before.level == 0 || now.level >= before.level + 2 || now.slot != before.slot || !PitchesAlike(now, before);
}

bool NearLoopSearch::Alike(uint32_t i, uint32_t j) const {
  for (int v = 0; v < kVoiceCount; ++v) {
    const VoiceNote& a = notes_[i][v];
    const VoiceNote& b = notes_[j][v];
    if (a.level <= 1 && b.level <= 1) continue;
    if (std::abs(a.level - b.level) > kNearLevelTolerance || a.slot != b.slot || !PitchesAlike(a, b) ||
        Started(i, v) != Started(j, v))
      return false;
  }
  return true;
}

bool NearLoopSearch::Same(uint32_t i, uint32_t j) const {
  for (int v = 0; v < kVoiceCount; ++v) {
    const VoiceNote& a = notes_[i][v];
    const VoiceNote& b = notes_[j][v];
    if (!(a.level == 0 && b.level == 0) && !(a == b)) return false;
  }
  return true;
}

bool NearLoopSearch::Matches(uint32_t n, uint32_t period) const {
  const uint32_t j = n - period;
  if (Alike(n, j)) return true;
  // A note that ends a call later than one loop before: n still sounds as
  // j - 1 did, and j already as j + 1.
  if (j >= 1 && j + 1 < n && Alike(n, j - 1) && Alike(n, n - 1) && Alike(j, j + 1)) return true;
  // A note that starts a call earlier: n sounds as j + 1 and j + 2, and n - 1
  // still as j. A call unlike both its neighbours is no boundary, so a slip
  // of a single call is never mistaken for one.
  return j + 2 < n && Alike(n, j + 1) && Alike(j + 1, j + 2) && Alike(n - 1, j);
}

bool NearLoopSearch::Follow(Candidate& c, uint32_t n) const {
  const bool miss = !Matches(n, c.period);
  if (!miss) {
    ++c.alike;
    c.same += Same(n, n - c.period);
  }
  return Take(c.misses, c.miss_count, n, miss);
}

void NearLoopSearch::Open(uint32_t n, uint32_t period) {
  // Back from n while every window of the run keeps within the slack.
  uint64_t bits[2] = {0, 0};
  uint32_t count = 0;
  uint32_t from = n + 1;
  for (uint32_t i = n; i >= period; --i) {
    if (!Take(bits, count, i, !Matches(i, period))) break;
    from = i;
  }
  uint32_t clean = 0;
  for (; from <= n && clean < kCleanStart; ++from) clean = Matches(from, period) ? clean + 1 : 0;
  if (clean < kCleanStart) return;
  Candidate c{period, from - kCleanStart};
  // Every window of the run was within the slack going back, so none fails.
  for (uint32_t i = c.run_start; i <= n; ++i) {
    if (!Follow(c, i)) return;
  }
  if (candidates_.size() < kMostCandidates) candidates_.push_back(c);
}

void NearLoopSearch::Discover(uint32_t n) {
  window_hash_ = window_hash_ * kWindowBase + keys_[n];
  if (n >= kKeyWindow) window_hash_ -= keys_[n - kKeyWindow] * window_power_;
  previous_.push_back(kNone);
  if (n + 1 < kKeyWindow) return;
  const std::optional<uint32_t> latest = window_index_.Find(window_hash_);
  window_index_.Set(window_hash_, n);
  if (!latest) return;
  previous_[n] = *latest;
  uint32_t k = *latest;
  for (uint32_t step = 0; step < kChainSteps && k != kNone; ++step, k = previous_[k]) {
    const uint32_t period = n - k;
    const bool open = std::any_of(candidates_.begin(), candidates_.end(),
                                  [&](const Candidate& c) { return c.period == period; });
    if (!open) Open(n, period);
  }
}

std::optional<NearLoop> NearLoopSearch::Confirmed(uint32_t n) const {
  for (const Candidate& c : candidates_) {
    const uint32_t run = n - c.run_start + 1;
    if (run < 2 * c.period || frames_[n] - frames_[c.run_start] < least_run_) continue;
    // A period one call off matches nearly as well; the one whose notes
    // equal their counterparts most often is the loop's.
    const Candidate* best = &c;
    auto share = [](const Candidate& k, uint32_t last) { return double(k.same) / double(last - k.run_start + 1); };
    for (const Candidate& d : candidates_) {
      if ((d.period + 1 == c.period || d.period == c.period + 1) && share(d, n) > share(*best, n)) best = &d;
    }
    const double calls = double(n - best->run_start + 1);
    return NearLoop{best->run_start - best->period, best->period, best->alike / calls, best->same / calls};
  }
  return std::nullopt;
}

std::optional<NearLoop> NearLoopSearch::Observe(uint64_t frame, const HeardNotes& notes) {
  const uint32_t n = static_cast<uint32_t>(notes_.size());
  frames_.push_back(frame);
  notes_.push_back(notes);
  keys_.push_back(KeyOf(notes));
  std::erase_if(candidates_, [&](Candidate& c) { return !Follow(c, n); });
  Discover(n);
  return Confirmed(n);
}

}  // namespace chiptape
