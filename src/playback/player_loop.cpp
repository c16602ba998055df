// The main loop's pass: one key, then a block of 512 frames for each block the
// device has finished, with the play routine called after every 720th frame.
#include "playback/player_loop.h"

#include <algorithm>
#include <numeric>

#include "nsf/nsf_image.h"
#include "playback/fade.h"
#include "playback/console_pass.h"
#include "playback/player_choices.h"
#include "playback/song_seek.h"
#include "playback/song_start.h"

namespace chiptape {

std::string StuckWords(StuckRoutine routine) {
  return std::string("the tune's ") + (routine == StuckRoutine::kInit ? "init" : "play") +
         " routine did not return within " + std::to_string(kStepLimit) + " steps";
}

uint8_t StartingSong(const Machine& m) { return StartingSongOf(m.memory.image.header); }

StuckRoutine BeginPlayback(Machine& m, uint8_t song) {
  InstallDriverAddresses(m.memory);
  m.pass.current_song = song;
  m.pass.position = song;
  return StartSong(m.cpu, m.Bus(), song) == TuneRun::kReturned ? StuckRoutine::kNone : StuckRoutine::kInit;
}

namespace {

PassResult Stuck(StuckRoutine routine, uint32_t blocks = 0) { return PassResult{blocks, true, routine}; }

// The song's fade over the run of frames just rendered from ring index start.
void FadeRun(const PassState& pass, OutputRing& ring, uint32_t start, uint32_t run) {
  for (uint32_t i = 0; i < run; ++i) {
    const uint64_t at = pass.song_frames + i;
    const double gain = at >= pass.song_end ? 0.0 : FadeGain(at, pass.song_end, pass.fade_frames);
    if (gain == 1.0) continue;
    StereoFrame& frame = ring.FrameAt(start + i);
    frame = StereoFrame{FadeSample(frame.left, gain), FadeSample(frame.right, gain)};
  }
}

}  // namespace

void LoadOrderEntry(Machine& m, const PlayOrder& order, uint32_t position) {
  PlayEntry entry = order.At(position);
  LoadNsfBytes(m.memory, order.tune(entry.tune).image);
  m.pass.order = &order;
  m.pass.tune = entry.tune;
  m.pass.position = position;
}

StuckRoutine BeginOrder(Machine& m) {
  const uint32_t position = m.pass.position;
  StuckRoutine stuck = BeginPlayback(m, m.pass.order->At(position).song);
  m.pass.position = position;
  return stuck;
}

PassResult PlayerPass(Machine& m, OutputRing& ring, PlayerKey key) {
  PassState& pass = m.pass;
  PassResult result{0, false, StuckRoutine::kNone};
  switch (key) {
    case PlayerKey::kEscape:
      pass.quit_flag = true;
      break;
    case PlayerKey::kPreviousSong:
    case PlayerKey::kNextSong:
      // A song change takes the whole pass.
      return ChangeSong(m, SongOrderOf(m).Step(pass.position, key)) == StuckRoutine::kNone
                 ? result
                 : Stuck(StuckRoutine::kInit);
    case PlayerKey::kToggleSmoothing:
      m.sound.smoothing = m.sound.smoothing ? 0 : 1;
      break;
    case PlayerKey::kPause:
      pass.paused = !pass.paused;
      break;
    case PlayerKey::kSwitchRules:
      // The song again from its start, under the other rules.
      return SwitchRules(m) == StuckRoutine::kNone ? result : Stuck(StuckRoutine::kInit);
    case PlayerKey::kMuteVoice1: case PlayerKey::kMuteVoice2: case PlayerKey::kMuteVoice3:
    case PlayerKey::kMuteVoice4: case PlayerKey::kMuteVoice5: case PlayerKey::kMuteVoice6:
    case PlayerKey::kMuteVoice7: case PlayerKey::kMuteVoice8: case PlayerKey::kMuteVoice9: {
      // The number of a row shown: the voices of chips the tune does not name have none.
      const uint32_t voices = AllVoiceBitsUnder(m.sound.rules, m.sound.chips.named);
      ToggleVoiceMute(pass.choices, m.sound.muted, NthVoice(voices, VoiceOfMuteKey(key)), voices);
      break;
    }
    case PlayerKey::kSelectNext:
    case PlayerKey::kSelectPrevious:
      MoveSelection(pass.choices, key == PlayerKey::kSelectNext ? 1 : -1, AllVoiceBitsUnder(m.sound.rules, m.sound.chips.named));
      break;
    case PlayerKey::kMuteSelected:
      ToggleVoiceMute(pass.choices, m.sound.muted, SelectedVoice(pass.choices, AllVoiceBitsUnder(m.sound.rules, m.sound.chips.named)),
                      AllVoiceBitsUnder(m.sound.rules, m.sound.chips.named));
      break;
    case PlayerKey::kSoloSelected:
      ToggleSolo(pass.choices, m.sound.muted, AllVoiceBitsUnder(m.sound.rules, m.sound.chips.named));
      break;
    case PlayerKey::kSeekBack:
    case PlayerKey::kSeekForward: {
      // A seek takes the whole pass, as a song change does.
      const StuckRoutine stuck = SeekSong(m, key == PlayerKey::kSeekBack ? -int64_t{kSeekBlocks} : kSeekBlocks);
      return stuck == StuckRoutine::kNone ? result : Stuck(stuck);
    }
    case PlayerKey::kVolumeUp:
    case PlayerKey::kVolumeDown:
      ring.SetVolume(SteppedVolume(ring.Volume(), key == PlayerKey::kVolumeUp ? 1 : -1));
      break;
    case PlayerKey::kToggleRepeat:
      pass.choices.repeat = !pass.choices.repeat;
      break;
    case PlayerKey::kReloadSet:  // the program that plays loads sets
    case PlayerKey::kNone:
    case PlayerKey::kOther:
      break;
  }
  for (uint32_t due = pass.paused ? 0 : ring.BlocksDue(); due > 0; --due) {
    // Frame by frame with the play routine once a period has passed; the
    // frames between two play calls are rendered as one run, which gives the
    // same frames as one RenderFrames(1) each, faster
    // (SoundRenderTest.RunsAndSingleFramesMatchTheReference, and the player
    // against the renderer in render_matches_player).
    const PlayPeriod& period = pass.play_period;
    if (m.sound.rules == SoundRules::kConsole) {
      // The CPU and the sound unit run in time with the frames.
      for (uint32_t left = kBlockFrames; left > 0;) {
        const uint32_t run = std::min<uint32_t>(left, 256);
        const uint32_t run_start = ring.write_index;
        RenderConsoleFrames(m, ring, run);
        if (pass.song_end != 0 && !pass.choices.repeat && pass.song_frames + run + pass.fade_frames > pass.song_end) {
          FadeRun(pass, ring, run_start, run);
        }
        pass.frames_rendered += run;
        pass.song_frames += run;
        left -= run;
      }
    }
    for (uint32_t left = m.sound.rules == SoundRules::kConsole ? 0 : kBlockFrames; left > 0;) {
      const uint64_t to_play = (period.num - pass.play_timer + period.den - 1) / period.den;
      uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, to_play));
      const uint32_t run_start = ring.write_index;
      RenderFrames(m.sound, ring, run);
      if (pass.song_end != 0 && !pass.choices.repeat && pass.song_frames + run + pass.fade_frames > pass.song_end) {
        FadeRun(pass, ring, run_start, run);
      }
      pass.frames_rendered += run;
      pass.song_frames += run;
      pass.play_timer += static_cast<uint32_t>(run * period.den);
      left -= run;
      if (pass.play_timer >= period.num) {
        pass.play_timer -= static_cast<uint32_t>(period.num);
        if (CallPlay(m.cpu, m.Bus()) != TuneRun::kReturned) return Stuck(StuckRoutine::kPlay, result.blocks);
        if (pass.observer != nullptr) pass.observer->AfterPlay(m);
      }
    }
    ring.PublishBlock();
    ++result.blocks;
    if (pass.song_end != 0 && !pass.choices.repeat && pass.song_frames >= pass.song_end) {
      if (ChangeSong(m, NextSongAfterEnd(m)) != StuckRoutine::kNone) return Stuck(StuckRoutine::kInit, result.blocks);
      return result;
    }
  }
  result.quit = pass.quit_flag;
  return result;
}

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

}  // namespace chiptape
