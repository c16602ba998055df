// The renderer's files: the WAV header, a file stopped early, the fade and
// the trace lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "playback/fade.h"
#include "playback/machine.h"
#include "render/render_trace.h"
#include "render/output/wav_output.h"

using namespace chiptape;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

std::string TempPath(const char* name) {
  return std::string(CHIPTAPE_TEST_BINARY_DIR) + "/render_output_" + name;
}

TEST(WavOutputTest, HeaderIsCanonicalPcmStereo) {
  uint8_t h[44];
  FormatWavHeader(1000, h);
  const uint8_t expected[44] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,
                                4, 0, 16, 0, 'd', 'a', 't', 'a', 0xA0, 0x0F, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(h, h + 44), std::vector<uint8_t>(expected, expected + 44));
}

TEST(WavOutputTest, FramesAreLittleEndianAndAShortFileGetsItsTrueSize) {
  std::string path = TempPath("short.wav");
  WavOutput out;
  std::string error;
  ASSERT_TRUE(OpenWavOutput(out, path, 1000, error)) << error;
  EXPECT_TRUE(out.seekable);
  const StereoFrame frames[3] = {{0, -1}, {32767, -32767}, {0x1234, 0x00FF}};
  ASSERT_TRUE(WriteWavFrames(out, frames, 3, error)) << error;
  ASSERT_TRUE(CloseWavOutput(out, error)) << error;
  std::vector<uint8_t> bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(U32At(bytes, 4), 36u + 12u);
  EXPECT_EQ(U32At(bytes, 40), 12u);
  const std::vector<uint8_t> data = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x80,
                                     0x34, 0x12, 0xFF, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), data);
  std::remove(path.c_str());
}

TEST(WavOutputTest, FailuresGiveTheSystemsReason) {
  WavOutput out;
  std::string error;
  EXPECT_FALSE(OpenWavOutput(out, "/nonexistent-dir/x.wav", 10, error));
  EXPECT_EQ(error, "No such file or directory");
  // /dev/full takes the open and refuses the data, at the latest when flushed.
  ASSERT_TRUE(OpenWavOutput(out, "/dev/full", 10, error));
  EXPECT_FALSE(out.seekable);
  const StereoFrame frames[kBlockFrames] = {};
  bool wrote = WriteWavFrames(out, frames, kBlockFrames, error);
  bool closed = CloseWavOutput(out, error);
  EXPECT_FALSE(wrote && closed);
  EXPECT_EQ(error, "No space left on device");
}

TEST(FadeTest, FallsLinearlyToSilenceOverTheLastFrames) {
  const struct { uint64_t index, total, fade; double gain; } cases[] = {
      {0, 100, 0, 1.0},    {99, 100, 0, 1.0},   {89, 100, 10, 1.0}, {90, 100, 10, 0.9},
      {95, 100, 10, 0.4},  {99, 100, 10, 0.0},  {0, 4, 10, 0.75},   {3, 4, 10, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FadeGain(c.index, c.total, c.fade), c.gain) << c.index << "/" << c.total;
  }
}

TEST(TraceTest, LinesAndTheFrameLimit) {
  EXPECT_EQ(FormatTraceLine(12345, 0x4002, 0xFD), "12345 $4002 $fd");
  EXPECT_EQ(FormatTraceLine(0, 0x5FF8, 0x00), "0 $5ff8 $00");
  EXPECT_EQ(FormatTraceLine(18446744073709551615ull, 0x4017, 0x80), "18446744073709551615 $4017 $80");

  auto m = std::make_unique<Machine>();
  std::string path = TempPath("trace.txt"), error;
  TraceFile trace;
  ASSERT_TRUE(trace.Open(path, 100, error)) << error;
  trace.Follow(*m);
  trace.OnBusWrite(0x4000, 0x3F);
  m->pass.frames_rendered = 99;
  trace.OnBusWrite(0x4015, 0x0F);
  m->pass.frames_rendered = 100;
  trace.OnBusWrite(0x4001, 0x01);  // shapes no frame of a 100-frame render
  ASSERT_TRUE(trace.Close(error)) << error;
  std::vector<uint8_t> text = ReadAll(path);
  EXPECT_EQ(std::string(text.begin(), text.end()), "0 $4000 $3f\n99 $4015 $0f\n");
  std::remove(path.c_str());
  TraceFile unopened;
  EXPECT_FALSE(unopened.Open("/nonexistent-dir/t.txt", 1, error));
}

}  // namespace
