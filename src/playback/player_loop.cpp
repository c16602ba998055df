// The main loop's pass: one key, then a block of 512 frames for each block the
// device has finished, with the play routine called after every 720th frame.
#include "playback/player_loop.h"

#include <algorithm>

#include "nsf/nsf_image.h"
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
    case PlayerKey::kNextSong: {
      static const PlayOrder kLoadedFileSongs;
      const PlayOrder& order = Player.order != nullptr ? *Player.order : kLoadedFileSongs;
      TakeEntry(order, order.Step(Player.position, key));
      Player.song_frames = 0;
      // A song change takes the whole pass.
      if (StartSong(Player.current_song) != TuneRun::kReturned) return Stuck(StuckRoutine::kInit);
      return result;
    }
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
    // Frame by frame with the play routine after every 720th frame; the
    // frames between two play calls are rendered as one run, which gives the
    // same frames faster.
    for (uint32_t left = kBlockFrames; left > 0;) {
      uint32_t run = std::min(left, kFramesPerPlay - Player.play_timer);
      RenderFrames(run);
      Player.frames_rendered += run;
      Player.song_frames += run;
      Player.play_timer += run;
      left -= run;
      if (Player.play_timer >= kFramesPerPlay) {
        Player.play_timer = 0;
        if (CallPlay() != TuneRun::kReturned) {
          PassResult stuck = Stuck(StuckRoutine::kPlay);
          stuck.blocks = result.blocks;
          return stuck;
        }
      }
    }
    PublishBlock();
    ++result.blocks;
  }
  result.quit = Player.quit_flag;
  return result;
}

void ResetPlayer() { Player = PlayerState{}; }
