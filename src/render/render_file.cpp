// Writes one render to its file as it is made, once whatever the output: a
// file's header is set to the frames at the end, and a pipe, whose header
// announced the length before the first frame, gets silence after a routine
// that stopped returning, up to that length.
#include "render/render_file.h"

#include "playback/play_rate.h"

#include <algorithm>
#include <string>

#include "common/exit_status.h"
#include "common/stop_signals.h"
#include "nsf/nsf_image.h"
#include "nsf/tune_driver.h"
#include "playback/song_start.h"
#include "render/messages.h"
#include "render/output/placed_file.h"
#include "render/output/output_names.h"
#include "render/progress.h"
#include "render/render_song.h"
#include "render/song_threads.h"
#include "render/render_trace.h"
#include "render/output/song_names.h"
#include "render/output/song_output.h"
#include "render/output/wav_output.h"

namespace chiptape {

namespace {

// The one line for an output that failed, and what it left.
int OutputFailed(const std::string& shown, const std::string& reason, const SongOutput& out) {
  std::string kept;
  if (out.kept()) kept = "; " + shown + " keeps the " + std::to_string(out.frames()) + " frames written";
  Message("cannot write " + shown + ": " + reason + kept);
  return kExitOutput;
}

// The length and fade the entry at position comes with, and whether the
// playlist or the tune file gave them.
GivenLength GivenLengthOf(const PlayOrder& order, uint32_t position) {
  const PlayEntry entry = order.At(position);
  GivenLength given{entry.length_ms, entry.fade_ms, LengthSource::kFile};
  // The entry holds the playlist's length, else the file's.
  const TuneInfo& info = order.tune(entry.tune).info;
  const bool files_own = entry.song < info.songs.size() ? info.songs[entry.song].length_ms == entry.length_ms
                                                        : !entry.length_ms.has_value();
  if (order.is_playlist() && !files_own) given.source = LengthSource::kPlaylist;
  return given;
}

// The start of the entry at position for a run without the voices.
SongStart VoicelessStart(const Session& session, uint32_t position) {
  SongStart start;
  start.order = &session.order;
  start.position = position;
  start.set = &session.set;
  start.smoothing = false;
  start.play_period = PlayPeriodOf(session.options, session.order, position);
  start.rules = session.options.rules;
  return start;
}

}  // namespace

PlayPeriod PlayPeriodOf(const RenderOptions& o, const PlayOrder& order, uint32_t position) {
  const bool header = o.tempo_given ? o.header_tempo : o.rules == SoundRules::kConsole;
  if (!header) return PlayPeriod{};
  return PlayPeriodOfMicroseconds(HeaderPlayMicroseconds(order.tune(order.At(position).tune).image.data()));
}

const SongLength& LengthOfSong(Session& session, uint32_t song) {
  auto known = session.lengths.find(song);
  if (known != session.lengths.end()) return known->second;
  const RenderOptions& o = session.options;
  const uint32_t position = song - 1;
  SongLength length = ChooseLength(o, GivenLengthOf(session.order, position),
                                   [&] { return RunLengthPass(RulesOf(o), VoicelessStart(session, position)); });
  return session.lengths[song] = length;
}

DpcmSurvey SurveyOfSong(Session& session, uint32_t song) {
  const uint64_t frames = LengthOfSong(session, song).frames;
  return SurveyDpcmSamples(VoicelessStart(session, song - 1), frames);
}

int RenderToFile(Session& session, const RenderRequest& request) {
  const RenderOptions& o = session.options;
  const std::string& path = request.path;
  const SongLength length = LengthOfSong(session, request.song);
  SongRender job;
  job.order = &session.order;
  job.set = &session.set;
  job.position = request.song - 1;
  // A length given is the file's, its fade inside it; any other is the
  // song's, which ends where it ends whatever --start says.
  job.start = o.start_frames;
  if (length.source == LengthSource::kGiven) {
    job.frames = length.frames;
    job.fade_frames = std::min(length.fade_frames, length.frames);
  } else if (length.frames > o.start_frames) {
    job.frames = length.frames - o.start_frames;
    job.fade_frames = length.fade_frames;
  } else {
    Message("--start " + FormatFrames(o.start_frames) + " is past the end of song " + std::to_string(request.song) +
            " (" + FormatFrames(length.frames) + "); " + (path == "-" ? "standard output" : path) +
            " is not written");
    return kExitUsage;
  }
  job.smoothing = o.smoothing;
  job.rules = o.rules;
  job.no_echo = o.no_echo;
  job.play_period = PlayPeriodOf(o, session.order, request.song - 1);
  job.muted = request.muted;
  job.keys = &o.keys;

  std::string error;
  // The length search sees where a routine would get stuck; a given length
  // is announced whole.
  uint64_t declared = job.frames;
  const AudioFormat format = OutputFormat(NamingOf(o), path);
  if (length.stuck_frame) declared = std::min(declared, *length.stuck_frame > job.start ? *length.stuck_frame - job.start : 0);
  const std::string shown = path == "-" ? "standard output" : path;
  SongOutput out;
  std::string ignored;
  // The folders a pattern names are made as needed; a plain -o names a file
  // in a folder that must be there.
  if (o.output.find('%') != std::string::npos && !MakeFoldersFor(path, error)) return OutputFailed(shown, error, out);
  if (!out.Open(path, format, declared, request.tags, error)) {
    out.Abandon();
    return OutputFailed(shown, error, out);
  }
  std::string trace_path;
  TraceFile trace;
  if (request.traced) {
    trace_path = TracePath(NamingOf(o), request.song);
    if (!trace.Open(trace_path, job.start + job.frames, error)) {
      out.Abandon();
      Message("cannot write " + trace_path + ": " + error);
      return kExitOutput;
    }
    job.listener = &trace;
    job.machine_made = [&trace](const Machine& m, const OutputRing&) { trace.Follow(m); };
  }
  std::string write_error;
  uint64_t written = 0;
  auto take = [&](const StereoFrame* frames, uint32_t count) {
    if (!out.Write(frames, count, write_error)) return false;
    written += count;
    UpdateProgress(session.progress_base + written * kProgressPerFile / std::max<uint64_t>(job.frames, 1), shown);
    return StopSignal() == 0;
  };
  SongRenderResult result = RenderSongOnThreads(job, take, session.song_threads);
  // Silence for the frames a standing header announced that a stuck routine
  // left unrendered.
  uint64_t silence = 0;
  if (result.stuck != StuckRoutine::kNone && !result.sink_failed && out.HeaderStands()) {
    static const StereoFrame kSilence[kBlockFrames] = {};
    while (result.frames + silence < declared) {
      const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, declared - result.frames - silence));
      if (!take(kSilence, count)) {
        result.sink_failed = true;
        break;
      }
      silence += count;
    }
  }
  if (StopSignal() != 0 && result.sink_failed && write_error.empty()) {
    // Stopped by a signal, between two pieces or inside a write that
    // blocked on a full pipe, not by a failure.
    result.sink_failed = false;
  }
  if (session.unplayed != nullptr) session.unplayed->fetch_or(result.unplayed);
  bool closed = out.Close(error);
  if (StopSignal() != 0) result.frames = out.frames();
  if (result.sink_failed || !closed) {
    trace.Close(ignored);
    return OutputFailed(shown, result.sink_failed ? write_error : error, out);
  }
  if (request.traced && !trace.Close(error)) {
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
      const std::string padded =
          silence == 0 ? "" : " and silence after them, to the " + std::to_string(declared) + " frames its header announced";
      Message(StuckWords(result.stuck) + " at frame " + std::to_string(result.stuck_frame) + " of song " + std::to_string(request.song) + "; " + shown + " keeps the " +
              std::to_string(result.frames) + " frames rendered before it" + padded);
    }
    return kExitStuck;
  }
  if (!o.quiet) {
    Message(shown + " " + FormatFrames(result.frames) + " " + LengthSourceName(length.source) +
            (o.set_name.empty() ? "" : " (set " + o.set_name + ")"));
  }
  return kExitOk;
}

}  // namespace chiptape
