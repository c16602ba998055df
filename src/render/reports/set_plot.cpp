// The layout of the set's picture, computed once from the wave bank and the
// channel map, and the choice of backend by file name.
#include "render/reports/set_plot.h"

#include <algorithm>
#include <cstdio>

#include "common/shown_text.h"
#include "sound/instrument_report.h"
#include "sound/voice_table.h"
#include "instruments/wave_bank.h"
#include "render/output/placed_file.h"

namespace chiptape {

namespace {

// Lays out an instrument set as plain shapes and texts, which a PNG or SVG backend then turns into
// bytes for a file. LayOutSetPlot works from the top down: title, legend, one row for each slot,
// then the channel map, whose end fixes the picture's height. The Layout helper appends to the
// plot it is given and keeps no position of its own, so the caller passes in each part's top. Tags
// carry the role of each shape and, where it has them, its slot and frame.
constexpr double kWidth = 960;
constexpr double kMargin = 16;
// The box ends at 40 + 56 = 96 and the lower marks reach 4 further, to 100, so a height of 104
// keeps the rows apart.
constexpr double kRowHeight = 104;   // one slot: two lines of text and its box
constexpr double kBoxTop = 40;       // from the top of the row
constexpr double kBoxHeight = 56;
constexpr double kLineHeight = 16;

constexpr PlotColor kInk = {30, 30, 30};
constexpr PlotColor kMuted = {120, 120, 120};
constexpr PlotColor kWarning = {190, 0, 0};
constexpr PlotColor kBoxFill = {246, 246, 246};
constexpr PlotColor kBoxEdge = {170, 170, 170};
constexpr PlotColor kLoopFill = {214, 232, 250};
constexpr PlotColor kWaveInk = {50, 50, 70};
constexpr PlotColor kSampleStart = {0, 150, 0};
constexpr PlotColor kLoopStart = {0, 90, 210};
constexpr PlotColor kLoopEnd = {215, 110, 0};

// What stands in the picture's text for bytes that are not valid UTF-8 and
// for control characters (a file name may hold either): U+FFFD.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

// %g drops trailing zeros, so 1.0 reads 1, and keeps six significant digits.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Appends the parts of the picture to a plot. It holds references only, so both the plot and the
// set must outlive it. Each list in the plot keeps the order of the calls.
class Layout {
 public:
  Layout(SetPlot& plot, const InstrumentSet& set) : plot_(plot), set_(set) {}

  void Text(double x, double y, const std::string& text, double size, bool bold, PlotColor color,
            PlotTag tag, bool end_anchored = false) {
    // Every text of the picture passes through here, so file names and configuration names get
    // their bad bytes replaced in one place.
    const std::string shown = MalformedMarked(text, kReplacementCharacter);
    plot_.texts.push_back(PlotText{x, y, shown, size, bold, color, end_anchored, tag});
  }

  void Legend(double y) {
    const struct {
      const char* name;
      PlotColor color;
    } items[] = {{"sample_start", kSampleStart}, {"loop_start", kLoopStart}, {"loop_end", kLoopEnd}};
    double x = kMargin;
    for (const auto& item : items) {
      plot_.lines.push_back(PlotLine{x, y - 10, x, y + 2, item.color, 2, {"legend"}});
      Text(x + 6, y, item.name, 11, false, item.color, {"legend"});
      x += 110;
    }
    plot_.rects.push_back(PlotRect{x, y - 10, 24, 12, kLoopFill, std::nullopt, {"legend"}});
    Text(x + 30, y, "the loop", 11, false, kMuted, {"legend"});
  }

