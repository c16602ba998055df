// What the player's window shows in words: header text made safe, the song
// line, the time, the voices' slots, and the sounds the tune asks for that
// are not played.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "nsf/nsf_image.h"
#include "nsf/nsf_text.h"
#include "playback/machine.h"
#include "playback/now_playing.h"

using namespace chiptape;

namespace {

// Returns HeaderText's reading of a header field that starts with these bytes and is zero-filled
// after them.
std::string Text(const std::string& bytes) {
  uint8_t field[kNsfTextSize] = {};
  // Input longer than the field is cut here: 31 x's and two more bytes make 33, so only the lead
  // byte \xE3 gets in, and it shows as one question mark.
  std::memcpy(field, bytes.data(), std::min<size_t>(bytes.size(), kNsfTextSize));
  return HeaderText(field);
}

// Each rejected byte gets its own mark, so the three bytes of a surrogate show as three question
// marks, not one.
TEST(HeaderTextTest, KeepsWellFormedUtf8AndMarksEverythingElse) {
  const struct {
    std::string field, shown;
  } cases[] = {
      {"Mega Tune", "Mega Tune"},
      {"\xE3\x83\xA1\xE3\x82\xAC", "\xE3\x83\xA1\xE3\x82\xAC"},  // katakana kept
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"tab\there\x7F", "tab?here?"},                              // control bytes
      {"\x82\xA0 sjis", "?? sjis"},                                // not UTF-8
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "?? ??? ????"},   // overlong, surrogate, too high
      {std::string(31, 'x') + "\xE3\x83", std::string(31, 'x') + "?"},  // cut at the field's end
      {std::string(32, 'y'), std::string(32, 'y')},                // no NUL at all
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.field), c.shown) << c.field;
}

class NowPlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.sound.set = set.get();
    // The smallest image used here: a zeroed header and one program byte. The zeros also end the
    // text fields, which are copied in without a NUL.
    std::vector<uint8_t> nsf(kNsfHeaderSize + 1, 0);
    std::memcpy(nsf.data() + kNsfTitle, "Title", 5);
    std::memcpy(nsf.data() + kNsfArtist, "Artist", 6);
    std::memcpy(nsf.data() + kNsfCopyright, "1987", 4);
    nsf[kNsfSongCount] = 3;
    // The address is stored low byte first, so this high byte makes it 0x8000.
    nsf[kNsfLoadAddress + 1] = 0x80;
    ASSERT_TRUE(LoadNsfBytes(m.memory, nsf).ok());
  }

  // Declared before the machine, which holds a bare pointer to it, so that it is destroyed after
  // the machine.
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
  Machine m;
};

// current_song counts from 0, so with three songs 2 is the last and 3 the first past it. At 255
// the shown number is 256, which no longer fits a byte.
TEST_F(NowPlayingTest, TheSongLineCountsFromOneAndSaysWhenPastTheLast) {
  const struct {
    uint8_t current;
    const char* line;
  } cases[] = {{0, "song 1 of 3"}, {2, "song 3 of 3"}, {3, "song 4 of 3, past the file's last song"},
               {255, "song 256 of 3, past the file's last song"}};
  for (const auto& c : cases) {
    m.pass.current_song = c.current;
    const NowPlaying now = DescribeNowPlaying(m);
    EXPECT_EQ(SongLine(now), c.line);
    EXPECT_EQ(now.title, "Title");
    EXPECT_EQ(now.artist, "Artist");
    EXPECT_EQ(now.copyright, "1987");
  }
}

// Part seconds are dropped, at 44100 frames a second, and minutes run on past an hour: 3600
// seconds show as 60:00.
TEST_F(NowPlayingTest, PlayTimeIsMinutesAndWholeSeconds) {
  const struct {
    uint64_t frames;
    const char* shown;
  } cases[] = {{0, "0:00"}, {44099, "0:00"}, {44100, "0:01"}, {44100 * 61, "1:01"}, {44100 * 3600, "60:00"}};
  for (const auto& c : cases) EXPECT_EQ(PlayTime(c.frames), c.shown) << c.frames;
}

TEST_F(NowPlayingTest, VoicesShowTheSlotTheyReadAndItsFileName) {
  set->file_names[3] = "/home/me/sets/pluck.wav";
  set->file_names[4] = "bass.wav";
  set->slots[4] = set->slots[3];
  // A length, a loop end and a pitch factor make slot 4 playable; slot 3 has only a file name.
  set->slots[4].frames = 100, set->slots[4].loop_end = 100, set->slots[4].freq_modifier = 1.0f;
  // The pulses take their slot from their registers, the triangle and noise from the set's map.
  m.sound.registers.pulse1.slot = 3;
  m.sound.registers.pulse2.slot = 9;
  set->map[ChannelMapEntry::kTriangle] = 4;
  set->map[ChannelMapEntry::kNoise] = 4;
  const auto voices = DescribeVoices(m);
  EXPECT_STREQ(voices[0].name, "pulse 1");
  EXPECT_EQ(voices[0].slot, 3);
  EXPECT_EQ(voices[0].file, "pluck.wav");
  EXPECT_FALSE(voices[0].playable) << "slot 3 holds nothing";
  EXPECT_EQ(voices[1].file, "") << "slot 9 is no slot";
  EXPECT_EQ(voices[2].file, "bass.wav");
  EXPECT_TRUE(voices[2].playable);
  EXPECT_STREQ(voices[3].name, "noise");
  EXPECT_EQ(voices[3].slot, 4);
}

// Writes as the tune's code makes them, through the bus.
TEST_F(NowPlayingTest, UnplayedSoundsNameDpcmWritesAndTheHeadersChips) {
  // For 0x4015 the value decides: bit 4 switches DPCM on, so 0x0F does not count and 0x1F does. At
  // 0x4010 to 0x4013 even a zero counts.
  const struct {
    uint16_t address;
    uint8_t value;
    bool dpcm;
  } writes[] = {{0x4015, 0x0F, false}, {0x4014, 0x02, false}, {0x4017, 0x40, false},
                {0x4010, 0x00, true},  {0x4011, 0x00, true},  {0x4012, 0x00, true},
                {0x4013, 0x00, true},  {0x4015, 0x10, true},  {0x4015, 0x1F, true}};
  // Each write on a machine that has seen no DPCM write.
  for (const auto& w : writes) {
    m.memory.dpcm_written = false;
    m.Bus().Write(w.address, w.value);
    EXPECT_EQ(m.memory.dpcm_written, w.dpcm) << std::hex << w.address << " " << int(w.value);
  }
  m.memory.dpcm_written = false;
  EXPECT_TRUE(UnplayedSounds(m).empty());
  // One bit a chip: bit 0 is VRC6 and bit 2 FDS, listed together in one entry.
  m.memory.image.header[kNsfExpansion] = 0x05;
  EXPECT_EQ(UnplayedSounds(m), std::vector<std::string>{"expansion sound (VRC6, FDS)"});
  m.Bus().Write(0x4011, 0x40);
  EXPECT_EQ(UnplayedSounds(m), (std::vector<std::string>{"DPCM samples", "expansion sound (VRC6, FDS)"}));
}

}  // namespace
