// The player: opens the sound device and a window for keys, then runs the
// main loop until Escape (or SIGINT/SIGTERM) ends it.
#include <SDL.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "common/stop_signals.h"
#include "nsf/nsf_image.h"
#include "playback/player_loop.h"
#include "sound/output_ring.h"
#include "sound/sound_start.h"

namespace {

constexpr const char* kProgram = "chiptape";

enum ExitStatus {
  kExitOk = 0,
  kExitNsf = 1,
  kExitUsage = 2,
  kExitStuck = 3,
  kExitSdl = 4,
};


int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return status;
}

int FailSdl(const char* what) {
  std::string message = std::string("cannot ") + what + ": " + SDL_GetError();
  SDL_Quit();
  return Fail(kExitSdl, message);
}

int FailStuck(StuckRoutine routine) {
  SDL_Quit();
  return Fail(kExitStuck, std::string("the tune's ") +
                              (routine == StuckRoutine::kInit ? "init" : "play") +
                              " routine did not return within " + std::to_string(kStepLimit) +
                              " steps");
}

PlayerKey KeyOf(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return PlayerKey::kNone;
  switch (event.key.keysym.sym) {
    case SDLK_ESCAPE: return PlayerKey::kEscape;
    case SDLK_a: return PlayerKey::kPreviousSong;
    case SDLK_d: return PlayerKey::kNextSong;
    case SDLK_f: return PlayerKey::kToggleSmoothing;
    default: return PlayerKey::kOther;
  }
}

// When no display can be reached SDL falls back to a driver without a
// screen; the player would then run with no window to take its keys. Only a
// user who asked for such a driver gets one.
bool WindowCanTakeKeys() {
  char name[32] = {};
  if (SDL_VideoDriverName(name, sizeof name) == nullptr) return true;
  std::string driver = name;
  if (driver != "offscreen" && driver != "dummy") return true;
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted != nullptr && driver == wanted;
}

void AudioEntry(void* userdata, Uint8* stream, int len) { AudioCallback(userdata, stream, len); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NSF-FILE CONFIG-FILE\n", kProgram);
    return kExitUsage;
  }
  std::string error;
  if (!LoadNsfImage(argv[1], error)) {
    return Fail(kExitNsf, std::string("cannot load ") + argv[1] + ": " + error);
  }
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
    return FailSdl("start SDL");
  }
  // After SDL_Init, which installs its own handlers that only post a quit
  // event the loop would ignore.
  InstallStopSignals();

  std::vector<std::string> diagnostics;
  SoundStart(argv[2], &diagnostics);
  for (const std::string& line : diagnostics) std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
  SetPlayerSmoothing(1);

  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_U16LSB;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = AudioEntry;
  wanted.userdata = nullptr;
  // No record for the obtained format: SDL converts to what the device needs, so the callback
  // always gets exactly the requested format.
  if (SDL_OpenAudio(&wanted, nullptr) != 0) return FailSdl("open the audio device");
  SDL_PauseAudio(0);
  SDL_Surface* window = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
  if (window == nullptr) return FailSdl("open the window");
  if (!WindowCanTakeKeys()) {
    SDL_Quit();
    return Fail(kExitSdl, "cannot open the window: no display could be reached");
  }

  StuckRoutine stuck = BeginPlayback(StartingSong());
  if (stuck != StuckRoutine::kNone) return FailStuck(stuck);

  for (;;) {
    SDL_Event event;
    PlayerKey key = SDL_PollEvent(&event) ? KeyOf(event) : PlayerKey::kNone;
    PassResult pass = PlayerPass(key);
    if (pass.stuck != StuckRoutine::kNone) return FailStuck(pass.stuck);
    if (pass.quit) break;
    if (StopSignal() != 0) {
      int status = 128 + StopSignal();
      SDL_Quit();
      return status;
    }
  }
  SDL_Quit();
  return kExitOk;
}
