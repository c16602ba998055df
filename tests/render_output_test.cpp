// The renderer's files: the WAV header, a file stopped early or out of
// room, a file put in place only when complete, the fade and the trace lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "playback/fade.h"
#include "playback/machine.h"
#include "render/render_trace.h"
#include "render/output/placed_file.h"
#include "render/output/wav_output.h"

using namespace chiptape;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector and
// no error, so callers check the size or the content.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian number. The top byte is widened to unsigned before the shift, since a byte
// of 0x80 or more shifted by 24 would not fit an int. Nothing checks the range: the caller makes
// sure that at + 3 lies inside the vector.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The names are fixed, not unique to a run, so a test must cope with or remove what an earlier run
// left.
std::string TempPath(const char* name) {
  return std::string(CHIPTAPE_TEST_BINARY_DIR) + "/render_output_" + name;
}

TEST(WavOutputTest, HeaderIsCanonicalPcmStereo) {
  uint8_t h[44];
  // 1000 frames of 4 bytes are 4000 data bytes, 0x0FA0, and the RIFF size is 36 more, 4036 or
  // 0x0FC4. The rate 44100 is 0xAC44, and 44100 * 4 = 176400 bytes a second is 0x2B110, all stored
  // low byte first.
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
  // The file is opened for 1000 frames but gets 3. Closing therefore has to go back and correct
  // both sizes in the header, which works only on a seekable file.
  ASSERT_TRUE(OpenWavOutput(out, path, 1000, error)) << error;
  EXPECT_TRUE(out.seekable);
  // Negative samples are two's complement: -1 is written FF FF, and -32767, which is 0x8001, is
  // written 01 80.
  const StereoFrame frames[3] = {{0, -1}, {32767, -32767}, {0x1234, 0x00FF}};
  ASSERT_TRUE(WriteWavFrames(out, frames, 3, error)) << error;
  ASSERT_TRUE(CloseWavOutput(out, error)) << error;
  std::vector<uint8_t> bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  // Three frames make 12 data bytes, and the RIFF size counts these and the 36 header bytes that
  // follow it.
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
  // The failure may show in the write or, if the data is still buffered, only in the close. So
  // neither result is tested alone, and the close runs whatever the write returned.
  bool wrote = WriteWavFrames(out, frames, kBlockFrames, error);
  bool closed = CloseWavOutput(out, error);
  EXPECT_FALSE(wrote && closed);
  EXPECT_EQ(error, "No space left on device");
}

// A file-size limit for the test's own writes: past it they fail with
// EFBIG, as on a full disk they fail with ENOSPC.
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    // The default action of SIGXFSZ ends the process, so it must be ignored before the limit is
    // lowered. Only then does a write past the limit return an error.
    signal_before_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~SizeLimit() {
    // The limit goes back first, so that no write can meet the low limit with the signal's old
    // action in force.
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_before_);
  }

 private:
  rlimit before_{};
  // What std::signal returned, kept to be put back.
  void (*signal_before_)(int);
};

TEST(WavOutputTest, AFileOutOfRoomKeepsTheWholeFramesItTookAndSaysSo) {
  const std::string path = TempPath("out_of_room.wav");
  const std::vector<StereoFrame> frames(10000, StereoFrame{0x1234, -2});
  // A limit inside a frame: the frame cut short is dropped.
  const struct { rlim_t limit; bool kept; uint64_t frames; } cases[] = {
      {44 + 2489 * 4 + 3, true, 2489}, {44, true, 0}, {20, false, 0}};
  // The first limit is 44 + 9956 + 3 = 10003 bytes: the header, 2489 whole frames and three bytes
  // of the next. At 44 a header with no frames is still a file worth keeping; at 20 not even the
  // header fits, and the file is removed.
  for (const auto& c : cases) {
    WavOutput out;
    std::string error;
    ASSERT_TRUE(OpenWavOutput(out, path, frames.size(), error)) << error;
    bool ok;
    {
      // The limit holds for the whole process, so its scope ends before the checks below, whose
      // own output could otherwise be cut short.
      SizeLimit limit(c.limit);
      ok = WriteWavFrames(out, frames.data(), static_cast<uint32_t>(frames.size()), error);
      // The close stands first in the condition so that it runs after a failed write too; it is
      // what trims the file and corrects the header.
      ok = CloseWavOutput(out, error) && ok;
    }
    EXPECT_FALSE(ok) << c.limit;
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(out.kept, c.kept) << c.limit;
    EXPECT_EQ(out.frames, c.frames) << c.limit;
    if (!c.kept) {
      EXPECT_FALSE(std::filesystem::exists(path)) << c.limit;
      continue;
    }
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 44 + c.frames * 4) << c.limit;
    EXPECT_EQ(U32At(bytes, 4), 36 + c.frames * 4);
    EXPECT_EQ(U32At(bytes, 40), c.frames * 4);
    std::remove(path.c_str());
  }
}

