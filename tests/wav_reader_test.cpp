// The WAV reader: how each sample layout is stored in offset form, which
// files are refused and that a refusal leaves the slot untouched, the chunk
// walk, the frame count, and files written by sox and libsndfile.
#include "instruments/wav_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"
#include "wav_builder.h"

using namespace chiptape;
using wav::Bytes;
using wav::operator+;

namespace {

// The tests here build WAV images from the wav:: pieces, hand them to the reader through the
// fixture and compare the filled slot with samples worked out by hand. One InstrumentSet is shared
// by all reads within a test, so the table-driven tests replace it before each case to keep one
// case's samples out of the next. The last test reads files from disk instead and compares them
// with each other. Cut drops the last n bytes to fake a truncated record or file, and n must not
// exceed the size.
Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

class WavReaderTest : public ::testing::Test {
 protected:
  // A set with nothing loaded.
  void ResetSet() { set = std::make_unique<InstrumentSet>(); }

  // Reads bytes into slot 2 and returns the status; frames in frame_count.
  WaveStatus Read(const Bytes& file, int slot = 2) {
    const WaveRead read = ReadWaveBytes(file.data(), file.size(), *set, slot);
    frame_count = read.frames;
    return read.status;
  }
  // Copies just the slot's first s.frames samples, so the zero tail past them never enters a
  // comparison. The copy also stays valid when a later read replaces the slot or the set.
  std::vector<uint16_t> Stored(int slot = 2) {
    const WaveSlot& s = set->slots[slot];
    const uint16_t* stored = s.samples;
    return std::vector<uint16_t>(stored, stored + s.frames);
  }
  std::unique_ptr<InstrumentSet> set = std::make_unique<InstrumentSet>();
  uint32_t frame_count = 0;
};

// The stored values are the expected offset form. Samples of 16 bits or more become v + 32767, so
// -1 gives 32766, while an 8-bit byte becomes byte * 256, so 128 gives 32768.
struct ConversionCase {
  const char* name;
  Bytes file;
  std::vector<uint16_t> stored;
};

// Channels are averaged before the offset is added, and the division drops the fraction toward
// zero: -3 and 0 give -1, stored as 32766, and 3 + 3 - 7 = -1 over three channels gives 0, stored
// as 32767. For 8-bit stereo the halving keeps the extra bit: (1 + 2) * 128 = 384. Wider samples
// lose their low bits first, so 0x123456 counts as 0x1234. A value of -32768 would land on -1,
// hence it is raised to -32767 and stored as 0.
TEST_F(WavReaderTest, StoresEachLayoutInOffsetForm) {
  const Bytes guid_pcm_24 = wav::ExtensibleTail(24, 1);
  const ConversionCase cases[] = {
      {"16-bit mono", wav::Simple(1, 16, wav::Samples16({-32767, -1, 0, 1, 32767})),
       {0, 32766, 32767, 32768, 65534}},
      {"16-bit -32768 is taken as -32767", wav::Simple(1, 16, wav::Samples16({-32768})), {0}},
      {"16-bit stereo halves toward zero",
       wav::Simple(2, 16, wav::Samples16({-3, 0, 1, 2, 32767, 32767, -32768, -32768})),
       {32766, 32768, 65534, 0}},
      {"8-bit mono", wav::Simple(1, 8, {0, 128, 255}), {0, 32768, 65280}},
      {"8-bit stereo averages", wav::Simple(2, 8, {0, 255, 128, 128, 255, 255, 1, 2}),
       {32640, 32768, 65280, 384}},
      {"three channels averaged",
       wav::Simple(3, 16, wav::Samples16({3, 3, -7, 100, 200, 300, -2, -2, -1})),
       {32767, 32967, 32766}},
      {"24-bit keeps its top 16 bits",
       wav::Simple(1, 24, wav::SamplesWide(3, {0x123456, -1, -0x800000, 0x7FFFFF})),
       {32767 + 0x1234, 32766, 0, 65534}},
      {"32-bit stereo",
       wav::Simple(2, 32, wav::SamplesWide(4, {0x7FFF0000, 0x00010000, -0x10000, -0x10000})),
       {32767 + 16384, 32766}},
      {"extensible 24-bit PCM",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 24, 0xFFFE, 44100, guid_pcm_24)) +
                 wav::Chunk("data", wav::SamplesWide(3, {0x123456, -1}))),
       {32767 + 0x1234, 32766}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSet();
    // A failed ASSERT ends the whole test, not just this case, since the checks below mean nothing
    // without a successful read.
    ASSERT_EQ(Read(c.file), WaveStatus::kRead);
    EXPECT_EQ(Stored(), c.stored);
    const WaveSlot& s = set->slots[2];
    EXPECT_EQ(frame_count, c.stored.size());
    EXPECT_EQ(s.sample_start, 0u);
    EXPECT_EQ(s.loop_start, 0u);
    // The loop end is one past the last frame, so a fresh sound loops over its whole length.
    EXPECT_EQ(s.loop_end, c.stored.size());
    EXPECT_EQ(s.freq_modifier, 0.0f) << "the reader never writes freq_modifier";
  }
}

