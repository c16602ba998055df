// The MIDI file of a song's notes, read back: on the midi_notes tunes, whose
// every write falls on a known play call, each note's start, end, key,
// velocity, program and bend (within a cent of the console's pitch for its
// period, worked out here from the clock) under both sets of rules; a slide;
// the drums; voices held at periods too low to sound. And the file's own
// pieces: variable-length numbers, long deltas, channels; and the notes
// followed over quiet stretches as frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midi_reader.h"
#include "notes/midi_file.h"
#include "notes/note_pass.h"
#include "notes/note_tracker.h"
#include "playback/console_pass.h"
#include "notes/score_midi.h"
#include "playback/play_order.h"

using namespace chiptape;

namespace {

constexpr double kNtscClock = 1789773.0;
constexpr int kTicks = 20;  // a play call, as the file's tempo makes it
// Under the console rules a routine's writes land as it runs: the tunes'
// longest call (init, ten writes of about 45 cycles) is over within this
// many frames of 40.6 cycles.
constexpr uint64_t kRoutineFrames = 16;
// The triangle's linear counter takes its value at the next quarter frame
// (7457 cycles, 183.7 frames, 5 ticks) after the write.
constexpr uint64_t kQuarterFrameFrames = 184 + kRoutineFrames;
constexpr uint64_t kQuarterFrameTicks = 6;

// The console's pitch of a period, in cents from MIDI note 0.
double PulseCents(int t) { return 6900 + 1200 * std::log2(kNtscClock / (16.0 * (t + 1)) / 440.0); }
double TriangleCents(int t) { return 6900 + 1200 * std::log2(kNtscClock / (32.0 * (t + 1)) / 440.0); }

// A note as the file says it.
struct ReadNote {
  uint64_t start, end;
  int key, velocity;
  int program;  // the channel's program at its start, -1 before any
  int expression;  // controller 11 at its start
  uint64_t score_start;
};

// One track as the file says it: its name, channel, notes, and each bend
// with its tick.
struct ReadTrack {
  std::string name;
  int channel = -1;
  std::vector<ReadNote> notes;
  std::vector<std::pair<uint64_t, int>> bends;
  std::vector<std::pair<uint64_t, int>> expressions;
  std::map<int, int> controllers_at_start;  // the controllers set at tick 0, in order of number
  std::vector<int> rpn_order;  // the controller numbers at tick 0, in order
};

struct Song {
  Score score;
  midi_test::File file;
  std::vector<ReadTrack> tracks;  // track 1 on
};

class MidiExport : public ::testing::TestWithParam<SoundRules> {
 protected:
  void SetUp() override {
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/midi_notes.nsf", true, order, warnings,
                              error))
        << error;
    set->programs[1] = 81;  // Square0, duty 0
    set->programs[2] = 80;  // Square2, duty 2
    set->programs[3] = 33;  // the triangle
  }

  bool console() const { return GetParam() == SoundRules::kConsole; }

  Song Follow(uint32_t song, uint64_t calls = 60) {
    SongStart start;
    start.order = &order;
    start.position = song - 1;
    start.set = set.get();
    start.rules = GetParam();
    if (console())
      start.play_period = PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(order.tune(0).image.data()));
    Song s;
    s.score = FollowNotes(start, FrameOfPlayCall(start.play_period, calls));
    const std::vector<uint8_t> bytes = ScoreMidiBytes(s.score, *set, "midi notes");
    std::string error;
    EXPECT_TRUE(midi_test::ReadMidi(bytes, s.file, error)) << error;
    for (size_t t = 1; t < s.file.tracks.size(); ++t) s.tracks.push_back(Read(s.file.tracks[t]));
    // The score's own start frames beside the file's, voice by voice.
    for (size_t v = 0; v < s.score.voices.size() && v < s.tracks.size(); ++v) {
      const std::vector<Note>& notes = s.score.voices[v].notes;
      for (size_t n = 0; n < notes.size() && n < s.tracks[v].notes.size(); ++n)
        s.tracks[v].notes[n].score_start = notes[n].start;
    }
    return s;
  }

  static ReadTrack Read(const std::vector<midi_test::Event>& events) {
    ReadTrack t;
    std::map<int, size_t> open;  // key -> note
    int program = -1, expression = -1;
    for (const midi_test::Event& e : events) {
      if (e.status == 0xFF) {
        if (e.type == kMetaTrackName) t.name = e.Text();
        continue;
      }
      EXPECT_TRUE(t.channel < 0 || t.channel == e.Channel()) << t.name << " changes channel";
      t.channel = e.Channel();
      const int a = e.data[0], b = e.data.size() > 1 ? e.data[1] : 0;
      if (e.Kind() == 0xC0) program = a;
      if (e.Kind() == 0xE0) t.bends.emplace_back(e.tick, a | b << 7);
      if (e.Kind() == 0xB0 && e.tick == 0) t.rpn_order.push_back(a), t.controllers_at_start[a] = b;
      if (e.Kind() == 0xB0 && a == 11) expression = b, t.expressions.emplace_back(e.tick, b);
      if (e.Kind() == 0x90 && b > 0) {
        EXPECT_EQ(open.count(a), 0u) << t.name << ": key " << a << " on twice";
        open[a] = t.notes.size();
        t.notes.push_back(ReadNote{e.tick, 0, a, b, program, expression, 0});
      }
      if (e.Kind() == 0x80 || (e.Kind() == 0x90 && b == 0)) {
        auto it = open.find(a);
        EXPECT_NE(it, open.end()) << t.name << ": key " << a << " off without on";
        if (it == open.end()) continue;
        t.notes[it->second].end = e.tick;
        open.erase(it);
      }
    }
    EXPECT_TRUE(open.empty()) << t.name << ": notes left on";
    return t;
  }

  // The bend in force on the track at tick.
  static int BendAt(const ReadTrack& t, uint64_t tick) {
    int bend = 8192;
    for (const auto& [at, value] : t.bends)
      if (at <= tick) bend = value;
    return bend;
  }
  static double Cents(const ReadTrack& t, const ReadNote& n, uint64_t tick) {
    return n.key * 100.0 + (BendAt(t, tick) - 8192) / 8192.0 * 200.0;
  }

  // The tick a write at play call `call` is heard from: the call's own
  // under the default rules; under the console rules the write lands a few
  // cycles into the call, a tick later at most.
  void ExpectAtCall(uint64_t tick, uint64_t call, const std::string& what, uint64_t late = 1) const {
    if (console()) {
      EXPECT_GE(tick, call * kTicks) << what;
      EXPECT_LE(tick, call * kTicks + late) << what;
    } else {
      EXPECT_EQ(tick, call * kTicks) << what;
    }
  }
  void ExpectFrameOfCall(const Song& s, uint64_t frame, uint64_t call, const std::string& what,
                         uint64_t late = kRoutineFrames) const {
    const uint64_t due = FrameOfPlayCall(s.score.play_period, call);
    if (console()) {
      EXPECT_GE(frame, due) << what;
      EXPECT_LE(frame, due + late) << what;
    } else {
      EXPECT_EQ(frame, due) << what;
    }
  }

  PlayOrder order;
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
};

