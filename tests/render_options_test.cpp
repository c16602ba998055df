// The renderer's command line: what each option sets, and what is refused.
#include <gtest/gtest.h>

#include "render/render_options.h"
#include "sound/voice_table.h"

using namespace chiptape;

namespace {

// Hands the words straight to the parser, without a program name in front. The vector parameter
// lets a test write a plain brace list. The result carries an outcome, an error text and the
// options, so a test that reads many options first asserts kRun and prints the error if that
// fails.
ParseResult Parse(std::vector<std::string> args) { return ParseRenderOptions(args); }

TEST(RenderOptionsTest, DefaultsNeedOnlyTheTwoFiles) {
  ParseResult r = Parse({"tune.nsf", "set.cfg"});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  const RenderOptions& o = r.options;
  EXPECT_EQ(o.nsf_path, "tune.nsf");
  EXPECT_EQ(o.config_path, "set.cfg");
  EXPECT_EQ(o.output, "");
  // 0 stands for no song chosen. It cannot be typed, because --track accepts 1 to 65535 and
  // refuses 0.
  EXPECT_EQ(o.track, 0u);
  // No length given: the file's, else one found by rendering.
  EXPECT_FALSE(o.length_given || o.length_auto || o.fade_given);
  EXPECT_EQ(o.loops, 2u);
  // Lengths are held as frames at 44100 a second, not as seconds: two seconds of silence are 88200
  // frames, and the 600 second limit is 26460000.
  EXPECT_EQ(o.silence_frames, 2u * 44100u);
  EXPECT_EQ(o.max_frames, 600u * 44100u);
  EXPECT_FALSE(o.header_tempo);
  EXPECT_TRUE(o.smoothing);
  EXPECT_FALSE(o.all || o.stems || o.info || o.check || o.quiet);
  EXPECT_EQ(o.mute_mask, 0);
  EXPECT_TRUE(o.keys.empty());
}

TEST(RenderOptionsTest, EachSpellingOfAValueReachesTheSameField) {
  // Each row sets the same three options, so one set of expectations serves them all. The rows go
  // through a short option with its value apart, a short one with the value joined on, a long one
  // with the value apart, a long one with "=", and lengths written as minutes and seconds.
  const std::vector<std::vector<std::string>> spellings = {
      {"-o", "out.wav", "-t", "3", "-l", "2.5"},
      {"-oout.wav", "-t3", "-l2.5"},
      {"--output", "out.wav", "--track", "3", "--length", "2.5"},
      {"--output=out.wav", "--track=3", "--length=2.5"},
      // As the lines print lengths.
      {"-o", "out.wav", "-t", "3", "-l", "0:02.5"},
      {"-o", "out.wav", "-t", "3", "-l", "0:02.50"},
  };
  // Copied rather than referenced, because the two file names are added to the row below.
  for (auto args : spellings) {
    // The tune goes before the options and the configuration after them, which shows that file
    // names may stand on either side. It also moves the row's first option to args[1], the word
    // the failure message prints.
    args.insert(args.begin(), "a.nsf");
    args.push_back("b.cfg");
    ParseResult r = Parse(args);
    ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error << " for " << args[1];
    EXPECT_EQ(r.options.output, "out.wav");
    EXPECT_EQ(r.options.track, 3u);
    // 2.5 seconds times 44100 is 110250 frames.
    EXPECT_EQ(r.options.frames, 110250u);
    EXPECT_EQ(r.options.nsf_path, "a.nsf");
    EXPECT_EQ(r.options.config_path, "b.cfg");
  }
}

TEST(RenderOptionsTest, LengthsInMinutesAndSeconds) {
  // The fraction counts as part of a second: 1:30.25 is 90.25 s, and 90.25 * 44100 = 3980025
  // frames. 0:00 is accepted and gives 0 frames.
  const struct {
    const char* text;
    uint64_t frames;
  } lengths[] = {{"1:30", 90 * 44100}, {"1:30.25", 3980025}, {"0:00", 0}, {"12:05", 725 * 44100}};
  for (const auto& l : lengths) {
    // The same text goes to --length and --fade, so the two options must read times alike.
    ParseResult r = Parse({"-l", l.text, "--fade", l.text, "a", "b"});
    ASSERT_EQ(r.outcome, ParseOutcome::kRun) << l.text << ": " << r.error;
    EXPECT_EQ(r.options.frames, l.frames) << l.text;
    EXPECT_EQ(r.options.fade_frames, l.frames) << l.text;
  }
  // With a colon there must be minutes before it and exactly two digits of seconds after it, below
  // 60. A second colon, a sign, stray letters or an exponent are refused, even though an exponent
  // is read in plain seconds such as 1e9.
  for (const char* wrong : {"1:5", "1:60", "1:", ":30", "1:30:00", "1:3x", "-1:00", "1:05e3"}) {
    EXPECT_EQ(Parse({"-l", wrong, "a", "b"}).outcome, ParseOutcome::kError) << wrong;
  }
}

TEST(RenderOptionsTest, FlagsListsAndLengths) {
  // Everything is set in one command line, so an option that swallowed its neighbour would shift
  // the values after it. The "--" must come last of the options, because the words behind it are
  // no longer read as such.
  ParseResult r = Parse({"-q", "--all", "--stems", "--no-smooth", "--info", "--check", "--frames", "1000",
                         "--fade", "0.1", "--mute", "pulse1,noise,3", "--trace", "t.txt", "--",
                         "-odd.nsf", "c"});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  const RenderOptions& o = r.options;
  EXPECT_TRUE(o.quiet && o.all && o.stems && o.info && o.check);
  EXPECT_FALSE(o.smoothing);
  EXPECT_EQ(o.frames, 1000u);
  // --frames is taken as a count as it stands, while --fade is in seconds: 0.1 * 44100 = 4410.
  EXPECT_EQ(o.fade_frames, 4410u);
  // A voice can be given by name or by number counted from 1, so 3 is the triangle. The list
  // becomes one mask with a bit for each voice.
  EXPECT_EQ(o.mute_mask, VoiceBit(Voice::kPulse1) | VoiceBit(Voice::kNoise) | VoiceBit(Voice::kTriangle));
  EXPECT_EQ(o.trace_path, "t.txt");
  EXPECT_EQ(o.nsf_path, "-odd.nsf");  // after "--" a word is a file name
  // --solo hears its voices alone, less any --mute leaves out.
  ParseResult solo = Parse({"--solo", "tri,pulse2", "--mute", "p2", "--start", "1.5", "a", "b"});
  ASSERT_EQ(solo.outcome, ParseOutcome::kRun) << solo.error;
  // The short names tri and p2 mean the same voices as the long ones. solo_mask keeps what --solo
  // named, pulse2 included; --mute is not taken out of it here but in MixMuted.
  EXPECT_EQ(solo.options.solo_mask, VoiceBit(Voice::kTriangle) | VoiceBit(Voice::kPulse2));
  // Solo leaves the triangle and pulse2 to be heard, and mute then removes pulse2, so each voice
  // bit but the triangle's is muted.
  EXPECT_EQ(MixMuted(solo.options), kAllVoiceBits & ~VoiceBit(Voice::kTriangle));
  // An empty solo mask means no solo, not that nothing is heard: only the muted voice is left out.
  EXPECT_EQ(MixMuted(Parse({"--mute", "noise", "a", "b"}).options), VoiceBit(Voice::kNoise));
  EXPECT_EQ(solo.options.start_frames, 66150u);
  // A lone "-" is accepted as a value and kept as it is; it stands for standard output.
  EXPECT_EQ(Parse({"-o", "-", "a", "b"}).options.output, "-");
}

TEST(RenderOptionsTest, InfoNeedsNoConfigurationAndTheTuneOptions) {
  // One file name is enough here because --info renders nothing that needs instruments. --json is
  // allowed only in company with --info.
  ParseResult r = Parse({"--info", "--json", "--no-playlist", "--sfx", "tune.nsfe"});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  EXPECT_TRUE(r.options.info && r.options.json && r.options.no_playlist && r.options.sound_effects);
  EXPECT_EQ(r.options.nsf_path, "tune.nsfe");
  EXPECT_EQ(r.options.config_path, "");
  // A configuration given all the same is kept, not refused as one word too many.
  EXPECT_EQ(Parse({"--info", "tune.nsfe", "set.cfg"}).options.config_path, "set.cfg");
}

TEST(RenderOptionsTest, KeysAreOrderedByBlockAndKeepTheirOrderWithinOne) {
  // The blocks are given out of order, and 8 and 9 have three keys each. Sorting must be stable:
  // 8:d, 8:f, 8:a has to stay next song, smoothing, previous song, since the result depends on the
  // order the keys are pressed in. The -l 1 is there because --keys is refused without a length.
  ParseResult r = Parse({"--keys", "20:f,8:d,0:a,8:f,8:a,9:shift-Tab,9:Left,9:3", "-l", "1", "a", "b"});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  const std::vector<std::pair<uint32_t, PlayerKey>> expected = {
      {0, PlayerKey::kPreviousSong}, {8, PlayerKey::kNextSong}, {8, PlayerKey::kToggleSmoothing},
      {8, PlayerKey::kPreviousSong}, {9, PlayerKey::kSelectPrevious}, {9, PlayerKey::kSeekBack},
      {9, PlayerKey::kMuteVoice3}, {20, PlayerKey::kToggleSmoothing}};
  // Asserted, because the loop indexes the parsed keys by the expected count.
  ASSERT_EQ(r.options.keys.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.options.keys[i].block, expected[i].first) << i;
    EXPECT_EQ(r.options.keys[i].key, expected[i].second) << i;
  }
}