struct RefusalCase {
  const char* name;
  Bytes file;
  WaveStatus status;
};

// The expected statuses also pin the order of the checks: the 4-bit ADPCM file must be reported as
// not PCM rather than as an unsupported sample size, so the tag is judged before the bits.
TEST_F(WavReaderTest, RefusesBadFilesWithoutTouchingTheSlot) {
  const Bytes fmt16 = wav::Chunk("fmt ", wav::Format(1, 16));
  const Bytes data = wav::Chunk("data", wav::Samples16({1, 2}));
  Bytes rifx = wav::Simple(1, 16, wav::Samples16({1}));
  rifx[3] = 'X';
  Bytes form = wav::Simple(1, 16, wav::Samples16({1}));
  // Offset 8 is the form type, after the 4-byte RIFF id and its 4-byte size.
  std::memcpy(form.data() + 8, "AVI ", 4);
  Bytes header_only;
  wav::PutId(header_only, "RIFF");
  wav::Put32(header_only, 4);
  wav::PutId(header_only, "WAVE");
  // The id is appended after Riff has computed its size, so the file ends in four bytes that name
  // a data chunk but give no length for it.
  Bytes data_id_only = wav::Riff(fmt16);
  wav::PutId(data_id_only, "data");
  // The sizes near 2^32 guard the chunk walk against wrapping. With 32-bit sums, 0xFFFFFFFF plus
  // its pad byte is 0, and the walk would step from the empty junk chunk straight onto the valid
  // data chunk and accept the file. The oversized format chunk still has its 16 record bytes
  // present, so it passes the format checks and fails only when the next chunk is sought.
  const RefusalCase cases[] = {
      {"RIFX", rifx, WaveStatus::kNotRiffWave},
      {"not WAVE", form, WaveStatus::kNotRiffWave},
      {"three bytes", Bytes{'R', 'I', 'F'}, WaveStatus::kNotRiffWave},
      {"empty", Bytes{}, WaveStatus::kNotRiffWave},
      {"nothing after WAVE", header_only, WaveStatus::kNoFormatChunk},
      {"format chunk not first",
       wav::Riff(wav::Chunk("LIST", {'I', 'N', 'F', 'O'}) + fmt16 + data),
       WaveStatus::kNoFormatChunk},
      {"format record of 14 bytes",
       wav::Riff(wav::Chunk("fmt ", Cut(wav::Format(1, 16), 2)) + data),
       WaveStatus::kShortFormatChunk},
      {"file ends inside the format record",
       Cut(wav::Riff(fmt16), 1), WaveStatus::kShortFormatChunk},
      {"IEEE float", wav::Riff(wav::Chunk("fmt ", wav::Format(1, 32, 3)) + data),
       WaveStatus::kNotPcm},
      {"ADPCM", wav::Riff(wav::Chunk("fmt ", wav::Format(1, 4, 2)) + data), WaveStatus::kNotPcm},
      {"extensible float",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 32, 0xFFFE, 44100, wav::ExtensibleTail(32, 3))) +
                 data),
       WaveStatus::kNotPcm},
      {"extensible record cut short",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16, 0xFFFE, 44100, {0, 0})) + data),
       WaveStatus::kNotPcm},
      {"no channels", wav::Riff(wav::Chunk("fmt ", wav::Format(0, 16)) + data),
       WaveStatus::kNoChannels},
      {"12-bit", wav::Riff(wav::Chunk("fmt ", wav::Format(1, 12)) + data),
       WaveStatus::kUnsupportedSampleSize},
      {"0-bit", wav::Riff(wav::Chunk("fmt ", wav::Format(1, 0)) + data),
       WaveStatus::kUnsupportedSampleSize},
      {"no data chunk", wav::Riff(fmt16 + wav::Chunk("LIST", {'I', 'N', 'F', 'O'})),
       WaveStatus::kNoDataChunk},
      {"data id without its size", data_id_only, WaveStatus::kNoDataChunk},
      {"chunk running past the end",
       wav::Riff(fmt16 + wav::Chunk("LIST", {'I', 'N', 'F', 'O'}, 1000) + data),
       WaveStatus::kNoDataChunk},
      {"chunk size near 2^32",
       wav::Riff(fmt16 + wav::Chunk("junk", {}, 0xFFFFFFFF) + data), WaveStatus::kNoDataChunk},
      {"format size near 2^32",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16), 0xFFFFFFFE) + data),
       WaveStatus::kNoDataChunk},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSet();
    // The slot gets recognisable values that differ from what a read would leave: the shared data
    // chunk holds 2 frames, so an accidental write would change frames from 3 and loop_start from
    // 1.
    WaveSlot& s = set->slots[2];
    s.frames = 3;
    s.sample_start = 1;
    s.loop_start = 1;
    s.loop_end = 2;
    WriteSample(*set, 2, 0, 111);
    const WaveRead read = ReadWaveBytes(c.file.data(), c.file.size(), *set, 2);
    frame_count = read.frames;
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(frame_count, 0u);
    EXPECT_EQ(s.frames, 3u);
    EXPECT_EQ(s.sample_start, 1u);
    EXPECT_EQ(s.loop_start, 1u);
    EXPECT_EQ(s.loop_end, 2u);
    EXPECT_EQ(s.samples[0], 111);
    // Every status in the table must have a message of its own rather than the fallback text.
    EXPECT_STRNE(WaveStatusText(c.status), "unknown");
  }
}

