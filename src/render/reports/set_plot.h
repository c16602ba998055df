// The picture that --check --plot draws of the instrument set: every slot's
// waveform with its points, its numbers, the map entries that play it, and
// what cannot be played. One layout, in picture units (pixels), drawn by two
// backends: PNG through cairo and SVG written as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instruments/instrument_set.h"

namespace chiptape {

struct PlotColor {
  uint8_t r, g, b;
};

// What a shape or a text shows, for the SVG's class attribute (so the
// picture can be searched), and the slot it belongs to (-1: none).
struct PlotTag {
  const char* role;
  int slot = -1;
  int64_t frame = -1;  // for a point's marker: the frame it marks
  int voice = -1;      // in a piano roll: the voice (its index) a shape shows
  int key = -1;        // in a piano roll: a note's MIDI key
};

struct PlotRect {
  double x, y, w, h;
  std::optional<PlotColor> fill;
  std::optional<PlotColor> stroke;
  PlotTag tag;
};

struct PlotLine {
  double x0, y0, x1, y1;
  PlotColor color;
  double width;
  PlotTag tag;
};

struct PlotText {
  double x, y;  // the start of the baseline, or its end when end_anchored
  std::string text;  // valid UTF-8 without control characters
  double size;
  bool bold;
  PlotColor color;
  bool end_anchored = false;
  PlotTag tag;
};

// A waveform drawn as a filled band: column i spans x + i .. x + i + 1 and
// reaches from mid - low[i] * half to mid - high[i] * half (low <= high, in -1..1).
struct PlotWave {
  double x, mid, half;
  std::vector<float> low, high;
  PlotColor color;
  PlotTag tag;
};

// Drawn in this order: rects, waves, lines, texts. The piano roll
// (note_plot.h) is drawn through the same backends.
struct SetPlot {
  double width = 0, height = 0;
  std::vector<PlotRect> rects;
  std::vector<PlotWave> waves;
  std::vector<PlotLine> lines;
  std::vector<PlotText> texts;
};

enum class PlotFormat { kPng, kSvg };

// The format a file name asks for by its extension (.png or .svg, in any
// case); nothing for another name.
std::optional<PlotFormat> PlotFormatOf(const std::string& path);

// Lays out the slots and the channel map of set; config_name heads the
// picture.
SetPlot LayOutSetPlot(const InstrumentSet& set, const std::string& config_name);

// The plot as an SVG document.
std::string FormatSetPlotSvg(const SetPlot& plot);
// The plot drawn by cairo as the bytes of a PNG file. Returns false with
// cairo's reason in error when it cannot be made.
bool EncodeSetPlotPng(const SetPlot& plot, std::string& png, std::string& error);

// Writes the plot to path in format, the file appearing only whole. Returns
// false with the reason in error when it cannot be written.
bool WriteSetPlot(const SetPlot& plot, PlotFormat format, const std::string& path,
                  std::string& error);

}  // namespace chiptape
