// chiptape-render: renders songs of a tune or playlist to WAV files through the
// player's own start-up and pass logic, without a sound device.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/exit_status.h"
#include "common/command_options.h"
#include "common/stop_signals.h"
#include "instruments/instrument_config.h"
#include "instruments/instrument_set.h"
#include "playback/play_order.h"
#include "playback/play_rate.h"
#include "playback/player_loop.h"
#include "render/reports/instrument_check.h"
#include "playback/now_playing.h"
#include "render/messages.h"
#include "render/output/output_names.h"
#include "render/output/song_names.h"
#include "render/reports/dpcm_report.h"
#include "render/reports/tune_report.h"
#include "tune/tune_reader.h"
#include "render/progress.h"
#include "render/render_file.h"
#include "render/render_notes.h"
#include "render/render_options.h"
#include "render/render_trace.h"
#include "render/render_workers.h"
#include "render/reports/set_plot.h"
#include "render/output/wav_output.h"
#include "sound/voice_table.h"

using namespace chiptape;

namespace {

// Loads the configuration into set, once for every render of the run.
// False (with the one line said) when it cannot be read at all.
bool LoadSet(const RenderOptions& o, InstrumentSet& set, std::vector<std::string>& diagnostics) {
  const ConfigLoad load = LoadInstrumentConfig(o.config_path.c_str(), set, &diagnostics);
  if (load.ok()) return true;
  Message(load.refusal);
  return false;
}

// --check: the report on standard output, and the picture when asked for;
// status 1 when the report names a problem.
int PrintCheck(const RenderOptions& o, const InstrumentSet& set, const std::vector<std::string>& diagnostics) {
  const CheckReport report = MakeCheckReport(set, diagnostics);
  std::fputs(report.text.c_str(), stdout);
  if (!o.plot_path.empty()) {
    std::string error;
    if (!WriteSetPlot(LayOutSetPlot(set, o.config_path), *PlotFormatOf(o.plot_path), o.plot_path, error)) {
      Message("cannot write " + o.plot_path + ": " + error);
      return kExitOutput;
    }
  }
  return report.clean ? kExitOk : kExitConfig;
}

int FlushStandardOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Message(std::string("cannot write standard output: ") + std::strerror(errno != 0 ? errno : EIO));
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
  const PlayOrder::TrackChoice choice = order.ChooseTrack(o.track, o.nsf_path);
  if (!choice.error.empty()) {
    Message(choice.error);
    return kExitUsage;
  }
  if (!choice.warning.empty()) Warn(choice.warning);
  positions.push_back(choice.position);
  return kExitOk;
}

// --info --length auto: each song's length and how it was found, and under
// the console rules the DPCM samples it plays.
std::vector<SongFindings> FindSongs(const RenderOptions& o, const PlayOrder& order, const InstrumentSet& set) {
  std::vector<uint32_t> positions;
  if (o.track != 0) {
    positions.push_back(o.track - 1);
  } else {
    positions = order.All(true);
  }
  Session session{o, order, set};
  std::vector<SongFindings> findings;
  for (uint32_t p : positions) {
    SongFindings f{p + 1, LengthOfSong(session, p + 1), "", std::nullopt};
    f.description = DescribeLength(p + 1, f.length);
    if (o.rules == SoundRules::kConsole) f.dpcm = SurveyOfSong(session, p + 1);
    findings.push_back(std::move(f));
  }
  return findings;
}

std::string FormatFindings(const std::vector<SongFindings>& findings, SoundRules rules) {
  std::string text = "\nlengths:\n";
  for (const SongFindings& f : findings) text += f.description;
  if (rules != SoundRules::kConsole) return text + "\n" + kDpcmListedUnderConsole;
  text += kDpcmSamplesHeading;
  for (const SongFindings& f : findings) text += FormatDpcmSamples(f.number, *f.dpcm);
  return text;
}

// --info: the report, in words or as JSON, with the lengths (and under the
// console rules the DPCM samples) when asked for.
void PrintInfo(const RenderOptions& o, const PlayOrder& order, const std::vector<std::string>& warnings,
               InstrumentSet& set) {
  std::vector<SongFindings> findings;
  if (o.length_auto) {
    // The lengths are found with the set's voices, as a render would play
    // them; what the set lacks is not --info's to report.
    if (!o.check) LoadInstrumentConfig(o.config_path.c_str(), set, nullptr);
    findings = FindSongs(o, order, set);
  }
  if (o.json) {
    std::fputs(FormatPlayOrderJson(o.nsf_path, order, warnings, o.length_auto ? &findings : nullptr).c_str(), stdout);
    return;
  }
  std::fputs(FormatPlayOrderInfo(o.nsf_path, order, warnings, PlaysAtOwnRate(o)).c_str(), stdout);
  if (o.length_auto) std::fputs(FormatFindings(findings, o.rules).c_str(), stdout);
}

// The one line, at the run's end, naming what its renders used that only
// the console rules play (-q leaves it out).
void NameUnplayedSounds(const RenderOptions& o, uint32_t unplayed) {
  if (o.quiet || StopSignal() != 0) return;
  const std::string notice = UnplayedNotice(UnplayedSoundWords(unplayed), "");
  if (!notice.empty()) Message(notice);
}