// The file itself is valid, so the slot number is the sole reason to refuse. The two numbers tried
// are the nearest ones outside 0 to kWaveSlots - 1.
TEST_F(WavReaderTest, RefusesSlotsOutsideTheBank) {
  const Bytes file = wav::Simple(1, 16, wav::Samples16({1}));
  EXPECT_EQ(Read(file, -1), WaveStatus::kNoSuchSlot);
  EXPECT_EQ(Read(file, kWaveSlots), WaveStatus::kNoSuchSlot);
  EXPECT_EQ(frame_count, 0u);
}

TEST_F(WavReaderTest, WalksChunksAsRiffLaysThemOut) {
  const Bytes samples = wav::Samples16({5, -5});
  // 5 + 32767 and -5 + 32767. Every case carries the same two samples, so neither the extra chunks
  // nor the declared rate may change what is stored.
  const std::vector<uint16_t> expected = {32772, 32762};
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"LIST chunk skipped",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16)) +
                 wav::Chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'}) +
                 wav::Chunk("data", samples))},
      {"odd-sized chunk and its pad byte",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16)) + wav::Chunk("note", {'a', 'b', 'c'}) +
                 wav::Chunk("data", samples))},
      {"format record of 18 bytes",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16, 1, 44100, {0, 0})) +
                 wav::Chunk("data", samples))},
      {"another declared rate",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16, 1, 11025)) + wav::Chunk("data", samples))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSet();
    ASSERT_EQ(Read(c.file), WaveStatus::kRead);
    EXPECT_EQ(Stored(), expected);
  }
}

