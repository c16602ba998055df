// chiptape-render: renders songs of a tune or playlist to WAV files through the
// player's own start-up and pass logic, without a sound device.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/command_options.h"
#include "common/stop_signals.h"
#include "playback/play_order.h"
#include "playback/playback_reset.h"
#include "playback/player_loop.h"
#include "render/reports/instrument_check.h"
#include "render/messages.h"
#include "render/output/output_names.h"
#include "render/output/song_names.h"
#include "render/reports/tune_report.h"
#include "render/progress.h"
#include "render/render_file.h"
#include "render/render_options.h"
#include "render/render_trace.h"
#include "render/render_workers.h"
#include "render/reports/set_plot.h"
#include "render/output/wav_output.h"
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

// The positions (zero-based) to render, or the status to end on.
int ChoosePositions(const RenderOptions& o, const PlayOrder& order, std::vector<uint32_t>& positions) {
  const uint32_t count = order.size();
  if (o.all) {
    positions = order.All(o.sound_effects);
    if (positions.empty() && count == 0) {
      Warn(o.nsf_path + " names no songs (its song count is 0); nothing rendered");
    } else if (positions.empty()) {
      Warn("every song of " + o.nsf_path + " is a sound effect; --sfx renders them");
    }
    return kExitOk;
  }
  if (o.track == 0) {
    positions.push_back(order.First());
    return kExitOk;
  }
  if (order.is_playlist() && o.track > count) {
    Message("the playlist of " + o.nsf_path + " has " + std::to_string(count) + " entries; there is no entry " +
            std::to_string(o.track));
    return kExitUsage;
  }
  if (!order.is_playlist() && o.track > 256) {
    Message("a tune without a playlist has songs 1 to 256; there is no song " + std::to_string(o.track));
    return kExitUsage;
  }
  if (!order.is_playlist() && count != 0 && o.track > count) {
    Warn("song " + std::to_string(o.track) + " is past the " + std::to_string(count) +
         " songs the file names; rendering it all the same");
  }
  positions.push_back(o.track - 1);
  return kExitOk;
}

// --info --length auto: each song's length and how it was found.
void PrintLengths(const RenderOptions& o, const PlayOrder& order) {
  std::vector<uint32_t> positions;
  if (o.track != 0) {
    positions.push_back(o.track - 1);
  } else {
    positions = order.All(true);
  }
  Session session{o, order};
  std::fputs("\nlengths:\n", stdout);
  for (uint32_t p : positions) std::fputs(DescribeLength(p + 1, LengthOfSong(session, p + 1)).c_str(), stdout);
}

int Run(const RenderOptions& o) {
  std::vector<std::string> diagnostics;
  if (o.nsf_path.empty()) {  // --check with a configuration alone
    if (!LoadSet(o, diagnostics)) return kExitConfig;
    return FlushStandardOutput(PrintCheck(o, diagnostics));
  }
  std::string error;
  PlayOrder order;
  std::vector<std::string> warnings;
  if (!LoadPlayOrder(o.nsf_path, !o.no_playlist, order, warnings, error)) {
    Message("cannot load " + o.nsf_path + ": " + error);
    return kExitNsf;
  }
  // What the tune and the configuration cannot give is said once, before
  // any render (--info lists the tune's instead); every render loads the
  // configuration again from the program-start state.
  if (!o.info && !o.quiet) {
    for (const std::string& line : warnings) Warn(line);
  }
  // --info alone needs no configuration: one given is not read.
  if ((!o.info || o.check) && !LoadSet(o, diagnostics)) return kExitConfig;
  if (o.info || o.check) {
    int status = kExitOk;
    if (o.info) {
      std::fputs((o.json ? FormatPlayOrderJson(o.nsf_path, order, warnings)
                         : FormatPlayOrderInfo(o.nsf_path, order, warnings)).c_str(), stdout);
      if (o.length_auto) PrintLengths(o, order);
    }
    if (o.check) {
      if (o.info) std::fputs("\n", stdout);
      status = PrintCheck(o, diagnostics);
    }
    return FlushStandardOutput(status);
  }

  for (const std::string& line : diagnostics) Warn(line);

  std::vector<uint32_t> positions;
  if (int status = ChoosePositions(o, order, positions); status != kExitOk || positions.empty()) return status;
  std::vector<uint32_t> songs;
  for (uint32_t p : positions) songs.push_back(p + 1);

  std::vector<SongFacts> facts;
  for (uint32_t song : songs) facts.push_back(FactsOf(order, song - 1, o.nsf_path));
  const std::vector<std::string> paths = SongOutputPaths(NamingOf(o), facts);
  std::vector<RenderRequest> requests;
  for (size_t i = 0; i < songs.size(); ++i) {
    const uint32_t song = songs[i];
    const SongTags tags = TagsFor(facts[i]);
    requests.push_back(RenderRequest{song, "", o.mute_mask, !o.trace_path.empty(), paths[i], tags});
    if (!o.stems) continue;
    for (const Voice& v : kStems) {
      requests.push_back(RenderRequest{song, v.suffix, static_cast<uint8_t>(kAllVoices & ~v.bit), false,
                                       StemPath(paths[i], v.suffix), tags});
    }
  }
  StartProgress(!o.quiet && isatty(STDERR_FILENO) == 1, kProgressPerFile * requests.size());
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const uint32_t workers = o.jobs != 0 ? o.jobs : static_cast<uint32_t>(cores > 0 ? cores : 1);
  if (requests.size() > 1 && workers > 1) {
    // Each file in a process of its own: the same render as below.
    int worst = RunInWorkers(static_cast<uint32_t>(requests.size()), workers, kProgressPerFile, kExitOutput,
                             [&](uint32_t i) {
                               Session session{o, order};
                               return RenderToFile(session, requests[i]);
                             });
    EndProgress();
    return worst;
  }
  Session session{o, order};
  int status = kExitOk;
  for (size_t i = 0; i < requests.size(); ++i) {
    session.progress_base = i * kProgressPerFile;
    int outcome = RenderToFile(session, requests[i]);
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
      std::fprintf(stderr, "%s\n", chiptape::UsageErrorLine(kRenderProgram, parsed.error).c_str());
      return kExitUsage;
    case ParseOutcome::kRun:
      break;
  }
  if (const std::string error = ChooseConfig(parsed.options); !error.empty()) {
    Message(error);
    return kExitConfig;
  }
  // Ctrl-C or SIGTERM end the render between two blocks, so the file is
  // closed with its true length.
  InstallStopSignals();
  int status = Run(parsed.options);
  ResetTrace();
  return status;
}