TEST_P(MidiExport, TracksAreNamedChannelledAndTimedByPlayCalls) {
  const Song s = Follow(1);
  EXPECT_EQ(s.file.format, 1);
  EXPECT_EQ(s.file.division, 480);
  const std::vector<std::string> names = console() ? std::vector<std::string>{"pulse 1", "pulse 2", "triangle",
                                                                              "noise", "DPCM"}
                                                   : std::vector<std::string>{"pulse 1", "pulse 2", "triangle",
                                                                              "noise"};
  ASSERT_EQ(s.tracks.size(), names.size());
  // The melodic voices on channels 1-3, the drums (heard in song 3) on 10.
  const Song drums = Follow(3, 80);
  const int channels[] = {0, 1, 2, 9, 9};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(s.tracks[i].name, names[i]);
    EXPECT_EQ((i < 3 ? s : drums).tracks[i].channel, channels[i]) << names[i];
  }
  // The tempo: 24 play calls a quarter note, of 720 frames or of the header's 16639 us.
  const midi_test::Event& tempo = s.file.tracks[0][1];
  ASSERT_EQ(tempo.type, kMetaTempo);
  const uint32_t us = tempo.data[0] << 16 | tempo.data[1] << 8 | tempo.data[2];
  EXPECT_EQ(us, console() ? 24u * 16639 : 391837u);
  EXPECT_EQ(s.file.tracks[0][0].Text(), "midi notes");
  // The melodic tracks set the bend range to 2 semitones first (RPN 0), and
  // close the RPN; the drum tracks set nothing.
  for (size_t i = 0; i < names.size(); ++i) {
    const ReadTrack& t = (i < 3 ? s : drums).tracks[i];
    if (i >= 3) {
      EXPECT_TRUE(t.rpn_order.empty()) << t.name;
      continue;
    }
    ASSERT_GE(t.rpn_order.size(), 6u) << t.name;
    EXPECT_EQ(std::vector<int>(t.rpn_order.begin(), t.rpn_order.begin() + 6),
              (std::vector<int>{101, 100, 6, 38, 101, 100})) << t.name;
    EXPECT_EQ(t.controllers_at_start.at(6), 2) << t.name;
  }
}

