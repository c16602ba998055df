// chiptape-render: renders songs of an NSF file to WAV files through the
// player's own start-up and pass logic, without a sound device.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/stop_signals.h"
#include "nsf/nsf_image.h"
#include "playback/playback_reset.h"
#include "playback/player_loop.h"
#include "render/instrument_check.h"
#include "render/messages.h"
#include "render/nsf_info.h"
#include "render/progress.h"
#include "render/render_file.h"
#include "render/render_options.h"
#include "render/render_trace.h"
#include "render/set_plot.h"
#include "render/wav_output.h"
#include "sound/mixer.h"
#include "sound/sound_start.h"

namespace {

struct Voice {
  const char* suffix;  // added to the file name
  uint8_t bit;
};

constexpr Voice kStems[] = {
    {"-pulse1", kVoicePulse1}, {"-pulse2", kVoicePulse2},
    {"-triangle", kVoiceTriangle}, {"-noise", kVoiceNoise},
};
constexpr uint8_t kAllVoices = kVoicePulse1 | kVoicePulse2 | kVoiceTriangle | kVoiceNoise;

// Loads the configuration from the program-start state. False (with the
// one line said) when it cannot be read at all.
bool LoadSet(const RenderOptions& o, std::vector<std::string>& diagnostics) {
  ResetPlayback();
  if (SoundStart(o.config_path.c_str(), &diagnostics) == ConfigFile::kRead) return true;
  Message(diagnostics.front());
  return false;
}

// --check: the report on standard output, and the picture when asked for;
// status 1 when the report names a problem.
int PrintCheck(const RenderOptions& o, const std::vector<std::string>& diagnostics) {
  const CheckReport report = MakeCheckReport(diagnostics);
  std::fputs(report.text.c_str(), stdout);
  if (!o.plot_path.empty()) {
    std::string error;
    if (!WriteSetPlot(LayOutSetPlot(o.config_path), *PlotFormatOf(o.plot_path), o.plot_path, error)) {
      Message("cannot write " + o.plot_path + ": " + error);
      return kExitOutput;
    }
  }
  return report.clean ? kExitOk : kExitConfig;
}

int FlushStandardOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Message(std::string("cannot write standard output: ") + std::strerror(errno));
    return kExitOutput;
  }
  return status;
}

int Run(const RenderOptions& o) {
  std::vector<std::string> diagnostics;
  if (o.nsf_path.empty()) {  // --check with a configuration alone
    if (!LoadSet(o, diagnostics)) return kExitConfig;
    return FlushStandardOutput(PrintCheck(o, diagnostics));
  }
  std::string error;
  if (!LoadNsfImage(o.nsf_path.c_str(), error)) {
    Message("cannot load " + o.nsf_path + ": " + error);
    return kExitNsf;
  }
  const std::vector<uint8_t> nsf = NsfImage.file;
  uint8_t header[kNsfHeaderSize];
  std::memcpy(header, NsfImage.header, sizeof header);
  const uint32_t song_count = header[kNsfSongCount];
  const uint32_t starting_song = StartingSong() + 1u;

  std::string expansion = ExpansionSoundNames(header[kNsfExpansion]);
  if (!expansion.empty()) {
    Warn(o.nsf_path + " names expansion sound (" + expansion + "); only the 2A03 voices are heard");
  }
  // What the configuration cannot give is said once, before any render;
  // every render loads it again from the program-start state.
  if ((!o.info || o.check) && !LoadSet(o, diagnostics)) return kExitConfig;
  if (o.info || o.check) {
    int status = kExitOk;
    if (o.info) std::fputs(FormatNsfInfo(o.nsf_path, header).c_str(), stdout);
    if (o.check) {
      if (o.info) std::fputs("\n", stdout);
      status = PrintCheck(o, diagnostics);
    }
    return FlushStandardOutput(status);
  }

  for (const std::string& line : diagnostics) Warn(line);

  std::vector<uint32_t> songs;
  if (o.all) {
    if (song_count == 0) {
      Warn(o.nsf_path + " names no songs (its song count is 0); nothing rendered");
      return kExitOk;
    }
    for (uint32_t s = 1; s <= song_count; ++s) songs.push_back(s);
  } else {
    uint32_t song = o.track != 0 ? o.track : starting_song;
    if (o.track != 0 && song_count != 0 && song > song_count) {
      Warn("song " + std::to_string(song) + " is past the " + std::to_string(song_count) +
           " songs the file names; rendering it all the same");
    }
    songs.push_back(song);
  }

  std::vector<RenderRequest> requests;
  for (uint32_t song : songs) {
    requests.push_back(RenderRequest{song, "", o.mute_mask, !o.trace_path.empty()});
    if (!o.stems) continue;
    for (const Voice& v : kStems) {
      requests.push_back(RenderRequest{song, v.suffix, static_cast<uint8_t>(kAllVoices & ~v.bit), false});
    }
  }
  // Into a pipe each render runs twice (once to learn its length).
  uint64_t passes = o.output == "-" && !StreamIsSeekable(stdout) ? 2 : 1;
  StartProgress(!o.quiet && isatty(STDERR_FILENO) == 1, o.frames * requests.size() * passes);
  Session session{o, nsf};
  int status = kExitOk;
  for (const RenderRequest& request : requests) {
    int outcome = RenderToFile(session, request);
    if (outcome == kExitOutput || StopSignal() != 0) return outcome;
    if (outcome != kExitOk) status = outcome;
  }
  EndProgress();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseRenderOptions(args);
  switch (parsed.outcome) {
    case ParseOutcome::kHelp:
      std::fputs(RenderUsage(kRenderProgram).c_str(), stdout);
      return kExitOk;
    case ParseOutcome::kVersion:
      std::printf("%s %s\n", kRenderProgram, CHIPTAPE_VERSION);
      return kExitOk;
    case ParseOutcome::kError:
      std::fprintf(stderr, "%s: %s; try '%s --help'\n", kRenderProgram, parsed.error.c_str(), kRenderProgram);
      return kExitUsage;
    case ParseOutcome::kRun:
      break;
  }
  // Ctrl-C or SIGTERM end the render between two blocks, so the file is
  // closed with its true length.
  InstallStopSignals();
  int status = Run(parsed.options);
  ResetTrace();
  return status;
}
