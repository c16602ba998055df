// Playlists: each line's fields, the forms writers use, a playlist across
// files found beside it, and what a and d and --all do with the entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/now_playing.h"
#include "playback/play_order.h"
#include "playback/player_loop.h"
#include "sound/output_ring.h"
#include "sound/sound_start.h"
#include "tune/playlist_reader.h"
#include "tune_writer.h"

using namespace chiptape;

namespace {

using namespace tunew;

// The size goes along with the pointer, so the reader must stop at the last byte by itself; the
// rows of the next test end without a newline.
Playlist Read(const std::string& text) {
  return ReadPlaylist(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Loops are folded into the length. With a loop time the song plays once and the loop is added for
// each further pass: 1:00 with 0:20 three times is 60000 + 2 * 20000 = 100000. A loop ending in
// '-' gives the point it starts from, so 0:15- in a song of 1:00 is a loop of 45 seconds, and two
// passes make 105000. A bare '-' loops the whole song, so 0:30 twice is 60000.
TEST(PlaylistReaderTest, SongLinesInTheFormsWritersUse) {
  const struct {
    const char* name;
    std::string line;
    uint32_t track;
    bool hex;
    const char* title;
    // Empty when the line gives no time or one that cannot be read. A bad time costs only that
    // field and a warning; the line itself is kept.
    std::optional<int64_t> length, fade;
    const char* warning;  // "" for none
  } rows[] = {
      {"m3u-minimal-line", "a.nsf::NSF,3", 3, false, "", {}, {}, ""},
      {"full", "a.nsf::nsf,2,Boss,1:23.450,,0:05,", 2, false, "Boss", 83450, 5000, ""},
      {"m3u-extra-fields", "a.nsf::NSF,1,T,10,,2,1,50,50,50", 1, false, "T", 10000, 2000, ""},
      {"m3u-escaped-title", "a.nsf::NSF,1,Fight\\, Run \\\\ Hide,0:30", 1, false, "Fight, Run \\ Hide", 30000, {}, ""},
      {"m3u-raw-comma", "a.nsf::NSF,1,Hello, World,0:30", 1, false, "Hello, World", 30000, {}, "comma in its title"},
      {"raw-comma-before-a-field", " a.nsf::NSF, 1, Intro, 1:00, -, 3", 1, false, "Intro", 60000, 3000, ""},
      {"fraction", "a.nsf::NSF,1,,2.5", 1, false, "", 2500, {}, ""},
      {"hours", "a.nsf::NSF,1,,1:02:03", 1, false, "", 3723000, {}, ""},
      {"loop-times-count", "a.nsf::NSF,1,,1:00,0:20,,3", 1, false, "", 100000, {}, ""},
      {"loop-start", "a.nsf::NSF,1,,1:00,0:15-,,2", 1, false, "", 105000, {}, ""},
      {"loop-whole-song", "a.nsf::NSF,1,,0:30,-,,2", 1, false, "", 60000, {}, ""},
      {"hex-track", "a.nsf::NSF,$0A", 10, true, "", {}, {}, ""},
      {"m3u-negative-time", "a.nsf::NSF,1,,-0:05", 1, false, "", {}, {}, "time '-0:05' that cannot be read"},
      {"m3u-bad-time", "a.nsf::NSF,1,,1:2x", 1, false, "", {}, {}, "time '1:2x' that cannot be read"},
      {"m3u-huge-time", "a.nsf::NSF,1,,99999:00:00", 1, false, "", {}, {}, "time '99999:00:00'"},
      {"bad-fade", "a.nsf::NSF,1,,1:00,,1.2345", 1, false, "", 60000, {}, "fade '1.2345'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Playlist p = Read(row.line);
    ASSERT_EQ(p.lines.size(), 1u);
    const PlaylistLine& l = p.lines[0];
    EXPECT_EQ(l.path, "a.nsf");
    EXPECT_FALSE(l.whole_file);
    EXPECT_EQ(l.track, row.track);
    EXPECT_EQ(l.track_hex, row.hex);
    EXPECT_EQ(l.title, row.title);
    // Comparing optionals tells an empty one from a zero, so a row with {} fails if a missing time
    // is read as 0.
    EXPECT_EQ(l.length_ms, row.length);
    EXPECT_EQ(l.fade_ms, row.fade);
    if (*row.warning == '\0') {
      // gtest evaluates the message only when the check fails, and then there is a warning to
      // print.
      EXPECT_TRUE(p.warnings.empty()) << p.warnings[0];
    } else {
      ASSERT_EQ(p.warnings.size(), 1u);
      EXPECT_NE(p.warnings[0].find(row.warning), std::string::npos) << p.warnings[0];
      EXPECT_EQ(p.warnings[0].rfind("line 1 ", 0), 0u) << p.warnings[0];
    }
  }
}

TEST(PlaylistReaderTest, LinesSkippedCommentsTagsAndWrappings) {
  Playlist p = Read(
      "\xEF\xBB\xBF#EXTM3U\r\n"
      "# @TITLE  Great Game\r\n"
      "# Artist: Somebody\r\n"
      "\r\n"
      "dir\\a.nsf::GBS,1\r\n"        // line 5: another player's
      "a.nsf::NSF,one\r"             // line 6: not a number
      "a.nsf::NSF,0\n"               // line 7: decimal counts from 1
      "#EXTINF:123,ignored\n"
      "dir\\plain.nsfe\n");          // line 9: every song of the file
  EXPECT_EQ(p.tags, (std::vector<std::pair<std::string, std::string>>{{"TITLE", "Great Game"}, {"ARTIST", "Somebody"}}));
  ASSERT_EQ(p.warnings.size(), 3u);
  EXPECT_EQ(p.warnings[0], "line 5 is for another kind of file (::GBS); skipped");
  EXPECT_EQ(p.warnings[1], "line 6 names track 'one', which is not a number; skipped");
  EXPECT_EQ(p.warnings[2], "line 7 names track 0, but tracks count from 1; skipped");
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].line, 9u);
  EXPECT_EQ(p.lines[0].path, "dir/plain.nsfe");
  EXPECT_TRUE(p.lines[0].whole_file);

  // In a .pls only the File1 value is read as a playlist line. The section name, the count and the
  // version give neither entries nor warnings, and Title1 does not replace the title inside File1.
  Playlist pls = Read("[playlist]\nNumberOfEntries=1\nFile1=a.nsf::NSF,2,Title\nTitle1=x\nVersion=2\n");
  ASSERT_EQ(pls.lines.size(), 1u);
  EXPECT_EQ(pls.lines[0].track, 2u);
  EXPECT_EQ(pls.lines[0].title, "Title");
  EXPECT_TRUE(pls.warnings.empty());

  Playlist cp932 = Read("a.nsf::NSF,1,\x83\x65\x83\x58\x83\x67\n");  // テスト
  ASSERT_EQ(cp932.lines.size(), 1u);
  EXPECT_EQ(cp932.lines[0].title, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
}

// A 0 among the tracks means counting from 0, and a track equal to its file's song count means
// counting from 1. {1, 2} in files of three songs fits both, so 0 is taken and the result is
// marked ambiguous; with no lines, 0 is taken without that mark.
TEST(PlaylistReaderTest, HexTracksCountFromZeroUnlessOnlyOneBasedFits) {
  auto lines = [](std::initializer_list<uint32_t> tracks) {
    std::vector<PlaylistLine> out;
    for (uint32_t t : tracks) {
      PlaylistLine l;
      l.track = t;
      l.track_hex = true;
      out.push_back(l);
    }
    return out;
  };
  const struct { std::vector<PlaylistLine> lines; uint32_t first; bool ambiguous; } cases[] = {
      {lines({0, 1, 2}), 0, false},
      {lines({1, 2, 3}), 1, false},  // $03 of three songs: only counting from 1 reaches it
      {lines({1, 2}), 0, true},
      {{}, 0, false},
  };
  for (const auto& c : cases) {
    HexTrackBase base = FindHexTrackBase(c.lines, std::vector<uint32_t>(c.lines.size(), 3));
    EXPECT_EQ(base.first, c.first);
    EXPECT_EQ(base.ambiguous, c.ambiguous);
  }
}

// A tune whose init (at init) and play are RTS, with count songs.
Bytes TuneFile(uint16_t init, uint8_t songs) {
  Header h;
  h.songs = songs, h.init = init, h.play = init;
  // Fills from $8000 through init with RTS, so the routine is the last byte: init $8010 makes $10
  // + 1 = 17 bytes. init must not be below $8000.
  return NsfHeader(h) + Bytes(init - 0x8000 + 1, 0x60);
}

// Gives each test a fresh directory with two tunes and a file that is none. The tunes differ in
// init address, $8000 and $8010, so a test can tell from the driver stub which one is loaded.
class PlaylistFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Tests in
    // one process share the name, which works because TearDown removes the directory before the
    // next SetUp.
    dir_ = std::filesystem::temp_directory_path() / ("chiptape-playlist-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    Write("a.nsf", TuneFile(0x8000, 3));
    Bytes b = NsfeFromNsf(TuneFile(0x8010, 2), {Chunk("tlbl", Strings({"First", "Second"})),
                                                 Chunk("time", Times({61000, 62000})), Chunk("psfx", {1})});
    Write("sub/b.nsfe", b);
    Write("notes.txt", Text("not a tune"));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const Bytes& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads it.
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(PlaylistFilesTest, EntriesComeFromEveryFileInOrderAndBadLinesAreSkipped) {
  Write("list.m3u", Text("sub\\b.nsfe::NSF,2,Boss\\, Final,1:00,,0:03\n"  // 1
                         "a.nsf::NSF,3\n"                                  // 2
                         "missing.nsf::NSF,1\n"                            // 3
                         "a.nsf::NSF,x\n"                                  // 4
                         "a.nsf::NSF,4\n"                                  // 5
                         "notes.txt::NSF,1\n"                              // 6
                         "sub/b.nsfe\n"));                                 // 7
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(LoadPlayOrder(Path("list.m3u"), true, order, warnings, error)) << error;
  ASSERT_TRUE(order.is_playlist());
  ASSERT_EQ(order.size(), 4u);
  // Both spellings of sub/b.nsfe, with a backslash and with a slash, lead to one loaded tune that
  // its three entries share.
  ASSERT_EQ(order.tune_count(), 2u);
  const std::string b = Path("sub/b.nsfe"), a = Path("a.nsf");
  const struct { std::string file; uint8_t song; const char* title; std::optional<int64_t> length; bool sfx; } want[] = {
      {b, 1, "Boss, Final", 60000, true}, {a, 2, "", {}, false}, {b, 0, "First", 61000, false},
      {b, 1, "Second", 62000, true}};
  for (uint32_t p = 0; p < 4; ++p) {
    PlayEntry e = order.At(p);
    EXPECT_EQ(order.tune(e.tune).path, want[p].file) << p;
    EXPECT_EQ(e.song, want[p].song) << p;
    EXPECT_EQ(e.title, want[p].title) << p;
    EXPECT_EQ(e.length_ms, want[p].length) << p;
    EXPECT_EQ(e.sound_effect, want[p].sfx) << p;
  }
  EXPECT_EQ(order.At(0).fade_ms, 3000);
  const std::string list = Path("list.m3u");
  // Not in line order: what the line reader finds comes first, then files that cannot be played,
  // then tracks past a file's song count.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          list + " line 4 names track 'x', which is not a number; skipped",
                          list + " line 3 names missing.nsf, which cannot be played (No such file or directory); skipped",
                          list + " line 6 names notes.txt, which cannot be played (not an NSF file (no NESM or NSFE "
                                 "signature)); skipped",
                          list + " line 5 names track 4, but a.nsf has 3 songs; skipped"}));
  // These are positions in the order, not song numbers. Without sound effects 0 and 3 drop out, as
  // both are song 1 of b.
  EXPECT_EQ(order.All(false), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(order.All(true), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(PlaylistFilesTest, APlaylistWithNothingToPlayIsRefused) {
  Write("empty.m3u", Text("#EXTM3U\nmissing.nsf\n"));
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  // A missing file is only a warning while other entries remain, as in the test above; here none
  // does, so the load itself fails.
  EXPECT_FALSE(LoadPlayOrder(Path("empty.m3u"), true, order, warnings, error));
  EXPECT_EQ(error, "no playable entries");
}

TEST_F(PlaylistFilesTest, KeysStepThroughEntriesAcrossFilesAndWrap) {
  Write("list.m3u", Text("a.nsf::NSF,2\nsub/b.nsfe::NSF,2\na.nsf::NSF,3\n"));
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(LoadPlayOrder(Path("list.m3u"), true, order, warnings, error)) << error;
  auto m = std::make_unique<Machine>();
  OutputRing ring;
  LoadOrderEntry(*m, order, order.First());
  m->sound = StartedSound(EmptyInstrumentSet());
  ASSERT_EQ(BeginOrder(*m), StuckRoutine::kNone);
  // The stub holds each run's song (byte 1) and init address (bytes 3-4).
  const DriverStubBytes& stub = m->memory.stub;
  // stub is a reference, so each call reads what the latest pass left there. The address is stored
  // low byte first: $10 and $80 make $8010.
  auto now = [&] { return std::make_tuple(m->pass.position, stub[1], stub[3] | stub[4] << 8); };
  EXPECT_EQ(now(), std::make_tuple(0u, uint8_t{1}, 0x8000));
  const struct { PlayerKey key; uint32_t position; uint8_t song; int init; } steps[] = {
      {PlayerKey::kNextSong, 1, 1, 0x8010},      // into the other file
      {PlayerKey::kNextSong, 2, 2, 0x8000},      // and back
      {PlayerKey::kNextSong, 0, 1, 0x8000},      // wrapping at the end
      {PlayerKey::kPreviousSong, 2, 2, 0x8000},  // and at the start
      {PlayerKey::kPreviousSong, 1, 1, 0x8010},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(PlayerPass(*m, ring, s.key).stuck, StuckRoutine::kNone);
    EXPECT_EQ(now(), std::make_tuple(s.position, s.song, s.init));
    ASSERT_NE(m->memory.image.file, nullptr);
    EXPECT_EQ(*m->memory.image.file, order.tune(order.At(s.position).tune).image) << "the entry's file is loaded";
  }
  // The window counts entries and names the song from the entry's file.
  NowPlaying shown = DescribeNowPlaying(*m);
  // Shown counting from 1, so position 1 is entry 2. The count of 3 is the list's, while b.nsfe
  // itself has two songs.
  EXPECT_EQ(shown.song, 2u);
  EXPECT_EQ(shown.song_count, 3u);
  EXPECT_EQ(shown.song_name, "Second");
}

// The plst chunk names song 3 twice and both stay. The order has three entries although the tune
// has four songs.
TEST_F(PlaylistFilesTest, AnNsfeOwnPlaylistUnlessItIsTurnedOff) {
  Write("c.nsfe", NsfeFromNsf(TuneFile(0x8000, 4), {Chunk("plst", {3, 0, 3})}));
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(LoadPlayOrder(Path("c.nsfe"), true, order, warnings, error)) << error;
  EXPECT_TRUE(order.is_playlist());
  EXPECT_EQ(order.size(), 3u);
  EXPECT_EQ(order.First(), 0u);
  EXPECT_EQ(order.At(2).song, 3);
  EXPECT_EQ(order.Step(0, PlayerKey::kPreviousSong), 2u);

  // The same order object is used again, so a load has to replace what the last one left: four
  // songs now, in the file's order, and no wrapping at either end.
  ASSERT_TRUE(LoadPlayOrder(Path("c.nsfe"), false, order, warnings, error)) << error;
  EXPECT_FALSE(order.is_playlist());
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(order.At(2).song, 2);
  EXPECT_EQ(order.Step(0, PlayerKey::kPreviousSong), 0u);
  EXPECT_EQ(order.Step(3, PlayerKey::kNextSong), 4u) << "past the file's count, as the player always went";
}

}  // namespace