TEST_P(MidiExport, NotesStartEndAndSoundAsWritten) {
  const Song s = Follow(1);
  struct Expected {
    size_t track;
    uint64_t from, to;  // play calls
    int t;              // the period
    bool triangle;
    int velocity, program, expression;
  };
  const Expected expected[] = {
      {0, 0, 10, 253, false, 127, 80, 127}, {0, 15, 25, 169, false, 68, 80, 127},
      {0, 30, 40, 113, false, 127, 81, 127}, {1, 0, 8, 300, false, 127, -1, 127},
      {1, 8, 16, 300, false, 127, -1, 127},  {2, 0, 20, 253, true, 127, 33, 127},
  };
  std::vector<size_t> seen(s.tracks.size());
  for (const Expected& e : expected) {
    const ReadTrack& track = s.tracks[e.track];
    ASSERT_LT(seen[e.track], track.notes.size()) << track.name << " lacks the note from call " << e.from;
    const ReadNote& n = track.notes[seen[e.track]++];
    const std::string what = track.name + " from call " + std::to_string(e.from);
    ExpectAtCall(n.start, e.from, what + ": start", e.triangle ? kQuarterFrameTicks : 1);
    ExpectAtCall(n.end, e.to, what + ": end");
    ExpectFrameOfCall(s, n.score_start, e.from, what + ": start frame",
                      e.triangle ? kQuarterFrameFrames : kRoutineFrames);
    const double cents = e.triangle ? TriangleCents(e.t) : PulseCents(e.t);
    EXPECT_EQ(n.key, std::lround(cents / 100)) << what;
    EXPECT_NEAR(Cents(track, n, n.start), cents, 1.0) << what;
    EXPECT_EQ(n.velocity, e.velocity) << what;
    EXPECT_EQ(n.program, e.program) << what;
    EXPECT_EQ(n.expression, e.expression) << what;
  }
  for (size_t i = 0; i < s.tracks.size(); ++i) EXPECT_EQ(seen[i], s.tracks[i].notes.size()) << s.tracks[i].name;
  // Pulse 1's first note falls to loudness 6 at call 5: the expression
  // follows (127 x 6 / 15) and the note goes on.
  const ReadTrack& pulse1 = s.tracks[0];
  ASSERT_GE(pulse1.expressions.size(), 2u);
  ExpectAtCall(pulse1.expressions[1].first, 5, "the fall");
  EXPECT_EQ(pulse1.expressions[1].second, 51);
}

TEST_P(MidiExport, ASlideBendsWithinTheRangeAndGoesOnInNewNotes) {
  const Song s = Follow(2);
  const ReadTrack& pulse2 = s.tracks[1];
  ASSERT_GT(pulse2.notes.size(), 1u) << "a slide of six semitones passes the bend range";
  ExpectAtCall(pulse2.notes.front().start, 0, "the slide's start");
  ExpectAtCall(pulse2.notes.back().end, 31, "the slide's end");
  for (size_t i = 1; i < pulse2.notes.size(); ++i)
    EXPECT_EQ(pulse2.notes[i].start, pulse2.notes[i - 1].end) << "the slide goes on without a gap";
  // At each call the sounding note's key and bend give the period's pitch.
  for (int call = 0; call <= 30; ++call) {
    const uint64_t tick = call * kTicks + (console() ? 1 : 0);
    const ReadNote* n = nullptr;
    for (const ReadNote& note : pulse2.notes)
      if (note.start <= tick && tick < note.end) n = &note;
    ASSERT_NE(n, nullptr) << "call " << call;
    const double cents = PulseCents(416 - 4 * call);
    EXPECT_NEAR(Cents(pulse2, *n, tick), cents, 1.0) << "call " << call;
    EXPECT_LE(std::fabs(cents - n->key * 100.0), 200.0) << "call " << call;
  }
  EXPECT_TRUE(s.tracks[0].notes.empty());
}

