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

uint8_t StartingSong() {
  uint8_t first = NsfImage.header[kNsfStartingSong];
  return first == 0 ? 0 : first - 1;
}

StuckRoutine BeginPlayback(uint8_t song) {
  InstallDriverAddresses();
  Player.current_song = song;
  return StartSong(Player.current_song) == TuneRun::kReturned ? StuckRoutine::kNone
                                                               : StuckRoutine::kInit;
}

namespace {

PassResult Stuck(StuckRoutine routine) { return PassResult{0, true, routine}; }

}  // namespace

PassResult PlayerPass(PlayerKey key) {
  PassResult result{0, false, StuckRoutine::kNone};
  switch (key) {
    case PlayerKey::kEscape:
      Player.quit_flag = true;
      break;
    case PlayerKey::kPreviousSong:
    case PlayerKey::kNextSong:
      if (key == PlayerKey::kPreviousSong && Player.current_song > 0) --Player.current_song;
      if (key == PlayerKey::kNextSong && Player.current_song < 255) ++Player.current_song;
      Player.song_frames = 0;
      // A song change takes the whole pass.
      if (StartSong(Player.current_song) != TuneRun::kReturned) return Stuck(StuckRoutine::kInit);
      return result;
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
