// The length search: its rules on the test tunes whose lengths are known,
// on hand-made streams of play calls for the cases a tune would take long
// to show, on the demo (whose engine loops every song), and the parts it
// reads from the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/read_file.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "length/length_pass.h"
#include "length/length_search.h"
#include "length/machine_view.h"
#include "length/state_hash.h"
#include "nsf/nsf_image.h"
#include "nsf/nsf_memory.h"
#include "playback/play_order.h"
#include "playback/play_rate.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "sound/output_ring.h"
#include "sound/sound_start.h"
#include "sound/sound_state.h"

using namespace chiptape;

namespace {

const std::string kDemoDir = CHIPTAPE_DEMO_DIR;
const std::string kConfig = kDemoDir + "/instruments.cfg";
constexpr uint64_t kSecond = kOutputRate;

// The demo's set, as the voices would play it.
std::unique_ptr<InstrumentSet> DemoSet() {
  auto set = std::make_unique<InstrumentSet>();
  EXPECT_TRUE(LoadInstrumentConfig(kConfig.c_str(), *set, nullptr).ok());
  return set;
}

// The file's bytes as they are, in an order of its songs by number.
void LoadTune(const std::string& path, PlayOrder& order) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadFileBytes(path.c_str(), kNsfMaxVisibleSize, bytes, error)) << path << ": " << error;
  const auto memory = std::make_unique<NsfMemory>();
  ASSERT_TRUE(LoadNsfBytes(*memory, bytes).ok());
  order = PlayOrder::ForTune(LoadedTune{path, bytes, TuneInfo{}}, false);
}

FoundLength Search(const std::string& path, uint8_t song, const LengthRules& rules) {
  PlayOrder order;
  LoadTune(path, order);
  const std::unique_ptr<InstrumentSet> set = DemoSet();
  SongStart start;
  start.order = &order;
  start.position = song;
  start.set = set.get();
  start.smoothing = false;
  LengthPassResult result = RunLengthPass(rules, start);
  EXPECT_EQ(result.stuck, StuckRoutine::kNone);
  EXPECT_TRUE(result.found.has_value());
  return result.found.value_or(FoundLength{});
}

struct TuneCase {
  const char* tune;
  const char* name;
  uint8_t song;  // zero-based
  uint64_t silence_frames;
  LengthRule rule;
  uint64_t intro_calls, loop_calls, music_frames;
};