  void Slot(int slot, double top) {
    const WaveSlot& s = set_.slots[slot];
    const std::string& name = set_.file_names[slot];
    Text(kMargin, top + 16, "slot " + std::to_string(slot) + ": " + (name.empty() ? "no file" : name),
         13, true, kInk, {"slot-title", slot});

    std::string users;
    // Set only when an entry that is really played uses this slot. An entry without a voice is
    // still listed, but a fault in a slot that only such entries use is shown muted, not as a
    // warning.
    bool voiced = false;
    for (int e = 0; e < kChannelMapEntries; ++e) {
      const ChannelMapEntry entry = static_cast<ChannelMapEntry>(e);
      if (set_.map[entry] != slot) continue;
      users += (users.empty() ? "" : ", ") + std::string(EntryName(entry));
      if (!EntryPlayed(entry)) {
        users += " (no voice)";
      } else {
        voiced = true;
      }
    }
    Text(kWidth - kMargin, top + 16, users.empty() ? "no map entry" : "played by " + users, 12, false,
         voiced ? kInk : kMuted, {"slot-users", slot}, true);

    Text(kMargin, top + 32,
         std::to_string(s.frames) + " frames, freq_modifier " + Number(s.freq_modifier) +
             "; sample_start " + std::to_string(s.sample_start) + ", loop_start " +
             std::to_string(s.loop_start) + ", loop_end " + std::to_string(s.loop_end),
         11, false, kInk, {"slot-numbers", slot});
    const SlotFault fault = FindSlotFault(set_, slot);
    if (fault != SlotFault::kNone) {
      Text(kWidth - kMargin, top + 32, std::string("silent: ") + SlotFaultText(fault), 11, voiced,
           voiced ? kWarning : kMuted, {"silent", slot}, true);
    }

    const double x = kMargin, y = top + kBoxTop, w = kWidth - 2 * kMargin, h = kBoxHeight;
    plot_.rects.push_back(PlotRect{x, y, w, h, kBoxFill,
                                   fault != SlotFault::kNone && voiced ? kWarning : kBoxEdge,
                                   {"wave-box", slot, s.frames}});
    // Leaving here keeps a frame count of zero out of the division below and keeps Wave from
    // reading samples for a count out of range.
    if (s.frames == 0 || s.frames > kMaxWaveFrames) {
      Text(x + w / 2, y + h / 2 + 4, "no sound", 11, false, kMuted, {"no-sound", slot});
      // The text is anchored at its start, so it is moved left by about half its width to look
      // centred. This relies on its being the last text added.
      plot_.texts.back().x -= 24;
      return;
    }
    // The box is 960 - 32 = 928 wide, so 464 frames take 2 units each and frame 100 lies at 16 +
    // 200 = 216.
    const double per_frame = w / s.frames;
    auto at = [&](uint32_t frame) { return x + per_frame * std::min(frame, s.frames); };
    // An empty or reversed loop gets no band, though its two marks are still drawn.
    if (s.loop_start < s.loop_end) {
      plot_.rects.push_back(PlotRect{at(s.loop_start), y, at(s.loop_end) - at(s.loop_start), h,
                                     kLoopFill, std::nullopt, {"loop", slot}});
    }
    Wave(slot, x, y, w, h);
    const struct {
      const char* role;
      uint32_t frame;
      PlotColor color;
      bool upper;
    } points[] = {{"sample_start", s.sample_start, kSampleStart, true},
                  {"loop_start", s.loop_start, kLoopStart, false},
                  {"loop_end", s.loop_end, kLoopEnd, false}};
    for (const auto& point : points) {
      // A point past the sound (only a loop_end can be, and then the slot is
      // silent) is drawn at the end of the box. The start is marked in the
      // upper half and the loop in the lower, so points that meet all show.
      const double px = at(point.frame);
      plot_.lines.push_back(PlotLine{px, point.upper ? y - 4 : y + h / 2, px,
                                     point.upper ? y + h / 2 : y + h + 4, point.color, 2,
                                     {point.role, slot, point.frame}});
    }
  }

