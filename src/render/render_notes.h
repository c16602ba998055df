// A song's notes written beside (or instead of) its audio: the MIDI file of
// --midi and the piano roll of --plot-notes, both from one following of the
// song over the length its render has.
#pragma once

#include <cstdint>
#include <string>

#include "render/render_file.h"

namespace chiptape {

struct NotesRequest {
  uint32_t song;          // the song or playlist entry, counted from 1
  std::string midi_path;  // empty: no MIDI file
  std::string plot_path;  // empty: no piano roll; else a .png or an .svg
  std::string title;      // names the MIDI file's first track and heads the roll
};

// Follows the song over its length (LengthOfSong) and writes the files the
// request names, saying each one written (unless -q). Returns kExitOk,
// kExitStuck (the files keep the notes before the routine that did not
// return, and it is said), or kExitOutput when a file cannot be written (said).
int WriteSongNotes(Session& session, const NotesRequest& request);

}  // namespace chiptape