// The files of a folder, hidden ones too.
std::vector<std::string> FolderFiles(const std::string& folder) {
  // The directory iterator gives names in no fixed order, so they are sorted for comparison. It
  // leaves out "." and ".." but shows hidden files, which a temporary file may be.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Returns nothing because ASSERT can be used only in void functions. A failure here leaves this
// helper, not the test that called it.
void WriteText(int fd, const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size())); }

std::string TextOf(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(PlacedFileTest, AFileTakesItsNameOnlyWhenCommitted) {
  namespace fs = std::filesystem;
  const std::string folder = TempPath("placed");
  // Clears what a run that broke off may have left, since the test counts the files in the folder.
  fs::remove_all(folder);
  fs::create_directory(folder);
  const std::string path = folder + "/song.flac";
  // The unnamed stream closes at the end of the statement, so the old text is in the file before
  // the next line.
  std::ofstream(path) << "old";
  chmod(path.c_str(), 0640);
  // Abandoning comes first, so the second pass still finds the old file in place.
  for (bool commit : {false, true}) {
    PlacedFile file;
    std::string error;
    const int fd = file.Open(path, error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_TRUE(file.temporary());
    WriteText(fd, "new");
    // The test closes the descriptor itself, before the file is committed or abandoned. Until then
    // the folder holds two files, the old one untouched under its name and the temporary one.
    close(fd);
    EXPECT_EQ(TextOf(path), "old");
    EXPECT_EQ(FolderFiles(folder).size(), 2u);
    if (commit) {
      ASSERT_TRUE(file.Commit(error)) << error;
    } else {
      file.Abandon();
    }
    EXPECT_EQ(FolderFiles(folder), std::vector<std::string>{"song.flac"});
    EXPECT_EQ(TextOf(path), commit ? "new" : "old");
  }
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u) << "the older file's permissions";

  // A link to a file stays a link, and the file it names is replaced.
  const std::string link = folder + "/link.flac";
  // The target is relative, so it has to be resolved from the link's own folder and not from the
  // working directory.
  fs::create_symlink("song.flac", link);
  {
    PlacedFile file;
    std::string error;
    const int fd = file.Open(link, error);
    ASSERT_GE(fd, 0) << error;
    WriteText(fd, "through the link");
    close(fd);
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TextOf(path), "through the link");

  // A device is written as itself, and a folder that is not there is the
  // system's reason.
  PlacedFile device, nowhere;
  std::string error;
  const int fd = device.Open("/dev/null", error);
  EXPECT_GE(fd, 0);
  EXPECT_FALSE(device.temporary());
  close(fd);
  // Nothing has to be moved for a device, and committing still succeeds.
  EXPECT_TRUE(device.Commit(error));
  EXPECT_LT(nowhere.Open(folder + "/no-such-dir/x.flac", error), 0);
  EXPECT_EQ(error, "No such file or directory");
  fs::remove_all(folder);
}

TEST(FadeTest, FallsLinearlyToSilenceOverTheLastFrames) {
  const struct { uint64_t index, total, fade; double gain; } cases[] = {
      {0, 100, 0, 1.0},    {99, 100, 0, 1.0},   {89, 100, 10, 1.0}, {90, 100, 10, 0.9},
      {95, 100, 10, 0.4},  {99, 100, 10, 0.0},  {0, 4, 10, 0.75},   {3, 4, 10, 0.0},
  };
  // The gain is the number of frames left after this one, divided by the fade and held to 1. Frame
  // 90 of 100 with a fade of 10 has 9 left, so 0.9; the last frame has 0. A fade longer than the
  // render shrinks to it: frame 0 of 4 gives 3/4, not 3/10. Without a fade the gain stays 1, even
  // on the last frame.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FadeGain(c.index, c.total, c.fade), c.gain) << c.index << "/" << c.total;
  }
}

TEST(TraceTest, LinesAndTheFrameLimit) {
  // The frame is decimal, the address four and the value two lower-case hex digits, padded with
  // zeros. The largest 64-bit frame number must come out whole.
  EXPECT_EQ(FormatTraceLine(12345, 0x4002, 0xFD), "12345 $4002 $fd");
  EXPECT_EQ(FormatTraceLine(0, 0x5FF8, 0x00), "0 $5ff8 $00");
  EXPECT_EQ(FormatTraceLine(18446744073709551615ull, 0x4017, 0x80), "18446744073709551615 $4017 $80");

  auto m = std::make_unique<Machine>();
  std::string path = TempPath("trace.txt"), error;
  TraceFile trace;
  ASSERT_TRUE(trace.Open(path, 100, error)) << error;
  trace.Follow(*m);
  trace.OnBusWrite(0x4000, 0x3F);
  // The trace takes the frame number from the machine it follows, so the test moves time by
  // setting the count itself. With a limit of 100, frames 0 to 99 are written.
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
