// The player's keys beside the song keys: the key table, the voice keys'
// mutes, solo and selection, the seek keys against a song played from its
// start to the same frame, the volume (the device's bytes only) and repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "busy_tune.h"
#include "playback/player_choices.h"
#include "playback/player_key.h"
#include "playback/song_seek.h"
#include "sound/output_volume.h"

using namespace chiptape;
using busy::FromBlock;
using busy::SameFrames;

namespace {

TEST(PlayerKeyTable, SymbolsAndShiftFindTheirKeys) {
  const struct { int32_t symbol; bool shift; PlayerKey key; } cases[] = {
      {'1', false, PlayerKey::kMuteVoice1},     {'9', false, PlayerKey::kMuteVoice9},
      {kSymbolTab, false, PlayerKey::kSelectNext}, {kSymbolTab, true, PlayerKey::kSelectPrevious},
      {'+', false, PlayerKey::kVolumeUp},       {'=', true, PlayerKey::kVolumeUp},
      {kSymbolKeypadPlus, false, PlayerKey::kVolumeUp}, {kSymbolKeypadMinus, false, PlayerKey::kVolumeDown},
      {kSymbolLeft, false, PlayerKey::kSeekBack}, {kSymbolRight, true, PlayerKey::kSeekForward},
      {'a', true, PlayerKey::kPreviousSong},    {'x', false, PlayerKey::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyOfSymbol(c.symbol, c.shift), c.key) << c.symbol << " " << c.shift;
  EXPECT_EQ(VoiceOfMuteKey(PlayerKey::kMuteVoice3), 2);
  EXPECT_EQ(VoiceOfMuteKey(PlayerKey::kSoloSelected), -1);
}

// --help names every key: each has a row with help, or is one of the run
// that "1-9" names.
TEST(PlayerKeyTable, EveryKeyHasItsHelp) {
  for (int k = static_cast<int>(PlayerKey::kEscape); k < static_cast<int>(PlayerKey::kOther); ++k) {
    const PlayerKey key = static_cast<PlayerKey>(k);
    bool helped = VoiceOfMuteKey(key) > 0;
    for (const KeyRow& row : kKeyRows) helped = helped || (row.key == key && *row.help != '\0');
    EXPECT_TRUE(helped) << "key " << k;
  }
  const std::string help = KeyHelpLines();
  for (const char* head : {"\n  1-9 ", "\n  shift-Tab ", "\n  Left ", "\n  + "}) {
    EXPECT_NE(help.find(head), std::string::npos) << head;
  }
}

// The voice keys in a row, with the mute bits and the solo after each.
TEST(VoiceChoices, MutesSolosAndTheSelectionFollowTheKeys) {
  enum Op { kMute, kNext, kPrevious, kSolo, kMuteSelected };
  const struct { Op op; int voice; uint32_t muted; int solo; int selected; } steps[] = {
      {kMute, 1, 0b00010, -1, 0},
      {kNext, 0, 0b00010, -1, 1},
      {kNext, 0, 0b00010, -1, 2},
      {kSolo, 0, kAllVoiceBits & ~0b00100u, 2, 2},   // the triangle alone
      {kNext, 0, kAllVoiceBits & ~0b00100u, 2, 3},
      {kSolo, 0, kAllVoiceBits & ~0b01000u, 3, 3},   // the solo moves to the noise
      {kSolo, 0, 0b00010, -1, 3},                      // and ends: the mutes from before it
      {kSolo, 0, kAllVoiceBits & ~0b01000u, 3, 3},
      {kMute, 0, kAllVoiceBits & ~0b01001u, -1, 3},  // a mute ends it, bits as they are
      {kMute, 4, kAllVoiceBits & ~0b01001u, -1, 3},  // no fifth voice under four
      {kNext, 0, kAllVoiceBits & ~0b01001u, -1, 0},  // round to the first
      {kPrevious, 0, kAllVoiceBits & ~0b01001u, -1, 3},
      {kMuteSelected, 0, kAllVoiceBits & ~0b00001u, -1, 3},
  };
  constexpr uint32_t kFour = 0b1111;
  PlayerChoices choices;
  uint32_t muted = 0;
  int n = 0;
  for (const auto& s : steps) {
    switch (s.op) {
      case kMute: ToggleVoiceMute(choices, muted, s.voice, kFour); break;
      case kNext: MoveSelection(choices, 1, kFour); break;
      case kPrevious: MoveSelection(choices, -1, kFour); break;
      case kSolo: ToggleSolo(choices, muted, kFour); break;
      case kMuteSelected: ToggleVoiceMute(choices, muted, SelectedVoice(choices, kFour), kFour); break;
    }
    EXPECT_EQ(muted, s.muted) << "step " << n;
    EXPECT_EQ(choices.solo, s.solo) << "step " << n;
    EXPECT_EQ(choices.selected, s.selected) << "step " << n;
    ++n;
  }
  // Five voices (the console's) take the fifth; four again, it is the last.
  MoveSelection(choices, 1, 0b11111);
  EXPECT_EQ(choices.selected, 4);
  EXPECT_EQ(SelectedVoice(choices, kFour), 3);
  // A tune's chips leave gaps among the voices (the VRC6's three after the
  // console's five, a second chip's further on): the keys step over them.
  const uint32_t chips = 0b11111 | 0b111u << 5 | 0b11u << 20;
  MoveSelection(choices, 1, chips);
  EXPECT_EQ(choices.selected, 5);
  for (int step = 0; step < 3; ++step) MoveSelection(choices, 1, chips);
  EXPECT_EQ(choices.selected, 20);
  MoveSelection(choices, 1, chips);
  MoveSelection(choices, 1, chips);
  EXPECT_EQ(choices.selected, 0);  // round from the last
  MoveSelection(choices, -1, chips);
  EXPECT_EQ(choices.selected, 21);
  ToggleVoiceMute(choices, muted, 12, chips);  // not a voice of the tune
  EXPECT_EQ(muted, kAllVoiceBits & ~0b00001u);
  choices.selected = 12;
  EXPECT_EQ(SelectedVoice(choices, chips), 7);
  // The number keys count the rows shown: the sixth is the VRC6's first,
  // the ninth the second chip's first; there is no eleventh.
  EXPECT_EQ(NthVoice(chips, 5), 5);
  EXPECT_EQ(NthVoice(chips, 8), 20);
  EXPECT_EQ(NthVoice(chips, 10), -1);
  EXPECT_EQ(NthVoice(0b1111, 4), -1);
}

class PlayerKeysTest : public ::testing::TestWithParam<SoundRules> {
 protected:
  std::unique_ptr<InstrumentSet> set = busy::RampSet();
  busy::Player a, b;
};

// Keys pressed before the first block give the frames of a song started
// with those voices muted (the renderer's --mute and --solo).
TEST_P(PlayerKeysTest, VoiceKeysGiveTheFramesOfTheMutesFromTheStart) {
  const struct { std::vector<PlayerKey> keys; uint32_t muted; } cases[] = {
      {{PlayerKey::kMuteVoice2}, VoiceBit(Voice::kPulse2)},
      {{PlayerKey::kMuteVoice1, PlayerKey::kMuteVoice4, PlayerKey::kMuteVoice1}, VoiceBit(Voice::kNoise)},
      {{PlayerKey::kSelectNext, PlayerKey::kSelectNext, PlayerKey::kSoloSelected},
       kAllVoiceBits & ~VoiceBit(Voice::kTriangle)},
      // Round to the last voice: the noise, or the DPCM voice under the console rules.
      {{PlayerKey::kSelectPrevious, PlayerKey::kMuteSelected}, 1u << (VoiceCountUnder(GetParam()) - 1)},
  };
  for (const auto& c : cases) {
    a.Begin(*set, 0, GetParam());
    for (PlayerKey key : c.keys) a.Press(key);
    b.Begin(*set, c.muted, GetParam());
    EXPECT_EQ(a.m->sound.muted, c.muted);
    EXPECT_TRUE(SameFrames(a.Blocks(30), b.Blocks(30))) << c.muted;
  }
}

// A seek on, and one back, land on the frames the song has there when it
// is played from its start: --start's frames.
TEST_P(PlayerKeysTest, SeeksLandOnTheFramesOfTheSongPlayedThere) {
  b.Begin(*set, 0, GetParam());
  const std::vector<StereoFrame> whole = b.Blocks(kSeekBlocks + 60);
  a.Begin(*set, 0, GetParam());
  a.Blocks(10);
  const uint64_t clock = a.m->pass.frames_rendered;
  a.Press(PlayerKey::kSeekForward);
  EXPECT_EQ(a.m->pass.song_frames, (10 + kSeekBlocks) * kBlockFrames);
  std::vector<StereoFrame> after = a.Blocks(20);
  EXPECT_TRUE(SameFrames(after, std::vector<StereoFrame>(whole.begin() + (10 + kSeekBlocks) * kBlockFrames,
                                                         whole.begin() + (30 + kSeekBlocks) * kBlockFrames)));
  a.Press(PlayerKey::kSeekBack);
  EXPECT_EQ(a.m->pass.song_frames, 30u * kBlockFrames);
  EXPECT_GT(a.m->pass.frames_rendered, clock) << "the clock moves on";
  after = a.Blocks(20);
  EXPECT_TRUE(SameFrames(after, std::vector<StereoFrame>(whole.begin() + 30 * kBlockFrames,
                                                         whole.begin() + 50 * kBlockFrames)));
  // Less than a seek in, back is the start; a pause stays, and the seek
  // still moves the song.
  a.Press(PlayerKey::kSeekBack);
  a.Press(PlayerKey::kPause);
  a.Press(PlayerKey::kSeekBack);
  EXPECT_EQ(a.m->pass.song_frames, 0u);
  a.Press(PlayerKey::kSeekForward);
  EXPECT_TRUE(a.m->pass.paused);
  EXPECT_EQ(a.m->pass.song_frames, kSeekBlocks * kBlockFrames);
  a.Press(PlayerKey::kPause);
  EXPECT_TRUE(SameFrames(a.Blocks(5), std::vector<StereoFrame>(whole.begin() + kSeekBlocks * kBlockFrames,
                                                               whole.begin() + (kSeekBlocks + 5) * kBlockFrames)));
}

// The choices a seek back starts the song again with are the ones in force.
TEST_P(PlayerKeysTest, ASeekBackKeepsTheKeysChoices) {
  a.Begin(*set, 0, GetParam());
  a.Press(PlayerKey::kToggleSmoothing);
  a.Press(PlayerKey::kSelectNext);
  a.Press(PlayerKey::kSoloSelected);
  a.Press(PlayerKey::kToggleRepeat);
  a.Blocks(kSeekBlocks + 4);
  a.Press(PlayerKey::kSeekBack);
  EXPECT_EQ(a.m->sound.smoothing, 0);
  EXPECT_EQ(a.m->sound.rules, GetParam());
  EXPECT_EQ(a.m->sound.muted, kAllVoiceBits & ~VoiceBit(Voice::kPulse2));
  EXPECT_EQ(a.m->pass.choices.solo, 1);
  EXPECT_TRUE(a.m->pass.choices.repeat);
  EXPECT_EQ(a.m->pass.song_frames, 4u * kBlockFrames);
}

INSTANTIATE_TEST_SUITE_P(Rules, PlayerKeysTest, ::testing::Values(SoundRules::kSpec, SoundRules::kConsole),
                         [](const auto& info) { return info.param == SoundRules::kSpec ? "Spec" : "Console"; });

// Where the song ends within a seek, the seek stops there: the next song.
TEST(PlayerSeek, StopsWhereTheSongEnds) {
  const auto set = busy::RampSet();
  busy::Player a;
  a.Begin(*set);
  a.m->pass.song_end = 100 * kBlockFrames;
  a.Press(PlayerKey::kSeekForward);
  EXPECT_EQ(a.m->pass.position, 1u);
  EXPECT_EQ(a.m->pass.song_frames, 0u);
}

// Repeat leaves the song's end unheeded (no fade, no next song); off again,
// a song past its end ends at the next block.
TEST(PlayerRepeat, KeepsTheSongPastItsEnd) {
  const auto set = busy::RampSet();
  busy::Player a, b;
  a.Begin(*set);
  b.Begin(*set);
  a.m->pass.song_end = 4 * kBlockFrames;
  a.m->pass.fade_frames = 3 * kBlockFrames;
  a.Press(PlayerKey::kToggleRepeat);
  EXPECT_TRUE(SameFrames(a.Blocks(10), b.Blocks(10)));
  EXPECT_EQ(a.m->pass.position, 0u);
  a.Press(PlayerKey::kToggleRepeat);
  a.Blocks(1);
  EXPECT_EQ(a.m->pass.position, 1u);
}

TEST(OutputVolume, StepsAndGains) {
  EXPECT_EQ(SteppedVolume(kFullVolume, 1), kFullVolume);
  EXPECT_EQ(SteppedVolume(kFullVolume, -3), 70);
  EXPECT_EQ(SteppedVolume(10, -2), 0);
  const struct { uint8_t volume; uint32_t gain; } gains[] = {{100, 65536}, {50, 8192}, {10, 66}, {0, 0}};
  for (const auto& g : gains) EXPECT_EQ(VolumeGain(g.volume), g.gain) << int(g.volume);
  const struct { int16_t sample; uint32_t gain; int16_t scaled; } samples[] = {
      {32767, 65536, 32767}, {-32768, 65536, -32768}, {1, 32768, 1}, {-1, 32768, 0}, {-3, 32768, -1},
      {20000, 0, 0}};
  for (const auto& s : samples) EXPECT_EQ(ScaledSample(s.sample, s.gain), s.scaled) << s.sample << " " << s.gain;
}

// The volume keys leave the ring's frames (what the renderer writes) as they
// are; the device gets each sample at the volume's gain.
TEST(OutputVolume, KeysChangeOnlyWhatTheDeviceGets) {
  const auto set = busy::RampSet();
  busy::Player a, b;
  a.Begin(*set);
  b.Begin(*set);
  for (int i = 0; i < 4; ++i) a.Press(PlayerKey::kVolumeDown);
  a.Press(PlayerKey::kVolumeUp);
  EXPECT_EQ(a.ring->Volume(), 70);
  EXPECT_TRUE(SameFrames(a.Blocks(kRingBlocks), b.Blocks(kRingBlocks)));
  // The device takes the eight blocks just rendered.
  uint8_t quiet[kRingFrames * kDeviceFrameBytes], full[kRingFrames * kDeviceFrameBytes];
  AudioCallback(a.ring.get(), quiet, sizeof quiet);
  AudioCallback(b.ring.get(), full, sizeof full);
  int differing = 0;
  for (uint32_t i = 0; i < sizeof full; i += 2) {
    const int16_t value = static_cast<int16_t>((full[i] | full[i + 1] << 8) ^ 0x8000);
    const int16_t got = static_cast<int16_t>((quiet[i] | quiet[i + 1] << 8) ^ 0x8000);
    ASSERT_EQ(got, ScaledSample(value, VolumeGain(70))) << "sample " << i / 2;
    differing += got != value;
  }
  EXPECT_GT(differing, 1000);
}

}  // namespace
