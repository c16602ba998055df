// The piano roll's layout: the scales from the song's length and the range
// of its notes, then the grid, the loop, the bars and the labels.
#include "render/reports/note_plot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/shown_text.h"
#include "sound/output_ring.h"
#include "sound/voice_table.h"

namespace chiptape {

namespace {

constexpr double kLeft = 56;       // the octave names
constexpr double kRight = 16;
constexpr double kTop = 64;        // the title and the legend
constexpr double kBottom = 36;     // the seconds
constexpr double kLaneHeight = 14;  // a drum voice's lane
constexpr double kLaneGap = 10;
constexpr double kTextSize = 12;
// A bar is at least this wide, so that the shortest note is seen.
constexpr double kShortestBar = 2;
// The pitch range shown is whole octaves from C, at least this many.
constexpr int kLeastOctaves = 2;
// The seconds between marks: the first of these that leaves at most
// kMostMarks marks.
constexpr double kMarkSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
constexpr int kMostMarks = 12;

constexpr PlotColor kInk = {30, 30, 30};
constexpr PlotColor kGrid = {225, 225, 225};
constexpr PlotColor kOctaveGrid = {190, 190, 190};
constexpr PlotColor kBackground = {255, 255, 255};
constexpr PlotColor kLoopFill = {236, 244, 252};
constexpr PlotColor kLoopEdge = {0, 90, 210};
// The voices' colours by index; voices past the table take them again.
constexpr PlotColor kVoiceColors[] = {{214, 39, 40},  {31, 119, 180}, {44, 160, 44},  {148, 103, 189},
                                      {255, 127, 14}, {140, 86, 75},  {227, 119, 194}, {23, 190, 207}};

PlotColor VoiceColor(Voice voice) { return kVoiceColors[static_cast<size_t>(voice) % std::size(kVoiceColors)]; }

// The voice's colour at loudness (1-15): from a pale tint at the softest to
// the full colour at 15.
PlotColor Shade(PlotColor c, uint8_t loudness) {
  const double k = 0.2 + 0.8 * std::clamp(loudness / 15.0, 0.0, 1.0);
  auto mix = [k](uint8_t v) { return static_cast<uint8_t>(std::lround(255 - (255 - v) * k)); };
  return PlotColor{mix(c.r), mix(c.g), mix(c.b)};
}

std::string Seconds(double s) {
  const int whole = static_cast<int>(std::lround(s));
  if (whole < 60) return std::to_string(whole) + " s";
  const int sec = whole % 60;
  return std::to_string(whole / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

}  // namespace

std::string CName(int key) {
  std::string name(1, 'C');
  name += std::to_string(key / 12 - 1);
  return name;
}

SetPlot LayOutNotePlot(const Score& score, const NotePlotFacts& facts) {
  SetPlot plot;
  int low = 127, high = 0, lanes = 0;
  for (const VoiceNotes& v : score.voices) {
    lanes += v.drums ? 1 : 0;
    if (v.drums) continue;
    for (const Note& n : v.notes) {
      for (const PitchPoint& p : n.pitch) {
        low = std::min(low, static_cast<int>(std::floor(p.pitch + 0.5)));
        high = std::max(high, static_cast<int>(std::floor(p.pitch + 0.5)));
      }
    }
  }
  if (low > high) low = high = 60;
  // Whole octaves from the C at or below the lowest note to the C above the highest.
  int bottom = std::clamp(low, 0, 127) / 12 * 12;
  int top = (std::clamp(high, 0, 127) / 12 + 1) * 12;
  while (top - bottom < kLeastOctaves * 12) top += 12;
  const double roll_top = kTop;
  const double roll_height = (top - bottom) * kSemitoneHeight;
  const double lanes_top = roll_top + roll_height + (lanes > 0 ? kLaneGap : 0);
  const double axis = lanes_top + lanes * kLaneHeight;
  plot.width = kLeft + kRollWidth + kRight;
  plot.height = axis + kBottom;
  const double frames = static_cast<double>(std::max<uint64_t>(score.frames, 1));
  auto x_of = [&](uint64_t frame) { return kLeft + kRollWidth * static_cast<double>(frame) / frames; };
  // Key k's row lies on the line of k: the top edge of a bar at pitch.
  auto y_of = [&](double pitch) { return roll_top + (top - pitch - 1) * kSemitoneHeight; };
  auto text = [&](double x, double y, const std::string& t, bool bold, PlotTag tag, bool end = false) {
    plot.texts.push_back(PlotText{x, y, MalformedMarked(t, "\xEF\xBF\xBD"), kTextSize, bold, kInk, end, tag});
  };

  plot.rects.push_back(PlotRect{0, 0, plot.width, plot.height, kBackground, std::nullopt, PlotTag{"background"}});
  text(kLeft, 20, facts.title, true, PlotTag{"title"});
  if (facts.found && facts.found->loop_frames > 0) {
    const uint64_t from = facts.found->intro_frames;
    const uint64_t to = std::min<uint64_t>(from + facts.found->loop_frames, score.frames);
    const double x0 = x_of(from), x1 = x_of(to);
    plot.rects.push_back(PlotRect{x0, roll_top, x1 - x0, axis - roll_top, kLoopFill, std::nullopt, PlotTag{"loop"}});
    plot.lines.push_back(PlotLine{x0, roll_top, x0, axis, kLoopEdge, 1, PlotTag{"loop-start"}});
    plot.lines.push_back(PlotLine{x1, roll_top, x1, axis, kLoopEdge, 1, PlotTag{"loop-end"}});
    text(x0 + 3, roll_top - 4, "loop", false, PlotTag{"loop-label"});
  }
  // Octaves: a line under each C, named at the left.
  for (int key = bottom; key <= top; key += 12) {
    const double y = roll_top + (top - key) * kSemitoneHeight;
    plot.lines.push_back(PlotLine{kLeft, y, kLeft + kRollWidth, y, kOctaveGrid, 1, PlotTag{"octave-line"}});
    PlotTag tag{"octave"};
    tag.key = key;
    if (key < top) text(kLeft - 6, y - 1, CName(key), false, tag, true);
  }
  // Seconds.
  const double seconds = frames / kOutputRate;
  double step = kMarkSteps[std::size(kMarkSteps) - 1];
  for (double s : kMarkSteps) {
    if (seconds / s <= kMostMarks) {
      step = s;
      break;
    }
  }
  for (double s = 0; s <= seconds + 1e-9; s += step) {
    const double x = kLeft + kRollWidth * s / seconds;
    plot.lines.push_back(PlotLine{x, roll_top, x, axis, kGrid, 1, PlotTag{"second-line"}});
    PlotTag tag{"second"};
    tag.frame = static_cast<int64_t>(std::llround(s * kOutputRate));
    text(x, axis + 16, Seconds(s), false, tag);
  }
  // The bars, and the legend with a swatch a voice.
  double legend_x = kLeft;
  int lane = 0;
  for (const VoiceNotes& v : score.voices) {
    const PlotColor color = VoiceColor(v.voice);
    const int index = static_cast<int>(v.voice);
    const double lane_y = lanes_top + lane * kLaneHeight;
    if (v.drums) {
      PlotTag tag{"lane"};
      tag.voice = index;
      text(kLeft - 6, lane_y + kLaneHeight - 3, RowOf(v.voice).shown, false, tag, true);
      ++lane;
    }
    PlotTag swatch{"swatch"};
    swatch.voice = index;
    plot.rects.push_back(PlotRect{legend_x, 34, 12, 12, color, std::nullopt, swatch});
    PlotTag name{"voice"};
    name.voice = index;
    text(legend_x + 16, 45, RowOf(v.voice).shown, false, name);
    legend_x += 16 + 9 * std::string(RowOf(v.voice).shown).size() + 20;
    for (const Note& n : v.notes) {
      // Pieces of the note between the moves of its pitch or loudness.
      size_t p = 0, l = 0;
      for (uint64_t from = n.start; from < n.end;) {
        while (p + 1 < n.pitch.size() && n.pitch[p + 1].frame <= from) ++p;
        while (l + 1 < n.loudness.size() && n.loudness[l + 1].frame <= from) ++l;
        uint64_t to = n.end;
        if (p + 1 < n.pitch.size()) to = std::min(to, n.pitch[p + 1].frame);
        if (l + 1 < n.loudness.size()) to = std::min(to, n.loudness[l + 1].frame);
        const double x0 = x_of(from);
        const double w = std::max(x_of(to) - x0, kShortestBar);
        const double y = v.drums ? lane_y + 1 : y_of(n.pitch[p].pitch);
        const double h = v.drums ? kLaneHeight - 1 : kSemitoneHeight;
        PlotTag tag{"note"};
        tag.voice = index;
        tag.key = n.key;
        tag.frame = static_cast<int64_t>(from);
        plot.rects.push_back(PlotRect{x0, y, w, h, Shade(color, n.loudness[l].loudness), std::nullopt, tag});
        from = to;
      }
    }
  }
  return plot;
}

}  // namespace chiptape
