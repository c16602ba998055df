// The set's picture as SVG, written as text: every label is a <text> element
// and every shape carries its role (class) and slot (data-slot), so the
// picture can be searched and parsed.
#include <cstdio>
#include <string>

#include "render/reports/set_plot.h"

namespace chiptape {

namespace {

// Writes a plot as one SVG document by appending an element for each shape to a string. SVG paints
// later elements over earlier ones, so the order of the loops in FormatSetPlotSvg is the drawing
// order. Num, Color and Tag turn numbers, colours and tags into attribute text, while Escaped
// guards the label text between the tags. A tag's role is written as it stands, so it must hold no
// quote, ampersand or angle bracket.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Keeps two decimals and trims them. The trimming stops at the decimal point, so 100 goes from
// "100.00" to "100." to "100" and keeps its own zeros.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  // "12.50" reads as "12.5", "12.00" as "12".
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0".
  return s == "-0" ? "0" : s;
}

// The eight bytes hold '#', six digits and the terminator: 255, 128, 0 gives "#ff8000".
std::string Color(PlotColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Numbers below zero mean "none" and leave their attribute out; slot 0 is a real slot and is
// written.
std::string Tag(const PlotTag& tag) {
  std::string out = std::string(" class=\"") + tag.role + "\"";
  if (tag.slot >= 0) out += " data-slot=\"" + std::to_string(tag.slot) + "\"";
  if (tag.frame >= 0) out += " data-frame=\"" + std::to_string(tag.frame) + "\"";
  if (tag.voice >= 0) out += " data-voice=\"" + std::to_string(tag.voice) + "\"";
  if (tag.key >= 0) out += " data-key=\"" + std::to_string(tag.key) + "\"";
  return out;
}

}  // namespace

std::string FormatSetPlotSvg(const SetPlot& plot) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox repeats the size, so one unit of the layout is one pixel and coordinates need no
  // scaling.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(plot.width) + "\" height=\"" +
         Num(plot.height) + "\" viewBox=\"0 0 " + Num(plot.width) + " " + Num(plot.height) +
         "\" font-family=\"DejaVu Sans, sans-serif\">\n";
  for (const PlotRect& r : plot.rects) {
    // "none" has to be spelled out, because SVG fills a shape black when fill is missing. A
    // missing stroke already means no edge.
    out += "<rect" + Tag(r.tag) + " x=\"" + Num(r.x) + "\" y=\"" + Num(r.y) + "\" width=\"" + Num(r.w) +
           "\" height=\"" + Num(r.h) + "\" fill=\"" + (r.fill ? Color(*r.fill) : "none") + "\"";
    if (r.stroke) out += " stroke=\"" + Color(*r.stroke) + "\"";
    out += "/>\n";
  }
  for (const PlotWave& w : plot.waves) {
    // Along the highs, then back along the lows.
    std::string d;
    const size_t n = w.high.size();
    for (size_t i = 0; i < n; ++i) {
      // With x 20, mid 100, half 40, highs 0.5 and 0 and lows -0.5 and 0, the path becomes "M20.5
      // 80 L21.5 100 L21.5 100 L20.5 120 Z".
      d += (i == 0 ? "M" : " L") + Num(w.x + i + 0.5) + " " + Num(w.mid - w.high[i] * w.half);
    }
    for (size_t i = n; i-- > 0;) d += " L" + Num(w.x + i + 0.5) + " " + Num(w.mid - w.low[i] * w.half);
    // Path data must begin with a move, so a wave without columns gets an empty d instead of a
    // lone Z.
    if (n != 0) d += " Z";
    // The stroke in the fill's colour keeps flat stretches visible, where the band has no height.
    out += "<path" + Tag(w.tag) + " d=\"" + d + "\" fill=\"" + Color(w.color) + "\" stroke=\"" +
           Color(w.color) + "\" stroke-width=\"1\"/>\n";
  }
  for (const PlotLine& l : plot.lines) {
    out += "<line" + Tag(l.tag) + " x1=\"" + Num(l.x0) + "\" y1=\"" + Num(l.y0) + "\" x2=\"" + Num(l.x1) +
           "\" y2=\"" + Num(l.y1) + "\" stroke=\"" + Color(l.color) + "\" stroke-width=\"" + Num(l.width) +
           "\"/>\n";
  }
  for (const PlotText& t : plot.texts) {
    // For an end-anchored text x is where it ends; the viewer measures the text itself, so no
    // width is worked out here.
    out += "<text" + Tag(t.tag) + " x=\"" + Num(t.x) + "\" y=\"" + Num(t.y) + "\" font-size=\"" +
           Num(t.size) + "\"" + (t.bold ? " font-weight=\"bold\"" : "") +
           (t.end_anchored ? " text-anchor=\"end\"" : "") + " fill=\"" + Color(t.color) + "\">" +
           Escaped(t.text) + "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace chiptape