TEST_P(MidiExport, TheNoiseAndDpcmPlayDrumsOnChannelTen) {
  const Song s = Follow(3, 80);
  const ReadTrack& noise = s.tracks[3];
  struct Hit {
    uint64_t from, to;
    int key, velocity;
  };
  // Period 2: closed hi-hat; 6: snare at loudness 10; 13: bass drum; 4 in
  // short mode: the ride cymbal, or under the default rules (which do not
  // hear the short mode) the snare.
  const Hit hits[] = {{0, 4, 42, 127}, {8, 12, 38, 85}, {16, 20, 36, 127}, {24, 28, console() ? 51 : 38, 127}};
  ASSERT_EQ(noise.notes.size(), std::size(hits));
  for (size_t i = 0; i < std::size(hits); ++i) {
    const std::string what = "hit " + std::to_string(i);
    ExpectAtCall(noise.notes[i].start, hits[i].from, what);
    ExpectAtCall(noise.notes[i].end, hits[i].to, what);
    EXPECT_EQ(noise.notes[i].key, hits[i].key) << what;
    EXPECT_EQ(noise.notes[i].velocity, hits[i].velocity) << what;
  }
  EXPECT_TRUE(noise.bends.empty());
  if (!console()) return;
  // Two samples of 17 bytes at the slowest rate: 17 x 8 x 428 cycles, about
  // 1434 frames or 39 ticks, each its own drum in order of first play.
  const ReadTrack& dpcm = s.tracks[4];
  ASSERT_EQ(dpcm.notes.size(), 2u);
  const uint64_t calls[] = {2, 40};
  const int keys[] = {35, 40};
  for (size_t i = 0; i < 2; ++i) {
    ExpectAtCall(dpcm.notes[i].start, calls[i], "sample " + std::to_string(i));
    EXPECT_EQ(dpcm.notes[i].key, keys[i]);
    EXPECT_NEAR(static_cast<double>(dpcm.notes[i].end - dpcm.notes[i].start), 39.0, 2.0);
  }
}

TEST_P(MidiExport, VoicesAtPeriodsTooLowToSoundMakeNoNotes) {
  const Song s = Follow(4);
  for (const ReadTrack& t : s.tracks) EXPECT_TRUE(t.notes.empty()) << t.name;
}

INSTANTIATE_TEST_SUITE_P(BothRules, MidiExport, ::testing::Values(SoundRules::kSpec, SoundRules::kConsole),
                         [](const ::testing::TestParamInfo<SoundRules>& info) {
                           return info.param == SoundRules::kConsole ? "Console" : "Spec";
                         });

// The console rules' following takes the frames before the machine can next
// change as one; frame by frame, every voice's notes are the same.
TEST(NoteFollowing, QuietStretchesFollowAsFrameByFrame) {
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/midi_notes.nsf", true, order, warnings,
                            error));
  auto set = std::make_unique<InstrumentSet>();
  for (uint32_t song = 1; song <= 3; ++song) {
    SongStart start;
    start.order = &order;
    start.position = song - 1;
    start.set = set.get();
    start.rules = SoundRules::kConsole;
    start.play_period = PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(order.tune(0).image.data()));
    const uint64_t frames = FrameOfPlayCall(start.play_period, 80);
    const Score fast = FollowNotes(start, frames);
    auto m = std::make_unique<Machine>();
    ASSERT_EQ(BeginSong(*m, start), StuckRoutine::kNone);
    std::vector<NoteTracker> trackers;
    for (const VoiceRow& row : kShownVoices) trackers.emplace_back(IsDrumVoice(static_cast<Voice>(row.index)));
    const uint32_t restarts[kVoiceCount] = {};
    std::vector<DmcSampleStart> seen;
    for (uint64_t frame = 0; frame < frames; ++frame) {
      m->pass.song_frames = frame;
      RunConsoleUntil(*m, FrameStartCycle(ConsoleRegion::kNtsc, frame));
      VoiceSample samples[kVoiceCount];
      SampleVoices(m->sound, ConsoleRegion::kNtsc, restarts, seen, samples);
      for (int v = 0; v < kVoiceCount; ++v) trackers[v].Take(frame, samples[v]);
    }
    ASSERT_EQ(fast.voices.size(), size_t{kConsoleVoiceCount});  // the tune names no chip
    for (size_t v = 0; v < fast.voices.size(); ++v) {
      const std::vector<Note> slow = trackers[v].Finish(frames);
      const std::vector<Note>& got = fast.voices[v].notes;
      ASSERT_EQ(got.size(), slow.size()) << "song " << song << " voice " << v;
      for (size_t n = 0; n < slow.size(); ++n) {
        EXPECT_EQ(got[n].start, slow[n].start);
        EXPECT_EQ(got[n].end, slow[n].end);
        EXPECT_EQ(got[n].key, slow[n].key);
        EXPECT_EQ(got[n].pitch.size(), slow[n].pitch.size());
        EXPECT_EQ(got[n].loudness.size(), slow[n].loudness.size());
      }
    }
  }
}

