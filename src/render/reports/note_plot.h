// The piano roll that --plot-notes draws of a song: its notes as bars, one
// colour a voice, time across with the seconds marked, pitch up with every
// C named, the drum voices in lanes of their own below, loudness as each
// bar's shade, and the loop the length search found. One layout, drawn by
// the set plot's two backends (PNG through cairo, SVG as text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "notes/score.h"
#include "playback/song_end.h"
#include "render/reports/set_plot.h"

namespace chiptape {

// The roll's scale, in picture units: its time axis is kRollWidth wide
// whatever the song's length, and a semitone kSemitoneHeight high.
constexpr double kRollWidth = 1000;
constexpr double kSemitoneHeight = 6;

struct NotePlotFacts {
  std::string title;                 // heads the picture
  std::optional<FoundLength> found;  // the loop, when the search found one
};

// The name of a MIDI key's octave mark: "C4" for 60.
std::string CName(int key);

// Lays out score. Bars: role "note" (data-voice, data-key, data-frame its
// start) split where a note's pitch or loudness moves, each at its own
// pitch and shade; "second" texts and "second-line" lines; "octave" texts
// and "octave-line" lines at each C; "loop" for the found loop's span, with
// "loop-label"; "voice" texts (data-voice) in the legend; "lane" texts for
// the drum voices' lanes; "title".
SetPlot LayOutNotePlot(const Score& score, const NotePlotFacts& facts);

}  // namespace chiptape