TEST(RenderOptionsTest, LengthsToFindAndHowToFindThem) {
  ParseResult r = Parse({"-l", "auto", "--loops", "3", "--silence", "0.5", "--max-length", "90", "--fade", "2",
                         "--tempo", "header", "-j", "4", "--format", "opus", "a", "b"});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  const RenderOptions& o = r.options;
  EXPECT_TRUE(o.length_auto && o.fade_given && o.header_tempo);
  // "auto" sets length_auto alone. length_given is kept for an actual length, so the two tell a
  // wish to search from a known answer.
  EXPECT_FALSE(o.length_given);
  EXPECT_EQ(o.loops, 3u);
  EXPECT_EQ(o.silence_frames, 22050u);
  EXPECT_EQ(o.max_frames, 90u * 44100u);
  EXPECT_EQ(o.fade_frames, 88200u);
  EXPECT_EQ(o.jobs, 4u);
  EXPECT_EQ(o.format, AudioFormat::kOpus);
  // A count of frames is a length given, just as seconds would be.
  EXPECT_TRUE(Parse({"--frames", "10", "a", "b"}).options.length_given);
}

TEST(RenderOptionsTest, HelpAndVersionWinOverEverythingElse) {
  // Help needs no file names, so it has to be answered before the check that a tune was given.
  EXPECT_EQ(Parse({"--help"}).outcome, ParseOutcome::kHelp);
  // Words are read from left to right and the first bad value ends the reading.
  EXPECT_EQ(Parse({"-t", "0", "-h"}).outcome, ParseOutcome::kError);  // refused before -h is seen
  EXPECT_EQ(Parse({"a", "-h"}).outcome, ParseOutcome::kHelp);
  EXPECT_EQ(Parse({"--version"}).outcome, ParseOutcome::kVersion);
  EXPECT_NE(RenderUsage("chiptape-render").find("--keys"), std::string::npos);
}

