// Writes one render to its file as it is made; into a pipe, which cannot take
// a corrected header, the render is run once first to learn its length.
#include "render/render_file.h"

#include <string>

#include "common/stop_signals.h"
#include "nsf/tune_driver.h"
#include "render/messages.h"
#include "render/output_names.h"
#include "render/progress.h"
#include "render/render_song.h"
#include "render/render_trace.h"
#include "render/wav_output.h"

namespace {

const char* RoutineName(StuckRoutine routine) { return routine == StuckRoutine::kInit ? "init" : "play"; }

}  // namespace

int RenderToFile(Session& session, const RenderRequest& request) {
  const RenderOptions& o = session.options;
  std::string path = OutputPath(o, request.song, request.stem);
  SongRender job;
  job.order = &session.order;
  job.config_path = o.config_path.c_str();
  job.position = request.song - 1;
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