// Each test tune (tests/tunes/*.s) says what its songs do.
TEST(LengthSearchTunes, FindsEachRuleWhereTheTuneSaysItIs) {
  constexpr uint64_t kLoopEnd = (100 + 2 * 150) * kFramesPerPlay;
  // near_loops.s: an intro of 1 + 120 calls, a phrase of 480.
  constexpr uint64_t kPhrase = 480, kIntro = 121, kBuildUp = kIntro + 5 * kPhrase;
  const TuneCase cases[] = {
      {"lengths", "loop", 0, 2 * kSecond, LengthRule::kStateLoop, 100, 150, kLoopEnd},
      {"lengths", "counter", 1, 2 * kSecond, LengthRule::kWriteLoop, 100, 150, kLoopEnd},
      // Silent from play call 62 on; the echo of the last note dies out after.
      {"lengths", "fading", 2, 2 * kSecond, LengthRule::kSilence, 0, 0, 62 * kFramesPerPlay + kEchoTailFrames},
      // Call 62 leaves the registers of a call that plays nothing, and call
      // 63 repeats it.
      {"lengths", "held", 3, 2 * kSecond, LengthRule::kStopped, 62, 1, 63 * kFramesPerPlay},
      // Pulse 1 sweeps the counter's low byte; its high byte goes to a pulse
      // that is never heard: what is heard repeats every 256 calls.
      {"lengths", "sweep", 4, 2 * kSecond, LengthRule::kNearLoop, 0, 256, 2 * 256 * kFramesPerPlay},
      // A quarter second of silence would end a song, but not in its first second.
      {"lengths", "late", 5, kSecond / 4, LengthRule::kStateLoop, 100, 150, kLoopEnd},
      // The rest is looked ahead of and the machine put back as it was.
      {"lengths", "resting", 6, 2 * kSecond, LengthRule::kStateLoop, 100, 150, kLoopEnd},
      {"near_loops", "vibrato", 0, 2 * kSecond, LengthRule::kNearLoop, kIntro, kPhrase,
       (kIntro + 2 * kPhrase) * kFramesPerPlay},
      {"near_loops", "counter", 1, 2 * kSecond, LengthRule::kNearLoop, kIntro, kPhrase,
       (kIntro + 2 * kPhrase) * kFramesPerPlay},
      // Three passes alike, then the drum, then pulse 2: the loop only from there.
      {"near_loops", "buildup", 2, 2 * kSecond, LengthRule::kNearLoop, kBuildUp, kPhrase,
       (kBuildUp + 2 * kPhrase) * kFramesPerPlay},
      {"near_loops", "endless", 3, 2 * kSecond, LengthRule::kCap, 0, 0, 600 * kSecond},
      // The pulses at period 0 from call 181 on: a silence, not a loop.
      {"endings", "zero", 0, 2 * kSecond, LengthRule::kSilence, 0, 0, 181 * kFramesPerPlay + kEchoTailFrames},
      {"endings", "counted", 1, 10 * kSecond, LengthRule::kSilence, 0, 0, 181 * kFramesPerPlay + kEchoTailFrames},
      {"endings", "held", 2, 2 * kSecond, LengthRule::kSilence, 0, 0, 181 * kFramesPerPlay + kEchoTailFrames},
  };
  for (const TuneCase& c : cases) {
    SCOPED_TRACE(std::string(c.tune) + " " + c.name);
    LengthRules rules;
    rules.silence_frames = c.silence_frames;
    FoundLength found = Search(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/" + c.tune + ".nsf", c.song, rules);
    EXPECT_EQ(found.rule, c.rule);
    EXPECT_EQ(found.intro_calls, c.intro_calls);
    EXPECT_EQ(found.loop_calls, c.loop_calls);
    EXPECT_EQ(found.music_frames, c.music_frames);
    if (c.rule == LengthRule::kNearLoop) {
      EXPECT_GE(found.alike, 0.95);
    }
  }
}

// Under the console rules the machine runs in time and play comes at the
// tune's rate (NTSC: 44100 / 60.0988 frames a call): the same songs find the
// same rules, counted in the console's calls; a pulse the tune never starts
// with a fourth-register write is silent there.
TEST(LengthSearchTunes, UnderTheConsoleRulesTheSameLoopsInTheConsolesTime) {
  const double frames_per_call = 44100.0 * 29780.5 / 1789773.0;
  const struct {
    uint8_t song;
    LengthRule rule;
    uint64_t intro_calls, loop_calls, end_call;
  } cases[] = {
      {0, LengthRule::kStateLoop, 100, 150, 400},
      {1, LengthRule::kWriteLoop, 100, 150, 400},
      {3, LengthRule::kStopped, 62, 1, 63},
      // Song 5 writes only $4002 and $4006: no note ever starts.
      {4, LengthRule::kSilence, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.song));
    PlayOrder order;
    LoadTune(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/lengths.nsf", order);
    const std::unique_ptr<InstrumentSet> set = DemoSet();
    SongStart start;
    start.order = &order;
    start.position = c.song;
    start.set = set.get();
    start.rules = SoundRules::kConsole;
    start.play_period = OwnPlayPeriod(order.tune(0));
    const LengthPassResult result = RunLengthPass(LengthRules{}, start);
    ASSERT_TRUE(result.found.has_value());
    EXPECT_EQ(result.found->rule, c.rule);
    EXPECT_EQ(result.found->intro_calls, c.intro_calls);
    EXPECT_EQ(result.found->loop_calls, c.loop_calls);
    if (c.rule != LengthRule::kSilence) {
      EXPECT_NEAR(static_cast<double>(result.found->music_frames), c.end_call * frames_per_call, frames_per_call);
    }
  }
}

TEST(LengthSearchTunes, PlaysTheLoopAsOftenAsAsked) {
  LengthRules rules;
  rules.loops = 5;
  FoundLength found = Search(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/lengths.nsf", 0, rules);
  EXPECT_EQ(found.music_frames, (100 + 5 * 150) * kFramesPerPlay);
}

uint64_t CallAt(double seconds) { return static_cast<uint64_t>(seconds * kSecond / kFramesPerPlay); }

// A stream of play calls made by hand, one a frame period apart: every
// state different, the writes of call i given by writes(i), silence by
// silent(i); the lookahead at a silence sees the calls after it.
// A note on pulse 1 that no other call of the stream sounds alike.
HeardNotes UniqueNotes(uint64_t i) {
  HeardNotes notes{};
  notes[0] = VoiceNote{4, 0, static_cast<uint16_t>((i * 0x9E3779B97F4A7C15ull) >> 48)};
  return notes;
}

template <typename Writes, typename Silent>
FoundLength SearchStream(const LengthRules& rules, Writes writes, Silent silent) {
  LengthSearch search(rules);
  for (uint64_t i = 0;
       !search.Observe(PlayCallView{i * kFramesPerPlay, Hash128{i, ~i}, writes(i), i, silent(i), UniqueNotes(i)});
       ++i) {
    if (!search.wants_lookahead()) continue;
    bool stays = true;
    for (uint64_t j = i + 1; j <= i + CallAt(8); ++j) stays = stays && silent(j);
    search.ResolveSilence(stays);
    if (search.done()) break;
  }
  return *search.found();
}

TEST(LengthSearchStreams, AVerseRepeatedOnceIsNoLoopButARepeatThatGoesOnIs) {
  LengthRules rules;
  rules.max_frames = 90 * kSecond;
  const uint64_t verse = CallAt(12);
  auto never = [](uint64_t) { return false; };
  // The verse twice, then writes that never repeat.
  FoundLength twice = SearchStream(rules, [&](uint64_t i) {
    return i < 2 * verse ? Hash128{i % verse, 7} : Hash128{i, 9};
  }, never);
  EXPECT_EQ(twice.rule, LengthRule::kCap);
  // Three calls of intro, then the verse for ever: found once it has
  // repeated for 20 s.
  FoundLength loop = SearchStream(rules, [&](uint64_t i) {
    return i < 3 ? Hash128{i, 1} : Hash128{(i - 3) % verse, 7};
  }, never);
  EXPECT_EQ(loop.rule, LengthRule::kWriteLoop);
  EXPECT_EQ(loop.intro_calls, 3u);
  EXPECT_EQ(loop.loop_calls, verse);
}

TEST(LengthSearchStreams, SilenceEndsASongOnlyWhenItLastsAndNotInTheFirstSecond) {
  LengthRules rules;
  rules.max_frames = 60 * kSecond;
  auto unique = [](uint64_t i) { return Hash128{i, 3}; };
  struct Case {
    const char* name;
    double quiet_from, quiet_to;  // seconds
    LengthRule rule;
    uint64_t music_frames;
  };
  const Case cases[] = {
      // A rest of 3 s: silent long enough, but sound returns within the 8 s after.
      {"rest", 5, 8, LengthRule::kCap, 60 * kSecond},
      {"ending", 5, 1000, LengthRule::kSilence, CallAt(5) * kFramesPerPlay + kEchoTailFrames},
      // Silent from the start for 10.5 s: 2 s and the 8 s ahead would have
      // passed by then if the first second counted.
      {"late start", 0, 10.5, LengthRule::kCap, 60 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FoundLength found = SearchStream(rules, unique, [&](uint64_t i) {
      return i >= CallAt(c.quiet_from) && i < CallAt(c.quiet_to);
    });
    EXPECT_EQ(found.rule, c.rule);
    EXPECT_EQ(found.music_frames, c.music_frames);
  }
}

TEST(LengthSearchStreams, AnExactLoopFoundBeforeTheWriteLoopsEndWins) {
  // The writes repeat every 30 s from the start; the state every 60 s
  // (something the writes do not show alternates), found at 60 s, before
  // the writes' loop would end at 2 x 30 s + its proof.
  LengthRules rules;
  const uint64_t half = CallAt(30);
  LengthSearch search(rules);
  for (uint64_t i = 0; !search.Observe(PlayCallView{i * kFramesPerPlay, Hash128{i % (2 * half), 5},
                                                    Hash128{i % half, 6}, i, false, UniqueNotes(i)});
       ++i) {
  }
  EXPECT_EQ(search.found()->rule, LengthRule::kStateLoop);
  EXPECT_EQ(search.found()->loop_calls, 2 * half);
}

// The demo's engine starts each song over after its last tick (demo/songs.tsv).
TEST(LengthSearchDemo, FindsEachSongsLoop) {
  const struct {
    uint8_t song;
    uint64_t ticks;
  } songs[] = {{0, 2160}, {1, 2720}, {2, 2304}};
  for (const auto& s : songs) {
    SCOPED_TRACE(s.song + 1);
    FoundLength found = Search(kDemoDir + "/demo.nsf", s.song, LengthRules{});
    EXPECT_EQ(found.rule, LengthRule::kStateLoop);
    EXPECT_EQ(found.loop_calls, s.ticks);
    EXPECT_LE(found.intro_calls, 1u);
  }
}

TEST(LengthSearchMachine, TriangleCountsDownAsItRenders) {
  struct Case {
    uint8_t enabled, control;
    uint32_t remaining;
  };
  const Case cases[] = {{1, 0, 1000}, {1, 0, 300}, {0, 0, 1000}, {1, 1, 1000}};
  const std::unique_ptr<InstrumentSet> set = DemoSet();
  auto sound = std::make_unique<SoundState>();
  auto ring = std::make_unique<OutputRing>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    uint32_t rendered = 0;
    for (int pass = 0; pass < 2; ++pass) {
      *sound = StartedSound(*set);
      TriangleVoice& t = sound->registers.triangle;
      t.enabled = c.enabled;
      t.control = c.control;
      t.linear_reload = 20;
      t.period = 200;
      t.remaining = c.remaining;
      if (pass == 0) {
        RenderFrames(*sound, *ring, kFramesPerPlay);
        rendered = t.remaining;
      } else {
        CountDownTriangle(*sound, kFramesPerPlay);
        EXPECT_EQ(t.remaining, rendered);
      }
    }
  }
}

TEST(LengthSearchMachine, EchoTailDiesOutWithinItsBound) {
  const std::unique_ptr<InstrumentSet> set = DemoSet();
  auto sound = std::make_unique<SoundState>(StartedSound(*set));
  auto ring = std::make_unique<OutputRing>();
  // The loudest the echo line can hold, and no voice sounding.
  for (uint32_t i = 0; i < kEchoLength; ++i) {
    sound->echo.left[i] = static_cast<int16_t>(i % 2 ? 32767 : -32767);
    sound->echo.right[i] = 32767;
  }
  ASSERT_TRUE(AllVoicesSilent(*sound));
  for (uint64_t done = 0; done < kEchoTailFrames; done += kBlockFrames) RenderFrames(*sound, *ring, kBlockFrames);
  for (int block = 0; block < 16; ++block) {
    uint32_t start = ring->write_index;
    RenderFrames(*sound, *ring, kBlockFrames);
    for (uint32_t i = 0; i < kBlockFrames; ++i) {
      StereoFrame f = ring->FramesFrom(start + i)[0];
      ASSERT_EQ(f.left, 0);
      ASSERT_EQ(f.right, 0);
    }
  }
}

TEST(LengthSearchMachine, StateHashSeesEveryByteAndNotWhereItIsCut) {
  std::vector<uint8_t> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const Hash128 whole = HashBytes(bytes.data(), bytes.size());
  for (size_t cut : {1ul, 47ul, 48ul, 4999ul}) {
    Hasher128 pieces;
    pieces.Add(bytes.data(), cut);
    pieces.Add(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(pieces.Finish(), whole) << cut;
  }
  for (size_t at : {0ul, 1ul, 47ul, 48ul, 9999ul}) {
    bytes[at] ^= 1;
    EXPECT_FALSE(HashBytes(bytes.data(), bytes.size()) == whole) << at;
    bytes[at] ^= 1;
  }
  // A shorter input padded with zeros is another input.
  EXPECT_FALSE(HashBytes(bytes.data(), 9999) == HashBytes(bytes.data(), 10000));
}

}  // namespace