TEST(RenderOptionsTest, WrongCommandLinesSayWhy) {
  const struct {
    // Options that take a value take the next word even if it starts with a dash. That is why "-l
    // -1" complains about seconds and not about an unknown option '-1'.
    std::vector<std::string> args;
    // A part of the message is enough, so the rest of its wording can change. The parts name the
    // long option even where the short one was typed, as for -t and -j.
    const char* reason;
  } cases[] = {
      {{}, "a tune is needed"},
      {{"--set", "piano", "a"}, "--set takes a bundled set's name (demo, gm, gm-console), not 'piano'"},
      {{"a", "b", "c"}, "unexpected argument 'c'"},
      {{"--bogus", "a", "b"}, "unknown option '--bogus'"},
      {{"-x", "a", "b"}, "unknown option '-x'"},
      {{"a", "b", "--output"}, "option '--output' needs a value"},
      {{"a", "b", "-o"}, "option '-o' needs a value"},
      {{"--all=yes", "a", "b"}, "option '--all' takes no value"},
      {{"-t", "65536", "a", "b"}, "--track takes a song number from 1 to 65535"},
      {{"--json", "a", "b"}, "--json goes with --info"},
      {{"--info", "--check"}, "a tune is needed"},
      {{"-t", "x", "a", "b"}, "--track takes a song number"},
      {{"-l", "-1", "a", "b"}, "--length takes seconds"},
      {{"-l", "nan", "a", "b"}, "--length takes seconds"},
      {{"-l", "1e9", "a", "b"}, "one WAV file takes at most"},
      // The format the file is written in, however it is named.
      {{"-l", "1e9", "--format", "flac", "a", "b"}, "one FLAC file takes at most"},
      {{"-o", "x.mp3", "--max-length", "1e9", "a", "b"}, "one MP3 file takes at most"},
      {{"--frames", "1.5", "a", "b"}, "--frames takes a whole number"},
      {{"--frames", "2000000000", "a", "b"}, "one WAV file takes at most"},
      {{"--fade", "x", "a", "b"}, "--fade takes seconds"},
      {{"--mute", "pulse1,bass", "a", "b"}, "not 'bass'"},
      {{"--mute", "", "a", "b"}, "--mute takes voices"},
      {{"--keys", "8:x", "a", "b"}, "not '8:x'"},
      {{"--keys", "8:+", "a", "b"}, "not '8:+'"},  // the volume changes no file
      {{"--solo", "bass", "a", "b"}, "--solo takes voices"},
      {{"--solo", "dpcm", "a", "b"}, "--solo takes voices pulse1, pulse2, triangle, noise (dpcm with --sound console)"},
      {{"--start", "-2", "a", "b"}, "--start takes a number of seconds"},
      {{"--keys", "8d", "a", "b"}, "not '8d'"},
      {{"--keys", "-1:d", "a", "b"}, "not '-1:d'"},
      {{"-l", "1", "--frames", "5", "a", "b"}, "give --length or --frames, not both"},
      {{"--all", "-t", "2", "a", "b"}, "leave out --track"},
      {{"--all", "-o", "-", "a", "b"}, "standard output can take only one"},
      {{"--stems", "-o", "-", "a", "b"}, "standard output can take only one"},
      {{"-l", "auto", "--frames", "5", "a", "b"}, "give --length auto or a length, not both"},
      {{"--keys", "8:d", "a", "b"}, "--keys needs a length"},
      {{"--loops", "0", "a", "b"}, "--loops takes how often"},
      {{"--silence", "0", "a", "b"}, "--silence takes seconds"},
      {{"--max-length", "x", "a", "b"}, "--max-length takes seconds"},
      {{"--tempo", "pal", "a", "b"}, "--tempo takes header or 720"},
      {{"-j", "0", "a", "b"}, "--jobs takes a number"},
      {{"--format", "aiff", "a", "b"}, "--format takes wav, flac"},
      {{"--trace", "-", "-o", "-", "a", "b"}, "cannot both go to standard output"},
      {{"--trace", "-", "--all", "a", "b"}, "standard output can take only one"},
  };
  // The size limits are checked after the whole line is read: "-l 1e9 --format flac" names FLAC
  // although the format comes after the length. 2000000000 frames are refused for WAV because at 4
  // bytes each they make 8000000000 bytes, more than the header's 32-bit size can hold.
  for (const auto& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_EQ(r.outcome, ParseOutcome::kError) << c.reason;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

}  // namespace
