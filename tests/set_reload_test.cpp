// An instrument set loaded again while it plays: the swap under a running
// sound (the song goes on where it was; only the slots' sounds change), and
// the watch over the set's files that starts the loads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "busy_tune.h"
#include "instruments/set_reload.h"
#include "sound/dpcm_recordings.h"
#include "sound/set_swap.h"

using namespace chiptape;
using busy::SameFrames;

namespace {

// A set just like another, loaded on its own (its revisions and sums its own).
TEST(SetSwap, AnEqualSetGoesOnWithTheVeryFramesOfTheOld) {
  const auto old_set = busy::RampSet(), same = busy::RampSet();
  busy::Player a, b;
  a.Begin(*old_set);
  b.Begin(*old_set);
  a.Blocks(7);
  b.Blocks(7);
  SwapSet(a.m->sound, *same);
  EXPECT_EQ(a.m->sound.set, same.get());
  EXPECT_TRUE(SameFrames(a.Blocks(40), b.Blocks(40)));
}

TEST(SetSwap, AnotherSetIsHeardFromTheNextFrameOnWithoutRestartingTheSong) {
  const auto old_set = busy::RampSet();
  auto other = busy::RampSet();
  busy::FillRamp(*other, 0, 300);  // pulse 2's slot (the default map's Square1)
  busy::Player a, b;
  a.Begin(*old_set);
  b.Begin(*old_set);
  a.Blocks(7);
  b.Blocks(7);
  const uint64_t song_frames = a.m->pass.song_frames;
  const uint8_t calls = a.m->memory.work_ram[0];
  SwapSet(a.m->sound, *other);
  EXPECT_FALSE(SameFrames(a.Blocks(1), b.Blocks(1)));
  EXPECT_EQ(a.m->pass.song_frames, song_frames + kBlockFrames);
  EXPECT_EQ(a.m->memory.work_ram[0], b.m->memory.work_ram[0]);
  EXPECT_NE(a.m->memory.work_ram[0], calls) << "play goes on being called";
}

// A pulse on the slot the old map gave its duty takes the new map's; the
// voices' slots and positions then lie in the new set.
TEST(SetSwap, PulsesFollowTheNewMapAndPositionsFitTheNewSlots) {
  const auto old_set = busy::RampSet(2000);
  auto other = busy::RampSet(100);
  other->map[ChannelMapEntry::kSquare2] = 4;  // pulse 1 plays duty 2 (its $4000 is $BF)
  busy::Player a;
  a.Begin(*old_set);
  a.Blocks(3);
  const SoundRegisterFile& r = a.m->sound.registers;
  ASSERT_EQ(r.pulse1.slot, old_set->map[ChannelMapEntry::kSquare2]);
  SwapSet(a.m->sound, *other);
  EXPECT_EQ(r.pulse1.slot, 4);
  EXPECT_EQ(r.pulse1.position, 0.0f) << "from the new slot's sample start";
  for (float position : {r.pulse2.position, r.triangle.position, r.noise.position}) EXPECT_LT(position, 100.0f);
  a.Blocks(20);
}

// A DPCM recording playing for the last sample start goes on as the new
// set's recording for that start, or gives way to the DMC's level.
TEST(SetSwap, TheDpcmVoicePlaysTheNewSetsRecordingForTheSampleUnderWay) {
  auto recording = [](uint16_t address, uint32_t sample_rate) {
    DpcmRecording r;
    r.key.address = address;
    r.frames.assign(1000, 500);
    r.sample_rate = sample_rate;
    r.fault = RecordingFault::kNone;
    return r;
  };
  InstrumentSet old_set, other, none;
  old_set.dpcm = {recording(0xC000, 44100)};
  other.dpcm = {recording(0xC040, 44100), recording(0xC000, 22050)};
  none.dpcm = {recording(0xC040, 44100)};
  SoundState sound;
  sound.set = &old_set;
  sound.rules = SoundRules::kConsole;
  sound.console.dmc.last_start = DmcSampleStart{0xC000, 17, 15};
  sound.console_voices.dpcm_last = DpcmStartNote{1, 0, -1, 0};
  sound.registers.dpcm.recording = 0;
  sound.registers.dpcm.position = 100.0f;
  sound.registers.dpcm.step = 1.0f;
  SwapSet(sound, other);
  EXPECT_EQ(sound.console_voices.dpcm_last.recording, 1);
  EXPECT_EQ(sound.registers.dpcm.recording, 1);
  EXPECT_EQ(sound.registers.dpcm.position, 100.0f) << "where it was";
  EXPECT_EQ(sound.registers.dpcm.step, RecordingStep(other.dpcm[1], 15, ConsoleRegion::kNtsc));
  SwapSet(sound, none);
  EXPECT_EQ(sound.console_voices.dpcm_last.recording, -1);
  EXPECT_EQ(sound.registers.dpcm.recording, -1);
}

// A folder of WAV files and a configuration, written for the watch to see.
class SetReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) / ("set-reload-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    WriteWav("a.wav", 1000, 100);
    WriteWav("b.wav", 500, 200);
    WriteText("set.cfg", "wave 0 {\n  file: a.wav\n}\nwave 1 {\n  file: b.wav\n}\n");
    WriteText("dpcm.cfg", "wave 0 {\n  file: a.wav\n}\ndpcm $C000 {\n  file: b.wav\n}\ndpcm $C040 {\n  file: c.wav\n}\n");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // A file written anew, dated later than anything before it so that no
  // clock's grain can hide the change.
  void Touch(const char* name) {
    const timespec times[2] = {{0, UTIME_OMIT}, {++seconds_, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
  }
  void WriteText(const char* name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    Touch(name);
  }
  void WriteWav(const char* name, uint32_t frames, int16_t step) {
    std::string bytes = "RIFF";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) bytes += static_cast<char>(v >> (8 * i)); };
    u32(36 + frames * 2);
    bytes += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
    bytes += "data";
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(i * step)));
    WriteText(name, bytes);
  }
  // The load the watch has under way, once it is done (waited for, not timed).
  LoadedSet Finished(SetReload& reload) {
    for (int i = 0; i < 5000; ++i) {
      if (std::optional<LoadedSet> loaded = reload.Collect()) return std::move(*loaded);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the load never finished";
    return LoadedSet{};
  }

  std::filesystem::path folder_;
  int64_t seconds_ = 1'000'000'000;
};

