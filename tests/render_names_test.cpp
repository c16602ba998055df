// The names of the files a run writes: patterns, defaults, unsafe
// characters, clashes, extensions and stems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/output/output_names.h"
#include "render/render_options.h"

using namespace chiptape;

namespace {

// The game's name has a dot in it on purpose: code that took everything after the last dot for an
// extension would split "Dr. Mario" in the wrong place.
SongFacts Song(uint32_t number, const std::string& name) {
  SongFacts s;
  s.game = "Dr. Mario";
  s.artist = "H. Tanaka";
  s.name = name;
  s.number = number;
  s.file_stem = "dr-mario";
  return s;
}

std::vector<std::string> Paths(const std::string& output, bool all, std::vector<SongFacts> songs,
                               std::optional<AudioFormat> format = std::nullopt) {
  RenderOptions o;
  o.output = output;
  o.all = all;
  o.format = format;
  return SongOutputPaths(NamingOf(o), songs);
}

using Names = std::vector<std::string>;

// One named song is enough to give the whole run names with titles, so song 3 becomes "song 3"
// there. If no song has a name, "<?>" included, the file's stem and the number are used.
TEST(RenderNames, PatternsDefaultsAndPlainNames) {
  const std::vector<SongFacts> named = {Song(1, "Fever"), Song(2, "Chill: Remix / Live"), Song(3, "")};
  const std::vector<SongFacts> unnamed = {Song(1, ""), Song(2, "<?>")};
  struct Case {
    const char* what;
    Names got, want;
  };
  // A slash in a song's name becomes "_", so a title cannot open a directory, while a slash in the
  // pattern does. In "%n-%t%%.ogg", song 1 gives "01", "Fever" and a plain percent sign. Where
  // "%g.flac" gives three songs one name, the first keeps it and the others get (2) and (3).
  const Case cases[] = {
      {"default with names, the unnamed song as song N, unsafe characters replaced",
       Paths("", true, named),
       {"Dr. Mario - 01 Fever.wav", "Dr. Mario - 02 Chill_ Remix _ Live.wav", "Dr. Mario - 03 song 3.wav"}},
      {"default without names", Paths("", true, unnamed), {"dr-mario-01.wav", "dr-mario-02.wav"}},
      {"the format's extension", Paths("", true, unnamed, AudioFormat::kFlac), {"dr-mario-01.flac", "dr-mario-02.flac"}},
      {"a pattern; its own slashes stay", Paths("out/%a/%n-%t%%.ogg", true, {named[0]}), {"out/H. Tanaka/01-Fever%.ogg"}},
      {"-o without % under --all", Paths("mix.wav", true, unnamed), {"mix-01.wav", "mix-02.wav"}},
      {"the number before an output format's extension only", Paths("Dr. Mario", true, unnamed),
       {"Dr. Mario-01", "Dr. Mario-02"}},
      {"-o without --all is the file", Paths("boss.mp3", false, {named[0]}), {"boss.mp3"}},
      {"clashes get a number", Paths("%g.flac", true, named), {"Dr. Mario.flac", "Dr. Mario (2).flac", "Dr. Mario (3).flac"}},
  };
  // The paths were already made while the table was built; the text in what tells which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RenderNames, NotesFilesAreNamedAsTheAudioIs) {
  const std::vector<SongFacts> songs = {Song(1, "Fever"), Song(2, "Fever")};
  // The number goes before .mid although that is no audio format, unlike the ending of "Dr. Mario"
  // among the audio names.
  EXPECT_EQ(SongSidePaths("notes.mid", true, songs), (Names{"notes-01.mid", "notes-02.mid"}));
  EXPECT_EQ(SongSidePaths("roll.svg", false, {songs[0]}), (Names{"roll.svg"}));
  // Both songs are called Fever, but %n already tells them apart, so no clash number is added. The
  // next pattern lacks it and needs one.
  EXPECT_EQ(SongSidePaths("%n %t.mid", true, songs), (Names{"01 Fever.mid", "02 Fever.mid"}));
  EXPECT_EQ(SongSidePaths("%t.png", true, songs), (Names{"Fever.png", "Fever (2).png"}));
}

TEST(RenderNames, StemsFollowTheSongsName) {
  EXPECT_EQ(StemPath("Dr. Mario - 01 Fever.flac", "-noise"), "Dr. Mario - 01 Fever-noise.flac");
  // Without an audio extension the suffix goes at the very end; the dot after "Dr" does not count.
  EXPECT_EQ(StemPath("Dr. Mario (2)", "-pulse1"), "Dr. Mario (2)-pulse1");
  // The extension keeps its dot and its capitals, so the two parts joined give the path back. The
  // dot in the directory's name is passed over.
  EXPECT_EQ(SplitAudioExtension("a.b/c.OPUS"), (std::pair<std::string, std::string>{"a.b/c", ".OPUS"}));
}

}  // namespace
