// Following a song's notes for the renderer and writing them out.
#include "render/render_notes.h"

#include "common/exit_status.h"
#include "notes/note_pass.h"
#include "notes/score_midi.h"
#include "render/messages.h"
#include "render/output/placed_file.h"
#include "render/reports/note_plot.h"

namespace chiptape {

namespace {

// Follows a song once and writes the resulting score as a MIDI file, a note plot or both.
// WriteSongNotes takes the length from LengthOfSong, so the notes cover the span the session holds
// for that song, and NoteCount supplies the total for the messages. A failed write ends the work
// at once, while a stuck routine is reported only after the files are written.
size_t NoteCount(const Score& score) {
  size_t count = 0;
  for (const VoiceNotes& v : score.voices) count += v.notes.size();
  return count;
}

}  // namespace

int WriteSongNotes(Session& session, const NotesRequest& request) {
  const RenderOptions& o = session.options;
  const SongLength& length = LengthOfSong(session, request.song);
  SongStart start;
  start.order = &session.order;
  // Requests count songs from 1 and the play order from 0.
  start.position = request.song - 1;
  start.set = &session.set;
  start.smoothing = false;
  start.play_period = PlayPeriodOf(o, session.order, start.position);
  start.rules = o.rules;
  const Score score = FollowNotes(start, length.frames);
  std::string error;
  const std::string counted = std::to_string(NoteCount(score)) + " notes, " + FormatFrames(score.frames) + " " +
                              LengthSourceName(length.source);
  if (!request.midi_path.empty()) {
    const std::vector<uint8_t> bytes = ScoreMidiBytes(score, session.set, request.title);
    // Building the string from a range keeps zero bytes, which MIDI data contains.
    if (!WriteWholeFile(request.midi_path, std::string(bytes.begin(), bytes.end()), error)) {
      Message("cannot write " + request.midi_path + ": " + error);
      return kExitOutput;
    }
    if (!o.quiet) Message(request.midi_path + " " + counted);
  }
  if (!request.plot_path.empty()) {
    const SetPlot plot = LayOutNotePlot(score, NotePlotFacts{request.title, length.found});
    // PlotFormatOf is dereferenced unchecked, so plot_path must already name a format it
    // recognises.
    if (!WriteSetPlot(plot, *PlotFormatOf(request.plot_path), request.plot_path, error)) {
      Message("cannot write " + request.plot_path + ": " + error);
      return kExitOutput;
    }
    if (!o.quiet) Message(request.plot_path + " " + counted);
  }
  // Checked last so that the files still get the notes before the stop; kExitOutput therefore
  // takes precedence over kExitStuck.
  if (score.stuck != StuckRoutine::kNone) {
    Message(StuckWords(score.stuck) + " at frame " + std::to_string(score.stuck_frame) + " of song " +
            std::to_string(request.song) + "; the notes stop there");
    return kExitStuck;
  }
  return kExitOk;
}

}  // namespace chiptape
