// Every output format read back through libsndfile: its length, channels
// and rate, and the tags; and the WAV writer's bytes through the same road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "playback/play_order.h"
#include "render/output/audio_formats.h"
#include "render/render_file.h"
#include "render/render_options.h"
#include "render/output/song_names.h"

using namespace chiptape;

namespace {

const std::string kTune = std::string(CHIPTAPE_TEST_TUNES_DIR) + "/linear.nsf";
const std::string kConfig = std::string(CHIPTAPE_DEMO_DIR) + "/instruments.cfg";

std::string TempPath(const std::string& name) {
  return std::string(CHIPTAPE_TEST_BINARY_DIR) + "/render_formats_" + name;
}

// The request counts songs from 1, while FactsOf takes a position from 0: track 2 goes with
// position 1, and the tags read back as song 2. A changed song must change all three places.
int Render(const std::string& output, uint64_t frames) {
  RenderOptions o;
  o.nsf_path = kTune;
  o.config_path = kConfig;
  o.output = output;
  o.frames = frames;
  o.length_given = true;
  o.track = 2;
  o.quiet = true;
  PlayOrder order;
  std::vector<std::string> warnings;
  std::string error;
  // EXPECT rather than ASSERT, because an ASSERT returns without a value and so does not compile
  // in a function that returns int. A failed load is recorded and the render still goes ahead.
  EXPECT_TRUE(LoadPlayOrder(kTune, true, order, warnings, error)) << error;
  auto set = std::make_unique<InstrumentSet>();
  EXPECT_TRUE(LoadInstrumentConfig(kConfig.c_str(), *set, nullptr).ok());
  Session session{o, order, *set};
  return RenderToFile(session, RenderRequest{2, "", 0, false, output, TagsFor(FactsOf(order, 1, kTune))});
}

TEST(RenderFormats, EachDecodesToItsLengthWithItsTags) {
  constexpr uint64_t kFrames = 44100;
  struct Case {
    const char* extension;
    int rate;
    int64_t slack;  // frames an encoder may add or drop at the ends
  };
  // Opus decodes at 48000 Hz, so its one second is 48000 frames, not 44100. The first three
  // formats must keep the length to the frame.
  const Case cases[] = {{".wav", 44100, 0}, {".flac", 44100, 0}, {".ogg", 44100, 0},
                        {".opus", 48000, 1000}, {".mp3", 44100, 2400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string path = TempPath(std::string("song") + c.extension);
    ASSERT_EQ(Render(path, kFrames), 0);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, c.rate);
    // Rounded, not cut: 48000 / 44100.0 has no exact double, so the product may fall just under
    // 48000 and a plain cast would then give 47999.
    const int64_t expected = static_cast<int64_t>(std::llround(kFrames * (c.rate / 44100.0)));
    // Read through: some decoders know their length only at the end.
    std::vector<short> samples(4096 * 2);
    int64_t frames = 0;
    double energy = 0;
    // sf_readf_short counts frames, not samples: 4096 frames of two channels fill the vector's
    // 8192 shorts. The last read may be shorter and leaves old samples behind it, so the inner
    // loop stops at n * 2.
    for (sf_count_t n; (n = sf_readf_short(file, samples.data(), 4096)) > 0; frames += n) {
      for (sf_count_t i = 0; i < n * 2; ++i) energy += std::abs(samples[i]);
    }
    EXPECT_LE(std::llabs(frames - expected), c.slack) << frames;
    // A file of the right length can still hold nothing but zeros, which the length check would
    // let pass.
    EXPECT_GT(energy, 0) << "silent";
    if (std::string(c.extension) != ".wav") {
      // sf_get_string gives null for a tag the file lacks, and a std::string must not be made from
      // null. The empty text then fails the comparison instead of crashing the test.
      auto tag = [&](int id) {
        const char* text = sf_get_string(file, id);
        return std::string(text != nullptr ? text : "");
      };
      EXPECT_EQ(tag(SF_STR_TITLE), "linear song 2");
      EXPECT_EQ(tag(SF_STR_ALBUM), "linear");
      EXPECT_EQ(tag(SF_STR_TRACKNUMBER), "2");
    }
    sf_close(file);
    // A failed ASSERT above leaves the test before this line, so the file that caused it stays in
    // the build directory.
    std::remove(path.c_str());
  }
}

// libsndfile's MP3 encoder writes no copyright (and ID3v1 cuts texts at 30
// bytes): the ID3v2 tag in front carries every tag whole, and the file
// still decodes to its length.
TEST(RenderFormats, AnMp3CarriesTheCopyrightInFront) {
  const std::string path = TempPath("tagged.mp3");
  // The title is 39 bytes long, nine more than an ID3v1 field holds, so finding it whole below
  // proves that it came from the longer tag.
  const SongTags tags{"A title longer than thirty bytes, whole", "Album", "Artist", "1990 Someone", 7};
  EncodedOutput out;
  std::string error;
  ASSERT_TRUE(out.Open(path, AudioFormat::kMp3, tags, error)) << error;
  const std::vector<StereoFrame> frames(44100, StereoFrame{1000, -1000});
  ASSERT_TRUE(out.Write(frames.data(), static_cast<uint32_t>(frames.size()), error)) << error;
  ASSERT_TRUE(out.Close(error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.compare(0, 4, std::string("ID3\x04", 4)), 0);
  // The lengths are given because the texts hold zero bytes, at which a plain C string would end.
  // Each frame is a name, a four-byte size, two flag bytes and the encoding byte 3 for UTF-8. The
  // size counts the encoding byte: 0x0d is 1 + 12 for "1990 Someone", and 2 is 1 + 1 for "7". The
  // text is a literal of its own, since digits straight after \x03 would be read as part of the
  // escape.
  for (const std::string& frame : {std::string("TCOP\0\0\0\x0d\0\0\x03", 11) + "1990 Someone",
                                  std::string("TRCK\0\0\0\x02\0\0\x03", 11) + "7",
                                  std::string("TIT2", 4)}) {
    EXPECT_NE(bytes.find(frame), std::string::npos) << frame;
  }
  EXPECT_NE(bytes.find(tags.title), std::string::npos);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<short> samples(4096 * 2);
  int64_t read = 0;
  for (sf_count_t n; (n = sf_readf_short(file, samples.data(), 4096)) > 0;) read += n;
  EXPECT_LE(std::llabs(read - 44100), 2400);
  sf_close(file);
  std::remove(path.c_str());
}

// The title is the song's name if it has one, else the game and the number, else the file's stem
// and the number. The facts are changed step by step to reach each case, so the order of the
// assignments matters.
TEST(RenderFormats, TagsTakeTheSongsNameAndLeaveOutFillers) {
  SongFacts facts;
  facts.game = "Game";
  facts.artist = "<?>";
  facts.copyright = "1990 Someone";
  facts.number = 3;
  facts.file_stem = "rip";
  SongTags tags = TagsFor(facts);
  EXPECT_EQ(tags.title, "Game song 3");
  EXPECT_EQ(tags.artist, "");
  EXPECT_EQ(tags.copyright, "1990 Someone");
  EXPECT_EQ(tags.track, 3u);
  facts.name = "Overworld";
  // Both "?" and "<?>" count as fillers. The game stays a filler for the last check, which is why
  // the title there falls back to "rip".
  facts.game = "?";
  tags = TagsFor(facts);
  EXPECT_EQ(tags.title, "Overworld");
  EXPECT_EQ(tags.album, "");
  facts.name = "";
  EXPECT_EQ(TagsFor(facts).title, "rip song 3");
}

TEST(RenderFormats, ChosenByNameOrExtension) {
  EXPECT_EQ(AudioFormatNamed("FLAC"), AudioFormat::kFlac);
  EXPECT_EQ(AudioFormatNamed("aiff"), std::nullopt);
  EXPECT_EQ(AudioFormatOfPath("a/b.Opus"), AudioFormat::kOpus);
  // A dot alone makes no extension: " Mario" names no format. In the next case nothing stands
  // before the dot, so ".mp3" is a file's whole name.
  EXPECT_EQ(AudioFormatOfPath("Dr. Mario"), std::nullopt);
  EXPECT_EQ(AudioFormatOfPath(".mp3"), std::nullopt);
}

}  // namespace