int Run(const RenderOptions& o) {
  std::vector<std::string> diagnostics;
  auto set = std::make_unique<InstrumentSet>();
  if (o.nsf_path.empty()) {  // --check with a configuration alone
    if (!LoadSet(o, *set, diagnostics)) return kExitConfig;
    return FlushStandardOutput(PrintCheck(o, *set, diagnostics));
  }
  std::string error;
  PlayOrder order;
  std::vector<std::string> warnings;
  if (!LoadPlayOrder(o.nsf_path, !o.no_playlist, order, warnings, error, o.rules)) {
    Message("cannot load " + o.nsf_path + ": " + error);
    return kExitTune;
  }
  if (PlaysAtOwnRate(o)) RestateRates(warnings, order);
  // What the tune and the configuration cannot give is said once, before
  // any render (--info lists the tune's instead); every render then plays
  // the one set loaded here.
  if (!o.info && !o.quiet) {
    for (const std::string& line : warnings)
      if (o.rules != SoundRules::kConsole || !IsConsolePlayedWarning(line)) Warn(line);
  }
  // --info alone needs no configuration: one given is not read.
  if ((!o.info || o.check) && !LoadSet(o, *set, diagnostics)) return kExitConfig;
  if (o.info || o.check) {
    int status = kExitOk;
    if (o.info) PrintInfo(o, order, warnings, *set);
    if (o.check) {
      if (o.info) std::fputs("\n", stdout);
      status = PrintCheck(o, *set, diagnostics);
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
  // The notes first, each song's files together; then the audio.
  int notes_status = kExitOk;
  if (!o.midi_path.empty() || !o.notes_plot_path.empty()) {
    const std::vector<std::string> none(songs.size());
    const std::vector<std::string> midi = o.midi_path.empty() ? none : SongSidePaths(o.midi_path, o.all, facts);
    const std::vector<std::string> plots =
        o.notes_plot_path.empty() ? none : SongSidePaths(o.notes_plot_path, o.all, facts);
    Session session{o, order, *set};
    for (size_t i = 0; i < songs.size(); ++i) {
      const int outcome = WriteSongNotes(session, NotesRequest{songs[i], midi[i], plots[i], TagsFor(facts[i]).title});
      if (outcome == kExitOutput || StopSignal() != 0) return StopSignal() != 0 ? 128 + StopSignal() : outcome;
      if (outcome != kExitOk) notes_status = outcome;
    }
    if (!o.audio) return notes_status;
  }
  const std::vector<std::string> paths = SongOutputPaths(NamingOf(o), facts);
  std::vector<RenderRequest> requests;
  for (size_t i = 0; i < songs.size(); ++i) {
    const uint32_t song = songs[i];
    const SongTags tags = TagsFor(facts[i]);
    requests.push_back(RenderRequest{song, "", MixMuted(o), !o.trace_path.empty(), paths[i], tags});
    if (!o.stems) continue;
    // Under the console rules a stem for each voice of the chips the tune names.
    const PlayEntry entry = order.At(song - 1);
    const uint8_t chips = entry.tune < order.tune_count() ? order.tune(entry.tune).info.expansion : 0;
    for (const VoiceRow& v : kShownVoices) {
      if (!VoiceUnder(v, o.rules, chips)) continue;
      requests.push_back(RenderRequest{song, v.stem, AllVoiceBitsUnder(o.rules, chips) & ~(1u << v.index), false,
                                       StemPath(paths[i], v.stem), tags});
    }
  }
  StartProgress(!o.quiet && isatty(STDERR_FILENO) == 1, kProgressPerFile * requests.size());
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const uint32_t workers = o.jobs != 0 ? o.jobs : static_cast<uint32_t>(cores > 0 ? cores : 1);
  std::atomic<uint32_t> unplayed{0};
  // The threads are shared out: as many files at once as there are threads
  // (or files), and each file's song the threads left to it.
  const uint32_t at_once = static_cast<uint32_t>(std::min<size_t>(requests.size(), workers));
  const uint32_t song_threads = std::max<uint32_t>(1, workers / std::max<uint32_t>(at_once, 1));
  if (requests.size() > 1 && workers > 1) {
    // Each file on a machine of its own: the same render as below.
    int worst = RunInWorkers(static_cast<uint32_t>(requests.size()), workers, kProgressPerFile, kExitOutput,
                             [&](uint32_t i) {
                               Session session{o, order, *set};
                               session.unplayed = &unplayed;
                               session.song_threads = song_threads;
                               return RenderToFile(session, requests[i]);
                             });
    EndProgress();
    NameUnplayedSounds(o, unplayed.load());
    return worst != kExitOk ? worst : notes_status;
  }
  Session session{o, order, *set};
  session.unplayed = &unplayed;
  session.song_threads = song_threads;
  int status = notes_status;
  for (size_t i = 0; i < requests.size(); ++i) {
    session.progress_base = i * kProgressPerFile;
    int outcome = RenderToFile(session, requests[i]);
    if (outcome == kExitOutput || StopSignal() != 0) return outcome;
    if (outcome != kExitOk) status = outcome;
  }
  EndProgress();
  NameUnplayedSounds(o, unplayed.load());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseRenderOptions(args);
  switch (parsed.outcome) {
    case ParseOutcome::kHelp:
      std::fputs(RenderUsage(kRenderProgram).c_str(), stdout);
      return FlushStandardOutput(kExitOk);
    case ParseOutcome::kVersion:
      std::printf("%s %s\n", kRenderProgram, CHIPTAPE_VERSION);
      return FlushStandardOutput(kExitOk);
    case ParseOutcome::kError:
      std::fprintf(stderr, "%s\n", UsageErrorLine(kRenderProgram, parsed.error).c_str());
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
  // A write past a file-size limit then fails as a full disk does, with its
  // reason, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return Run(parsed.options);
}