  // The band between the lowest and the highest sample in each column; each
  // column also takes the first frame of the next, so the band has no gaps.
  void Wave(int slot, double x, double y, double w, double h) {
    const WaveSlot& s = set_.slots[slot];
    // With h at 56 the middle lies 28 below the top and the half height is 26, which leaves 2
    // units free at each edge.
    PlotWave wave{x, y + h / 2, h / 2 - 2, {}, {}, kWaveInk, {"wave", slot}};
    const int columns = static_cast<int>(w);
    for (int c = 0; c < columns; ++c) {
      // The product is widened to 64 bits so that it cannot wrap before the division.
      const uint32_t first = static_cast<uint32_t>(static_cast<uint64_t>(c) * s.frames / columns);
      uint32_t last = static_cast<uint32_t>(static_cast<uint64_t>(c + 1) * s.frames / columns);
      // With 1856 frames in 928 columns, column 0 reads frames 0 to 2 and column 1 frames 2 to 4,
      // while the last stops at 1855. With fewer frames than columns, neighbours share frames.
      // Since first is at most s.frames - 1, each column reads at least one sample, so the
      // starting extremes below never reach the plot. Slot has already ruled out zero frames, for
      // which s.frames - 1 would wrap.
      last = std::min(std::max(last, first + 1), s.frames - 1);
      int32_t low = INT32_MAX, high = INT32_MIN;
      for (uint32_t f = first; f <= last; ++f) {
        const int32_t value = static_cast<int32_t>(s.samples[f]) - kSampleOffset;
        low = std::min(low, value);
        high = std::max(high, value);
      }
      // Scales to a fraction of 32768, so 16384 becomes 0.5.
      wave.low.push_back(static_cast<float>(low) / 32768.0f);
      wave.high.push_back(static_cast<float>(high) / 32768.0f);
    }
    plot_.waves.push_back(std::move(wave));
  }

  // The map, and in red each voice that would stay silent.
  double Map(double top) {
    std::string entries;
    for (int e = 0; e < kChannelMapEntries; ++e) {
      // Entries past the console's own are listed only when they are marked as given.
      if (e >= kConsoleMapEntries && !set_.map.given[e]) continue;
      entries += (e == 0 ? "" : "   ") + std::string(kMapEntryRows[e].name) + ": " +
                 std::to_string(set_.map.slots[e]);
    }
    Text(kMargin, top + 14, "map   " + entries, 12, false, kInk, {"map"});
    double y = top + 14;
    for (const std::string& line : FindSilentVoices(set_)) {
      y += kLineHeight;
      Text(kMargin, y, line, 12, true, kWarning, {"silent-voice"});
    }
    // The result is the last baseline plus a margin, and becomes the picture's height: top + 30
    // with no silent voice, top + 62 with two.
    return y + kMargin;
  }

 private:
  SetPlot& plot_;
  const InstrumentSet& set_;
};

// Ignores case for ASCII letters only, whatever the locale, so end must be in lower case. The text
// must be longer than end: "a.PNG" matches ".png", but a bare ".png" does not.
bool EndsWith(const std::string& text, const char* end) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  const std::string tail = end;
  return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::optional<PlotFormat> PlotFormatOf(const std::string& path) {
  if (EndsWith(path, ".png")) return PlotFormat::kPng;
  if (EndsWith(path, ".svg")) return PlotFormat::kSvg;
  return std::nullopt;
}

SetPlot LayOutSetPlot(const InstrumentSet& set, const std::string& config_name) {
  SetPlot plot;
  plot.width = kWidth;
  // The background goes in first, with no size yet, because the height is known only after Map
  // returns. It must stay at index 0, where its size is filled in at the end.
  plot.rects.push_back(PlotRect{0, 0, 0, 0, PlotColor{255, 255, 255}, std::nullopt, {"background"}});
  Layout layout(plot, set);
  layout.Text(kMargin, kMargin + 14, "instrument set " + config_name, 16, true, kInk, {"title"});
  layout.Legend(kMargin + 36);
  double top = kMargin + 48;
  // Two slots have their rows at 64 and 168 and leave top at 272 for the map.
  for (int slot = 0; slot < set.slot_count; ++slot, top += kRowHeight) layout.Slot(slot, top);
  plot.height = layout.Map(top);
  plot.rects[0].w = plot.width;
  plot.rects[0].h = plot.height;
  return plot;
}

bool WriteSetPlot(const SetPlot& plot, PlotFormat format, const std::string& path,
                  std::string& error) {
  std::string bytes = format == PlotFormat::kSvg ? FormatSetPlotSvg(plot) : "";
  // The picture is encoded in memory first, so a failed PNG encoding returns before anything is
  // written to path.
  if (format == PlotFormat::kPng && !EncodeSetPlotPng(plot, bytes, error)) return false;
  return WriteWholeFile(path, bytes, error);
}

}  // namespace chiptape