TEST_F(SetReloadTest, ALoadNamesTheFilesItRead) {
  const LoadedSet loaded = LoadSetFiles(Path("set.cfg"));
  EXPECT_TRUE(loaded.clean());
  EXPECT_EQ(loaded.files, (std::vector<std::string>{Path("set.cfg"), Path("a.wav"), Path("b.wav")}));
  ASSERT_EQ(loaded.stamps.size(), 3u);
  for (const FileStamp& stamp : loaded.stamps) EXPECT_TRUE(stamp.exists);
  EXPECT_EQ(loaded.set->slots[1].frames, 500u);
  // A recording's file is the set's too, and one not there yet is looked
  // for, as is any file put in the folder of a set with a problem.
  const LoadedSet recordings = LoadSetFiles(Path("dpcm.cfg"));
  EXPECT_FALSE(recordings.clean());
  EXPECT_EQ(recordings.files, (std::vector<std::string>{Path("dpcm.cfg"), Path("a.wav"), Path("b.wav"),
                                                        Path("c.wav"), folder_.string()}));
}

// A file a set could not open is taken once it is put in place.
TEST_F(SetReloadTest, AMissingFilePutInPlaceIsLoaded) {
  WriteText("set.cfg", "wave 0 {\n  file: a.wav\n}\nwave 1 {\n  file: late.wav\n}\n");
  SetReload reload(Path("set.cfg"), LoadSetFiles(Path("set.cfg")));
  WriteWav("late.wav", 300, 50);
  std::filesystem::last_write_time(folder_, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  reload.Poll(kSetPollUs);
  reload.Poll(2 * kSetPollUs);
  const LoadedSet loaded = Finished(reload);
  EXPECT_TRUE(loaded.clean());
  EXPECT_EQ(loaded.set->slots[1].frames, 300u);
}

// A change is loaded once it has held still for a look, a look at a time;
// the new set holds the new sound.
TEST_F(SetReloadTest, AChangedWavIsLoadedOnceItHoldsStill) {
  SetReload reload(Path("set.cfg"), LoadSetFiles(Path("set.cfg")));
  uint64_t now = kSetPollUs;
  for (int i = 0; i < 3; ++i, now += kSetPollUs) reload.Poll(now);
  EXPECT_FALSE(reload.loading()) << "nothing changed";
  WriteWav("b.wav", 700, 300);
  reload.Poll(now);
  reload.Poll(now + kSetPollUs / 2);
  EXPECT_FALSE(reload.loading()) << "seen once, and no look since";
  reload.Poll(now + kSetPollUs);
  ASSERT_TRUE(reload.loading());
  const LoadedSet loaded = Finished(reload);
  EXPECT_TRUE(loaded.clean());
  EXPECT_EQ(loaded.set->slots[1].frames, 700u);
  for (int i = 2; i < 5; ++i) reload.Poll(now + i * kSetPollUs);
  EXPECT_FALSE(reload.loading()) << "the new stamps are the ones seen against";
}

// A file still being written is not read until it stops changing.
TEST_F(SetReloadTest, AFileThatKeepsChangingWaits) {
  SetReload reload(Path("set.cfg"), LoadSetFiles(Path("set.cfg")));
  uint64_t now = kSetPollUs;
  for (int i = 0; i < 4; ++i, now += kSetPollUs) {
    WriteWav("a.wav", 1000 + 10 * i, 100);
    reload.Poll(now);
    EXPECT_FALSE(reload.loading()) << "look " << i;
  }
  reload.Poll(now);
  EXPECT_TRUE(reload.loading());
  EXPECT_EQ(Finished(reload).set->slots[0].frames, 1030u);
}

// A configuration with a problem loads with its diagnostics (the caller
// keeps the old set) and is not tried again until it changes again; r loads
// at once.
TEST_F(SetReloadTest, ABrokenConfigurationIsSaidOnceAndRTriesAgain) {
  SetReload reload(Path("set.cfg"), LoadSetFiles(Path("set.cfg")));
  WriteText("set.cfg", "wave 0 {\n  file: missing.wav\n}\n");
  reload.Poll(kSetPollUs);
  reload.Poll(2 * kSetPollUs);
  LoadedSet loaded = Finished(reload);
  ASSERT_FALSE(loaded.clean());
  EXPECT_NE(loaded.diagnostics.front().find("missing.wav"), std::string::npos) << loaded.diagnostics.front();
  for (int i = 3; i < 6; ++i) reload.Poll(i * kSetPollUs);
  EXPECT_FALSE(reload.loading());
  reload.Request();
  EXPECT_TRUE(reload.loading());
  EXPECT_FALSE(Finished(reload).clean());
  WriteText("set.cfg", "wave 0 {\n  file: b.wav\n}\n");
  reload.Poll(7 * kSetPollUs);
  reload.Poll(8 * kSetPollUs);
  loaded = Finished(reload);
  EXPECT_TRUE(loaded.clean());
  EXPECT_EQ(loaded.set->slots[0].frames, 500u);
  EXPECT_EQ(loaded.files.size(), 2u) << "a.wav is no longer the set's";
}

}  // namespace
