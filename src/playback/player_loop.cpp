// The main loop's pass: one key, then a block of 512 frames for each block the
// device has finished, with the play routine called after every 720th frame.
#include "playback/player_loop.h"

#include <algorithm>
#include <numeric>

#include "nsf/nsf_image.h"
#include "playback/fade.h"
#include "sound/output_ring.h"
#include "sound/resampling.h"

PlayerState Player;

void SetPlayerSmoothing(uint8_t on) {
  Player.smoothing = on;
  SetSmoothResampling(on);
}

uint8_t StartingSong() { return StartingSongOf(NsfImage.header); }

StuckRoutine BeginPlayback(uint8_t song) {
  InstallDriverAddresses();
  Player.current_song = song;
  Player.position = song;
  return StartSong(Player.current_song) == TuneRun::kReturned ? StuckRoutine::kNone
                                                               : StuckRoutine::kInit;
}

namespace {

PassResult Stuck(StuckRoutine routine) { return PassResult{0, true, routine}; }

// Init of the current song, from its start: false when it got stuck.
bool StartCurrentSong() {
  Player.song_frames = 0;
  Player.song_end = 0;
  const bool returned = StartSong(Player.current_song) == TuneRun::kReturned;
  if (returned && Player.song_started != nullptr) Player.song_started();
  return returned;
}

// The song's fade over the run of frames just rendered from ring index start.
void FadeRun(uint32_t start, uint32_t run) {
  for (uint32_t i = 0; i < run; ++i) {
    const uint64_t at = Player.song_frames + i;
    const double gain = at >= Player.song_end ? 0.0 : FadeGain(at, Player.song_end, Player.fade_frames);
    if (gain == 1.0) continue;
    StereoFrame& frame = OutputRing.frames[(start + i) % kRingFrames];
    frame = StereoFrame{FadeSample(frame.left, gain), FadeSample(frame.right, gain)};
  }
}

// The songs a, d and a song's end step through.
const PlayOrder& CurrentOrder() {
  static const PlayOrder kLoadedFileSongs;
  return Player.order != nullptr ? *Player.order : kLoadedFileSongs;
}

// The entry's tune image, when another one is loaded, then its song.
void TakeEntry(const PlayOrder& order, uint32_t position) {
  PlayEntry entry = order.At(position);
  if (entry.tune != Player.tune && entry.tune < order.tune_count()) {
    LoadNsfBytes(order.tune(entry.tune).image);
    InstallDriverAddresses();
    Player.tune = entry.tune;
  }
  Player.position = position;
  Player.current_song = entry.song;
}

}  // namespace

void LoadOrderEntry(const PlayOrder& order, uint32_t position) {
  PlayEntry entry = order.At(position);
  LoadNsfBytes(order.tune(entry.tune).image);
  Player.order = &order;
  Player.tune = entry.tune;
  Player.position = position;
}

StuckRoutine BeginOrder() {
  uint32_t position = Player.position;
  StuckRoutine stuck = BeginPlayback(Player.order->At(position).song);
  Player.position = position;
  return stuck;
}

PassResult PlayerPass(PlayerKey key) {
  PassResult result{0, false, StuckRoutine::kNone};
  switch (key) {
    case PlayerKey::kEscape:
      Player.quit_flag = true;
      break;
    case PlayerKey::kPreviousSong:
    case PlayerKey::kNextSong:
      TakeEntry(CurrentOrder(), CurrentOrder().Step(Player.position, key));
      // A song change takes the whole pass.
      return StartCurrentSong() ? result : Stuck(StuckRoutine::kInit);
    case PlayerKey::kToggleSmoothing:
      SetPlayerSmoothing(Player.smoothing ? 0 : 1);
      break;
    case PlayerKey::kPause:
      Player.paused = !Player.paused;
      break;
    case PlayerKey::kNone:
    case PlayerKey::kOther:
      break;
  }
  for (uint32_t due = Player.paused ? 0 : BlocksDue(); due > 0; --due) {
    // Frame by frame with the play routine once a period has passed; the
    // frames between two play calls are rendered as one run, which gives the
    // same frames as one RenderFrames(1) each, faster
    // (SoundRenderTest.RunsAndSingleFramesMatchTheReference, and the player
    // against the renderer in render_matches_player).
    const PlayPeriod& period = Player.play_period;
    for (uint32_t left = kBlockFrames; left > 0;) {
      const uint64_t to_play = (period.num - Player.play_timer + period.den - 1) / period.den;
      uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, to_play));
      const uint32_t run_start = RingWriteIndex();
      RenderFrames(run);
      if (Player.song_end != 0 && Player.song_frames + run + Player.fade_frames > Player.song_end) {
        FadeRun(run_start, run);
      }
      Player.frames_rendered += run;
      Player.song_frames += run;
      Player.play_timer += static_cast<uint32_t>(run * period.den);
      left -= run;
      if (Player.play_timer >= period.num) {
        Player.play_timer -= static_cast<uint32_t>(period.num);
        if (CallPlay() != TuneRun::kReturned) {
          PassResult stuck = Stuck(StuckRoutine::kPlay);
          stuck.blocks = result.blocks;
          return stuck;
        }
        if (Player.after_play != nullptr) Player.after_play();
      }
    }
    PublishBlock();
    ++result.blocks;
    if (Player.song_end != 0 && Player.song_frames >= Player.song_end) {
      // As d, except that a file's last song is followed by its first (a
      // playlist's last entry already is).
      const PlayOrder& order = CurrentOrder();
      uint32_t next = order.Step(Player.position, PlayerKey::kNextSong);
      const uint32_t count = order.tune_count() != 0 ? order.size() : NsfImage.header[kNsfSongCount];
      if (!order.is_playlist() && next >= std::max(count, 1u)) next = 0;
      TakeEntry(order, next);
      if (!StartCurrentSong()) {
        PassResult stuck = Stuck(StuckRoutine::kInit);
        stuck.blocks = result.blocks;
        return stuck;
      }
      return result;
    }
  }
  result.quit = Player.quit_flag;
  return result;
}

void ResetPlayer() { Player = PlayerState{}; }

void SetPlayPeriod(const PlayPeriod& period) { Player.play_period = period; }

PlayPeriod PlayPeriodOfMicroseconds(uint32_t microseconds) {
  PlayPeriod p{uint64_t{microseconds} * kOutputRate, 1000000};
  const uint64_t g = std::gcd(p.num, p.den);
  if (g > 1) {
    p.num /= g;
    p.den /= g;
  }
  if (p.num == 0) p = PlayPeriod{};
  return p;
}

uint32_t HeaderPlayMicroseconds(const uint8_t* header) {
  const uint8_t video = header[kNsfVideo];
  const bool pal = (video & 3) == 1;
  const int field = pal ? kNsfPalSpeed : kNsfNtscSpeed;
  const uint32_t given = header[field] | (header[field + 1] << 8);
  return given != 0 ? given : pal ? kNormalPalPeriod : kNormalNtscPeriod;
}

uint64_t FrameOfPlayCall(const PlayPeriod& period, uint64_t calls) {
  return (calls * period.num + period.den - 1) / period.den;
}