TEST(MidiFile, VariableLengthNumbersAsTheFormatGivesThem) {
  const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
      {0, {0x00}},           {0x40, {0x40}},         {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},  {0x2000, {0xC0, 0x00}}, {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}}, {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, bytes] : cases) {
    std::vector<uint8_t> out;
    AppendVariableLength(out, value);
    EXPECT_EQ(out, bytes) << value;
  }
}

TEST(MidiFile, EventsComeInTimeAndLongWaitsAreCarried) {
  MidiTrack track;
  const uint64_t far = (1ull << 28) + 5;
  track.events.push_back(ChannelEvent(far, 0x80, 3, 60, 0));
  track.events.push_back(ChannelEvent(10, 0x90, 3, 60, 100));
  track.events.push_back(ChannelEvent(10, 0xC0, 3, 7));  // at the same tick: after the note-on, as given
  midi_test::File file;
  std::string error;
  ASSERT_TRUE(midi_test::ReadMidi(MidiFileBytes(96, {track}), file, error)) << error;
  ASSERT_EQ(file.tracks.size(), 1u);
  std::vector<midi_test::Event> channel;
  for (const midi_test::Event& e : file.tracks[0])
    if (e.status != 0xFF) channel.push_back(e);
  ASSERT_EQ(channel.size(), 3u);
  EXPECT_EQ(channel[0].Kind(), 0x90);
  EXPECT_EQ(channel[0].tick, 10u);
  EXPECT_EQ(channel[1].Kind(), 0xC0);
  EXPECT_EQ(channel[2].tick, far);
  EXPECT_EQ(channel[2].Channel(), 3);
  EXPECT_EQ(file.tracks[0].back().type, kMetaEndOfTrack);
  EXPECT_EQ(file.tracks[0].back().tick, far);
}

TEST(MidiFile, MelodicVoicesLeaveChannelTenToTheDrumsAndShareFromTheSixteenth) {
  const std::pair<int, int> cases[] = {{0, 0}, {8, 8}, {9, 10}, {14, 15}, {15, 0}, {16, 1}, {24, 10}};
  for (const auto& [n, channel] : cases) EXPECT_EQ(MelodicChannel(n), channel) << n;
}

}  // namespace

namespace {

// The expansion chips' voices are tracks too, under the console rules, at
// their chip's pitch: on the VRC6 tune, pulse 1 at 440.40 Hz from init,
// pulse 2 at 220.20 Hz from play call 30 and the saw at 221.18 Hz from play
// call 60; the tune's console voices make no notes.
TEST(ChipNotes, TheVrc6VoicesAreTracksAtTheirChipsPitch) {
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(LoadPlayOrder(std::string(CHIPTAPE_TEST_TUNES_DIR) + "/vrc6.nsf", true, order, warnings, error,
                            SoundRules::kConsole));
  auto set = std::make_unique<InstrumentSet>();
  SongStart start;
  start.order = &order;
  start.set = set.get();
  start.rules = SoundRules::kConsole;
  start.play_period = PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(order.tune(0).image.data()));
  const uint64_t frames = FrameOfPlayCall(start.play_period, 90);
  const Score score = FollowNotes(start, frames);
  ASSERT_EQ(score.voices.size(), size_t{kConsoleVoiceCount + 3});
  const struct { double hz; uint64_t from_call; } expected[] = {{440.40, 0}, {220.20, 30}, {221.18, 60}};
  for (int v = 0; v < kConsoleVoiceCount; ++v) EXPECT_TRUE(score.voices[v].notes.empty()) << v;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const VoiceNotes& voice = score.voices[kConsoleVoiceCount + n];
    EXPECT_FALSE(voice.drums);
    ASSERT_EQ(voice.notes.size(), 1u);
    const Note& note = voice.notes[0];
    const double pitch = 69 + 12 * std::log2(expected[n].hz / 440.0);
    EXPECT_EQ(note.key, std::lround(pitch));
    EXPECT_NEAR(note.pitch.front().pitch, pitch, 0.01);
    const uint64_t call = FrameOfPlayCall(start.play_period, expected[n].from_call);
    EXPECT_GE(note.start, expected[n].from_call == 0 ? 0 : call);
    EXPECT_LE(note.start, call + kRoutineFrames);
    EXPECT_EQ(note.end, frames);
  }
}

}  // namespace
