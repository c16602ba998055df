// The player: opens a window that shows what plays, starts the tune, then
// the sound device, and runs the main loop until Escape, the close box or
// SIGINT/SIGTERM ends it.
#include <SDL.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/command_options.h"
#include "common/exit_status.h"
#include "common/stop_signals.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "instruments/set_reload.h"
#include "length/song_watch.h"
#include "nsf/nsf_image.h"
#include "playback/machine.h"
#include "playback/now_playing.h"
#include "playback/play_order.h"
#include "playback/play_rate.h"
#include "playback/player_loop.h"
#include "playback/song_start.h"
#include "player/command_line.h"
#include "player/main_loop.h"
#include "player/window_layout.h"
#include "player/window_view.h"
#include "sets/bundled_sets.h"
#include "sound/output_ring.h"
#include "tune/tune_reader.h"

using namespace chiptape;

namespace {

constexpr const char* kProgram = "chiptape";

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return status;
}

// status, unless the text printed on standard output could not all be
// written.
int FlushStandardOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return Fail(kExitOutput, std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  }
  return status;
}

int FailSdl(const char* what) {
  std::string message = std::string("cannot ") + what + ": " + SDL_GetError();
  SDL_Quit();
  return Fail(kExitSdl, message);
}

int FailStuck(StuckRoutine routine) {
  SDL_Quit();
  return Fail(kExitStuck, StuckWords(routine));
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

void PrintFigures(const OutputRing& ring, const LoopFigures& loop) {
  std::fprintf(stderr,
               "%s: %llu blocks played, %llu underruns, %llu passes, longest pass %.2f ms "
               "(longest drawing %.2f ms)\n",
               kProgram, static_cast<unsigned long long>(ring.BlocksPlayed()),
               static_cast<unsigned long long>(ring.Underruns()),
               static_cast<unsigned long long>(loop.passes), loop.longest_pass_us / 1000.0,
               loop.longest_draw_us / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  const PlayerCommand command = ParseCommandLine(argc, argv);
  switch (command.kind) {
    case PlayerCommandKind::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return FlushStandardOutput(kExitOk);
    case PlayerCommandKind::kVersion:
      std::printf("%s %s\n", kProgram, CHIPTAPE_VERSION);
      return FlushStandardOutput(kExitOk);
    case PlayerCommandKind::kUsageError:
      std::fprintf(stderr, "%s\n", UsageErrorLine(kProgram, command.error).c_str());
      return kExitUsage;
    case PlayerCommandKind::kPlay:
      break;
  }
  const SetChoice choice =
      ChooseSet(ProgramFolder(), command.config_path, command.set_name, SoundRulesName(command.rules));
  if (choice.config.empty()) return Fail(kExitConfig, choice.error);
  std::string error;
  PlayOrder order;
  std::vector<std::string> warnings;
  if (!LoadPlayOrder(command.nsf_path, command.use_playlist, order, warnings, error, command.rules)) {
    return Fail(kExitTune, "cannot load " + command.nsf_path + ": " + error);
  }
  if (command.tempo_given ? command.header_tempo : command.rules == SoundRules::kConsole) RestateRates(warnings, order);
  for (const std::string& line : warnings) {
    // The chips are played under the console rules: nothing to warn of.
    if (command.rules == SoundRules::kConsole && IsConsolePlayedWarning(line)) continue;
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, line.c_str());
  }
  // -t: the song or entry to start at, said wrong before anything opens.
  uint32_t first = order.First();
  if (command.track != 0) {
    const PlayOrder::TrackChoice choice = order.ChooseTrack(command.track, command.nsf_path);
    if (!choice.error.empty()) {
      std::fprintf(stderr, "%s\n", UsageErrorLine(kProgram, choice.error).c_str());
      return kExitUsage;
    }
    if (!choice.warning.empty()) std::fprintf(stderr, "%s: warning: %s\n", kProgram, choice.warning.c_str());
    first = choice.position;
  }
  // The window is a small 2D picture. SDL would otherwise draw it through
  // OpenGL, which on a machine without a graphics card is a software
  // rasterizer on every core, costing more than the whole player; a user's
  // own setting of either variable is kept.
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
    return FailSdl("start SDL");
  }
  // After SDL_Init, which installs its own handlers that only post a quit
  // event.
  InstallStopSignals();

  // Without a configuration that can be read every voice is silent. The
  // set's files are watched from here on, and a set loaded again from them
  // takes its place as it plays.
  const LoadedSet loaded = LoadSetFiles(choice.config);
  for (const std::string& line : loaded.diagnostics) std::fprintf(stderr, "%s: warning: %s\n", kProgram, line.c_str());
  SetReload reload(choice.config, loaded);

  // Everything slow comes before the device opens (the window, the fonts,
  // the init run, the first drawing), so the device starts on a full ring
  // and its first sound follows exactly the ring's 4096 frames of silence.
  SDL_Surface* screen = SDL_SetVideoMode(layout::kWidth, layout::kHeight, 32, SDL_SWSURFACE);
  if (screen == nullptr) return FailSdl("open the window");
  if (!WindowCanTakeKeys()) {
    SDL_Quit();
    return Fail(kExitSdl, "cannot open the window: no display could be reached");
  }
  const uint8_t* header = order.tune(order.At(first).tune).image.data();
  // Each song ends as the renderer's file of it would (its loop twice and a
  // fade, or its silence), and the next one starts; --repeat (and l) play
  // one song for ever, the watch still following it for when l ends that.
  SongWatch watch(LengthRules{}, kSongFadeFrames);
  SongStart start;
  start.order = &order;
  start.position = first;
  start.set = loaded.set.get();
  start.smoothing = true;
  // Each set of rules has its rate: --tempo's when given, else 720 frames
  // under the default rules and the tune's own under the console's.
  const PlayPeriod header_period = PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(header));
  auto period_of = [&](SoundRules rules) {
    const bool own = command.tempo_given ? command.header_tempo : rules == SoundRules::kConsole;
    return own ? header_period : PlayPeriod{};
  };
  start.rules = command.rules;
  start.no_echo = command.no_echo;
  start.play_period = period_of(command.rules);
  start.other_play_period =
      period_of(command.rules == SoundRules::kConsole ? SoundRules::kSpec : SoundRules::kConsole);
  start.listener = watch.listener();
  start.observer = &watch;
  auto machine = std::make_unique<Machine>();
  auto ring = std::make_unique<OutputRing>();
  ring->keeps_peaks = true;  // for the meters
  const StuckRoutine stuck = BeginSong(*machine, start);
  machine->pass.choices.repeat = command.repeat;

  const NowPlaying now = DescribeNowPlaying(*machine);
  const std::string caption = now.title.empty() ? std::string(kProgram) : now.title + " - " + kProgram;
  SDL_WM_SetCaption(caption.c_str(), kProgram);
  WindowView view;
  view.ShowSet(choice.name.empty() ? choice.config : choice.name);
  if (!view.Open(screen)) {
    std::fprintf(stderr, "%s: no font could be opened; the window shows no text\n", kProgram);
  }
  if (stuck != StuckRoutine::kNone) return FailStuck(stuck);
  MainLoop loop(view, *machine, *ring, reload, loaded.set, command.quiet, &watch);
  // A bundled set chosen by the rules (none was named) follows them at c.
  if (command.config_path.empty() && command.set_name.empty()) {
    std::array<std::string, 2> configs, names;
    for (SoundRules rules : {SoundRules::kSpec, SoundRules::kConsole}) {
      const SetChoice by_rules = ChooseSet(ProgramFolder(), "", "", SoundRulesName(rules));
      configs[static_cast<size_t>(rules)] = by_rules.config;
      names[static_cast<size_t>(rules)] = by_rules.name;
    }
    if (!configs[0].empty() && !configs[1].empty()) loop.FollowRulesWithSets(configs, names);
  }
  loop.Draw();

  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_U16LSB;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = AudioEntry;
  wanted.userdata = ring.get();
  // No record for the obtained format: SDL converts to what the device
  // needs, so the callback always gets the requested format (in any length).
  if (SDL_OpenAudio(&wanted, nullptr) != 0) return FailSdl("open the audio device");
  SDL_PauseAudio(0);

  const LoopEnd end = loop.Run();
  if (command.stats) PrintFigures(*ring, loop.figures());
  if (end.stuck != StuckRoutine::kNone) return FailStuck(end.stuck);
  SDL_Quit();
  if (end.stop_signal != 0) return 128 + end.stop_signal;
  return kExitOk;
}
