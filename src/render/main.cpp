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
#include "nsf/tune_driver.h"
#include "render/instrument_check.h"
#include "render/nsf_info.h"
#include "render/progress.h"
#include "render/render_options.h"
#include "render/render_song.h"
#include "render/render_trace.h"
#include "render/wav_output.h"
#include "sound/mixer.h"
#include "sound/sound_start.h"

namespace {

constexpr const char* kProgram = "chiptape-render";

enum ExitStatus {
  kExitOk = 0,
  kExitNsf = 1,
  kExitUsage = 2,
  kExitStuck = 3,
  kExitOutput = 5,
};


void Message(const std::string& text) {
  EndProgress();
  std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

void Warn(const std::string& text) { Message("warning: " + text); }

struct Voice {
  const char* suffix;  // added to the file name
  uint8_t bit;
};

constexpr Voice kStems[] = {
    {"-pulse1", kVoicePulse1}, {"-pulse2", kVoicePulse2},
    {"-triangle", kVoiceTriangle}, {"-noise", kVoiceNoise},
};
constexpr uint8_t kAllVoices = kVoicePulse1 | kVoicePulse2 | kVoiceTriangle | kVoiceNoise;

std::string SongTag(uint32_t song) {
  char tag[8];
  std::snprintf(tag, sizeof tag, "-%02u", song);
  return tag;
}

// "dir/name.ext" as ("dir/name", ".ext"); a leading dot is part of the name.
std::pair<std::string, std::string> SplitExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_start) return {path, ""};
  return {path.substr(0, dot), path.substr(dot)};
}

// The file a render goes to. The default is named after the NSF file, in the
// working directory; a given name gets the song number only under --all.
std::string OutputPath(const RenderOptions& o, uint32_t song, const char* stem) {
  if (o.output.empty()) {
    size_t slash = o.nsf_path.rfind('/');
    std::string name = slash == std::string::npos ? o.nsf_path : o.nsf_path.substr(slash + 1);
    return SplitExtension(name).first + SongTag(song) + stem + ".wav";
  }
  if (!o.all && *stem == '\0') return o.output;
  auto [base, extension] = SplitExtension(o.output);
  return base + (o.all ? SongTag(song) : "") + stem + extension;
}

std::string TracePath(const RenderOptions& o, uint32_t song) {
  if (!o.all) return o.trace_path;
  auto [base, extension] = SplitExtension(o.trace_path);
  return base + SongTag(song) + extension;
}

const char* RoutineName(StuckRoutine routine) { return routine == StuckRoutine::kInit ? "init" : "play"; }

struct Session {
  const RenderOptions& options;
  const std::vector<uint8_t>& nsf;
  uint64_t frames_done = 0;  // for the progress bar, over every render
};

struct RenderRequest {
  uint32_t song;        // counted from 1
  const char* stem;     // "" for the mix
  uint8_t muted;
  bool traced;
};

// One file. Returns the exit status it calls for.
int RenderToFile(Session& session, const RenderRequest& request) {
  const RenderOptions& o = session.options;
  std::string path = OutputPath(o, request.song, request.stem);
  SongRender job;
  job.nsf = &session.nsf;
  job.config_path = o.config_path.c_str();
  job.song = static_cast<uint8_t>(request.song - 1);
  job.frames = o.frames;
  job.fade_frames = o.fade_frames;
  job.smoothing = o.smoothing;
  job.muted = request.muted;
  job.keys = &o.keys;

  std::string error;
  uint64_t declared = o.frames;
  if (path == "-" && !StreamIsSeekable(stdout)) {
    // A pipe cannot take a corrected header, so learn the length first: the
    // render is deterministic, and a second run gives the same frames.
    declared = RenderSong(job, [&](const StereoFrame*, uint32_t count) {
                 UpdateProgress(session.frames_done += count, "(measuring)");
                 return StopSignal() == 0;
               }).frames;
    if (StopSignal() != 0) return 128 + StopSignal();
  }
  const std::string shown = path == "-" ? "standard output" : path;
  WavOutput out;
  std::string ignored;
  if (!OpenWavOutput(out, path, declared, error)) {
    CloseWavOutput(out, ignored);
    Message("cannot write " + shown + ": " + error);
    return kExitOutput;
  }
  std::string trace_path;
  if (request.traced) {
    trace_path = TracePath(o, request.song);
    if (!OpenTrace(trace_path, o.frames, error)) {
      CloseWavOutput(out, ignored);
      Message("cannot write " + trace_path + ": " + error);
      return kExitOutput;
    }
    job.hook = TraceWrite;
  }
  std::string write_error;
  SongRenderResult result = RenderSong(job, [&](const StereoFrame* frames, uint32_t count) {
    if (!WriteWavFrames(out, frames, count, write_error)) return false;
    UpdateProgress(session.frames_done += count, shown);
    return StopSignal() == 0;
  });
  if (StopSignal() != 0 && result.sink_failed && write_error.empty()) {
    // Stopped by a signal after the last piece was written, not by a failure.
    result.sink_failed = false;
    result.frames = out.frames;
  }
  SetBusWriteHook(nullptr);
  session.frames_done += o.frames - result.frames;  // a render stopped early
  bool closed = CloseWavOutput(out, error);
  if (result.sink_failed || !closed) {
    CloseTrace(ignored);
    Message("cannot write " + shown + ": " + (result.sink_failed ? write_error : error));
    return kExitOutput;
  }
  if (request.traced && !CloseTrace(error)) {
    Message("cannot write " + trace_path + ": " + error);
    return kExitOutput;
  }
  if (StopSignal() != 0) {
    Message("interrupted; " + shown + " keeps the " + std::to_string(result.frames) + " frames rendered");
    return 128 + StopSignal();
  }
  if (result.stuck != StuckRoutine::kNone) {
    // The stems stop where the mix did; one message says it for all.
    if (*request.stem == '\0') {
      Message(std::string("the tune's ") + RoutineName(result.stuck) + " routine did not return within " +
              std::to_string(kStepLimit) + " steps at frame " + std::to_string(result.stuck_frame) +
              " of song " + std::to_string(request.song) + "; " + shown + " keeps the " +
              std::to_string(result.frames) + " frames rendered before it");
    }
    return kExitStuck;
  }
  return kExitOk;
}

int Run(const RenderOptions& o) {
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

  std::string expansion = ExpansionSoundNames(header[0x7B]);
  if (!expansion.empty()) {
    Warn(o.nsf_path + " names expansion sound (" + expansion + "); only the 2A03 voices are heard");
  }
  // What the configuration cannot give is said once, before any render;
  // every render loads it again from the program-start state.
  std::vector<std::string> diagnostics;
  if (!o.info || o.check) {
    ResetRenderState();
    SoundStart(o.config_path.c_str(), &diagnostics);
  }
  if (o.info || o.check) {
    if (o.info) std::fputs(FormatNsfInfo(o.nsf_path, header).c_str(), stdout);
    if (o.check) {
      if (o.info) std::fputs("\n", stdout);
      std::fputs(FormatCheckReport(diagnostics).c_str(), stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      Message(std::string("cannot write standard output: ") + std::strerror(errno));
      return kExitOutput;
    }
    return kExitOk;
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
      std::fputs(RenderUsage(kProgram).c_str(), stdout);
      return kExitOk;
    case ParseOutcome::kVersion:
      std::printf("%s %s\n", kProgram, CHIPTAPE_VERSION);
      return kExitOk;
    case ParseOutcome::kError:
      std::fprintf(stderr, "%s: %s; try '%s --help'\n", kProgram, parsed.error.c_str(), kProgram);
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
