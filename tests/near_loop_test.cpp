// The near-loop rule on streams of notes made by hand: repeats within its
// tolerances are loops at the right start and period, changes beyond them
// are not, and music that resembles itself for a while and moves on is not
// ended there.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "length/near_loop.h"
#include "playback/pass_state.h"

using namespace chiptape;

namespace {

constexpr uint32_t kIntro = 100;   // calls before the phrase
constexpr uint32_t kPhrase = 480;  // 30 notes of 16 calls
constexpr uint32_t kNoteCalls = 16;
constexpr uint32_t kMostCalls = 12000;

// The phrase's note k on pulse 1 and a bass on the triangle, semitones apart
// so that no two neighbours sound alike.
HeardNotes PhraseNotes(uint32_t k, int pitch_shift = 0, uint8_t level = 3) {
  HeardNotes notes{};
  const int melody = 1200 + static_cast<int>((k * 7) % 19) * kPitchStepsPerSemitone + pitch_shift;
  notes[0] = VoiceNote{level, 2, static_cast<uint16_t>(melody)};
  notes[2] = VoiceNote{4, 5, static_cast<uint16_t>(600 + (k / 4 % 5) * 3 * kPitchStepsPerSemitone)};
  return notes;
}

// An intro of its own, then the phrase: call i's notes in pass p (0 first).
using Stream = std::function<HeardNotes(uint32_t i, uint32_t pass, uint32_t at)>;

HeardNotes Plain(uint32_t, uint32_t, uint32_t at) { return PhraseNotes(at / kNoteCalls); }

struct Outcome {
  std::optional<NearLoop> loop;
  uint32_t call = 0;  // the call that confirmed it
};

Outcome Search(const Stream& phrase, uint64_t least_run = kNearLoopLeastRun) {
  NearLoopSearch search(least_run);
  for (uint32_t i = 0; i < kMostCalls; ++i) {
    HeardNotes notes{};
    if (i < kIntro) {
      notes[1] = VoiceNote{4, 1, static_cast<uint16_t>(900 + i / 10 * 2 * kPitchStepsPerSemitone)};
    } else {
      notes = phrase(i, (i - kIntro) / kPhrase, (i - kIntro) % kPhrase);
    }
    if (std::optional<NearLoop> loop = search.Observe(uint64_t{i} * kFramesPerPlay, notes)) return {loop, i};
  }
  return {};
}

TEST(NearLoop, RepeatsWithinTheTolerancesAreTheLoop) {
  const struct {
    const char* name;
    Stream stream;
  } cases[] = {
      {"the same notes", Plain},
      // A vibrato of 5 steps each way on a cycle of 37 calls.
      {"vibrato", [](uint32_t i, uint32_t, uint32_t at) {
         const int phase = static_cast<int>(i % 37);
         return PhraseNotes(at / kNoteCalls, (phase < 19 ? phase : 37 - phase) * 10 / 18 - 5);
       }},
      // An envelope a bucket louder on odd passes.
      {"volume", [](uint32_t, uint32_t pass, uint32_t at) {
         return PhraseNotes(at / kNoteCalls, 0, static_cast<uint8_t>(3 + pass % 2));
       }},
      // One note in five starts a call late, a different one each pass (a
      // tempo's rounding).
      {"a call late", [](uint32_t, uint32_t pass, uint32_t at) {
         const uint32_t k = at / kNoteCalls;
         return PhraseNotes((k + pass) % 5 == 0 && at % kNoteCalls == 0 && k > 0 ? k - 1 : k);
       }},
      // One call in 20 sounds something else, at places that move on each pass.
      {"sparse slips", [](uint32_t i, uint32_t, uint32_t at) {
         return i % 20 == 7 ? PhraseNotes(at / kNoteCalls + 9) : PhraseNotes(at / kNoteCalls);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome found = Search(c.stream);
    ASSERT_TRUE(found.loop.has_value());
    EXPECT_EQ(found.loop->intro_calls, kIntro);
    EXPECT_EQ(found.loop->loop_calls, kPhrase);
    EXPECT_GE(found.loop->alike, 0.9);
    // Confirmed once the run has held for the least run, and not before.
    EXPECT_EQ(found.call, kIntro + kPhrase + (kNearLoopLeastRun + kFramesPerPlay - 1) / kFramesPerPlay);
  }
}

// Whether the pass is one of the Thue-Morse sequence's ones: no stretch of
// the sequence is three repeats of a word, so a change on those passes makes
// no loop of any length.
bool Changed(uint32_t pass) { return __builtin_popcount(pass) % 2 == 1; }

TEST(NearLoop, ChangesBeyondTheTolerancesAreNoLoop) {
  const struct {
    const char* name;
    Stream stream;
  } cases[] = {
      // A semitone higher: a key change, not a vibrato.
      {"a semitone up", [](uint32_t, uint32_t pass, uint32_t at) {
         return PhraseNotes(at / kNoteCalls, Changed(pass) ? kPitchStepsPerSemitone : 0);
       }},
      {"two buckets louder", [](uint32_t, uint32_t pass, uint32_t at) {
         return PhraseNotes(at / kNoteCalls, 0, Changed(pass) ? 4 : 2);
       }},
      // One call in 6 sounds something else.
      {"slips", [](uint32_t i, uint32_t pass, uint32_t at) {
         return Changed(pass) && i % 6 == 1 ? PhraseNotes(at / kNoteCalls + 9) : PhraseNotes(at / kNoteCalls);
       }},
      {"a voice in and out", [](uint32_t, uint32_t pass, uint32_t at) {
         HeardNotes notes = PhraseNotes(at / kNoteCalls);
         if (Changed(pass)) notes[2].level = 0;
         return notes;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Search(c.stream).loop.has_value());
  }
}

TEST(NearLoop, ABuildUpThatResemblesItsStartIsNotEndedThere) {
  // The phrase three times, then twice with a drum on every other note, then
  // for ever with a second voice as well.
  auto build_up = [](uint32_t, uint32_t pass, uint32_t at) {
    HeardNotes notes = PhraseNotes(at / kNoteCalls);
    if (pass >= 3 && at % (2 * kNoteCalls) < 6) notes[3] = VoiceNote{4, 7, 9000};
    if (pass >= 5) notes[1] = VoiceNote{3, 1, static_cast<uint16_t>(notes[0].pitch + 4 * kPitchStepsPerSemitone)};
    return notes;
  };
  const Outcome found = Search(build_up);
  ASSERT_TRUE(found.loop.has_value());
  EXPECT_EQ(found.loop->intro_calls, kIntro + 5 * kPhrase);
  EXPECT_EQ(found.loop->loop_calls, kPhrase);
  // Two passes and a confirmation alone would have ended it after the third.
  const Outcome hasty = Search(build_up, 0);
  ASSERT_TRUE(hasty.loop.has_value());
  EXPECT_EQ(hasty.loop->intro_calls, kIntro);
}

}  // namespace