// The frame count is the bytes present, not the bytes declared, divided by the frame size and
// rounded down, with 32768 as the ceiling. Thus 70000 bytes of 16-bit mono would be 35000 frames
// and are cut, and 10 of 12 declared stereo bytes make 10 / 4 = 2 frames. An empty data chunk is a
// successful read of 0 frames.
TEST_F(WavReaderTest, CountsOnlyWholeFramesThatArePresent) {
  const struct {
    const char* name;
    Bytes file;
    uint32_t frames;
  } cases[] = {
      {"70000-byte chunk is cut to 32768 frames", wav::Simple(1, 16, Bytes(70000, 0)), 32768},
      {"exactly 32768 frames", wav::Simple(1, 8, Bytes(32768, 7)), 32768},
      {"5-byte 16-bit chunk holds 2 frames", wav::Simple(1, 16, Bytes(5, 0)), 2},
      {"empty data chunk", wav::Simple(1, 16, {}), 0},
      {"data chunk cut off by the end of the file",
       wav::Riff(wav::Chunk("fmt ", wav::Format(1, 16)) + wav::Chunk("data", Bytes(6, 0), 100)), 3},
      {"half a stereo frame at the end",
       wav::Riff(wav::Chunk("fmt ", wav::Format(2, 16)) + wav::Chunk("data", Bytes(10, 0), 12)), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSet();
    ASSERT_EQ(Read(c.file), WaveStatus::kRead);
    EXPECT_EQ(frame_count, c.frames);
    EXPECT_EQ(set->slots[2].frames, c.frames);
    EXPECT_EQ(set->slots[2].loop_end, c.frames);
  }
}

// A file's sound takes room for its own frames and the tail past them (all
// 0, whatever the slot held before), and a new one replaces it whole.
TEST_F(WavReaderTest, AFileSoundHoldsItsOwnFramesAndAZeroTail) {
  // There is no ResetSet between these two reads on purpose: the second sound is shorter, so
  // leftovers of the first would show up at indexes 2 and 3.
  ASSERT_EQ(Read(wav::Simple(1, 16, wav::Samples16({1, 2, 3, 4}))), WaveStatus::kRead);
  ASSERT_EQ(Read(wav::Simple(1, 16, wav::Samples16({-1, -2}))), WaveStatus::kRead);
  EXPECT_EQ(set->slots[2].frames, 2u);
  EXPECT_EQ(set->slots[2].samples.held(), 2u);
  const uint16_t* s = set->slots[2].samples;
  // The comparison runs kSoundTail samples past the 2 frames, so that tail must be readable
  // although held() does not count it.
  std::vector<uint16_t> expected(2 + kSoundTail, 0);
  expected[0] = 32766, expected[1] = 32765;
  EXPECT_EQ((std::vector<uint16_t>(s, s + 2 + kSoundTail)), expected);
}

TEST_F(WavReaderTest, AFileThatCannotBeOpenedSaysWhy) {
  const WaveRead read = ReadWaveFile("/nonexistent/organ.wav", *set, 0);
  EXPECT_EQ(read.status, WaveStatus::kCannotOpen);
  EXPECT_EQ(read.refusal, "No such file or directory");
  EXPECT_EQ(read.frames, 0u);
}

// Files from sox and libsndfile, all made from one 16-bit tone, must read back
// as that tone: the 24-bit file exactly, the 8-bit ones to the byte.
TEST_F(WavReaderTest, ReadsFilesWrittenByRealTools) {
  const std::string dir = std::string(CHIPTAPE_TEST_BINARY_DIR) + "/wav_fixtures/";
  // EXPECT is used because ASSERT returns without a value and cannot compile in a lambda that
  // returns a vector. Each file goes to a slot of its own.
  auto load = [&](const char* name, int slot) {
    const WaveRead read = ReadWaveFile((dir + name).c_str(), *set, slot);
    frame_count = read.frames;
    EXPECT_EQ(read.status, WaveStatus::kRead) << name << ": " << WaveStatusText(read.status);
    return Stored(slot);
  };
  const std::vector<uint16_t> tone = load("tone16.wav", 0);
  ASSERT_EQ(tone.size(), 551u);  // 0.05 s at 11025 frames/s
  EXPECT_EQ(load("tone24.wav", 1), tone) << "extensible record, fact chunk, odd data size";
  EXPECT_EQ(load("tone16_list.wav", 2), tone) << "LIST chunk after the data";

  const std::vector<uint16_t> mono8 = load("tone8.wav", 3);
  // Checked before the loop, which indexes both vectors by the same i.
  ASSERT_EQ(mono8.size(), tone.size());
  for (size_t i = 0; i < tone.size(); ++i) {
    ASSERT_EQ(mono8[i] % 256, 0) << i;
    // Without dither sox rounds to the nearest step of 256.
    ASSERT_LE(std::abs(static_cast<int>(mono8[i]) - static_cast<int>(tone[i])), 129) << i;
  }
  EXPECT_EQ(load("tone8_stereo.wav", 4), mono8) << "both channels hold the same tone";
}

}  // namespace
