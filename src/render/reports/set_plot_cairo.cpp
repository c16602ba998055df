// The set's picture drawn by cairo as a PNG file's bytes. cairo is opened
// by the first picture a run draws, and stays open for the process's life.
#include <cairo.h>

#include <string>

#include "common/loaded_library.h"
#include "render/reports/set_plot.h"

namespace chiptape {

namespace {

// Draws a laid-out plot into a cairo image in memory and hands back its PNG bytes. The cairo
// functions named in this list are called through a table of pointers, and the same list both
// declares the table's members and looks them up, so a new cairo call needs its name added here.
// EncodeSetPlotPng gets the table first, then paints rects, waves, lines and texts on one context,
// later shapes covering earlier ones. The finished image leaves through AppendTo, which gathers
// cairo's output in the caller's string.
#define CHIPTAPE_CAIRO_FUNCTIONS(X) \
  X(cairo_close_path) X(cairo_create) X(cairo_destroy) X(cairo_fill_preserve) X(cairo_image_surface_create) \
  X(cairo_line_to) X(cairo_move_to) X(cairo_new_path) X(cairo_rectangle) X(cairo_select_font_face) \
  X(cairo_set_antialias) X(cairo_set_font_size) X(cairo_set_line_width) X(cairo_set_source_rgb) \
  X(cairo_show_text) X(cairo_status_to_string) X(cairo_stroke) X(cairo_stroke_preserve) \
  X(cairo_surface_destroy) X(cairo_surface_write_to_png_stream) X(cairo_text_extents)

struct Cairo {
  CHIPTAPE_CAIRO_FUNCTIONS(CHIPTAPE_LIBRARY_POINTER)
};

bool FindFunctions(const LoadedLibrary& library, Cairo& table, std::string& error) {
  CHIPTAPE_CAIRO_FUNCTIONS(CHIPTAPE_LIBRARY_FIND)
  return true;
}

// Null with the reason in error when cairo cannot be had.
const Cairo* CairoFunctions(std::string& error) {
  // Built once by the first call and never deleted, so the pointers in the table stay usable until
  // the process ends.
  static const LibraryFunctions<Cairo>* const opened = new LibraryFunctions<Cairo>(CHIPTAPE_CAIRO_SONAME);
  if (opened->get() == nullptr) error = opened->error();
  return opened->get();
}

// Cairo may call this many times for one image; closure is the png string, which grows by length
// bytes each time.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void SetColor(const Cairo& c, cairo_t* cr, PlotColor color) {
  // Cairo takes channels from 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
  c.cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

}  // namespace

bool EncodeSetPlotPng(const SetPlot& plot, std::string& png, std::string& error) {
  const Cairo* library = CairoFunctions(error);
  if (library == nullptr) return false;
  const Cairo& c = *library;
  // Adding 0.5 before the cast rounds to the nearest pixel: 639.6 gives 640, where the cast alone
  // gives 639. A new image starts black, so the background has to come from the plot's own rects.
  cairo_surface_t* surface = c.cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(plot.width + 0.5), static_cast<int>(plot.height + 0.5));
  cairo_t* cr = c.cairo_create(surface);
  // Serves the rect edges and the wave outlines; the line loop changes it, so it must stay ahead
  // of both.
  c.cairo_set_line_width(cr, 1);
  for (const PlotRect& r : plot.rects) {
    // Half a pixel in, so one-pixel edges fall on whole pixels.
    c.cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
    // The preserving calls keep the path, so one rectangle can be filled and then edged, the edge
    // on top.
    if (r.fill) {
      SetColor(c, cr, *r.fill);
      c.cairo_fill_preserve(cr);
    }
    if (r.stroke) {
      SetColor(c, cr, *r.stroke);
      c.cairo_stroke_preserve(cr);
    }
    // Drops the kept path; otherwise the next rectangle would be joined to this one and painted
    // again with it.
    c.cairo_new_path(cr);
  }
  // The shapes without smoothing: sharp on screen, and a far smaller file.
  c.cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const PlotWave& w : plot.waves) {
    const size_t n = w.high.size();
    // The path is empty here, so the first cairo_line_to acts as a move. With mid 100 and half 40,
    // a high of 0.5 lands at y 80.
    for (size_t i = 0; i < n; ++i) c.cairo_line_to(cr, w.x + i + 0.5, w.mid - w.high[i] * w.half);
    // Testing before the decrement walks n - 1 down to 0 without wrapping the unsigned index. low
    // needs as many columns as high.
    for (size_t i = n; i-- > 0;) c.cairo_line_to(cr, w.x + i + 0.5, w.mid - w.low[i] * w.half);
    c.cairo_close_path(cr);
    SetColor(c, cr, w.color);
    c.cairo_fill_preserve(cr);
    // The outline keeps a stretch where low equals high visible, since a band without height has
    // no area to fill.
    c.cairo_stroke(cr);
  }
  for (const PlotLine& l : plot.lines) {
    c.cairo_move_to(cr, l.x0, l.y0);
    c.cairo_line_to(cr, l.x1, l.y1);
    c.cairo_set_line_width(cr, l.width);
    SetColor(c, cr, l.color);
    c.cairo_stroke(cr);
  }
  c.cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (const PlotText& t : plot.texts) {
    c.cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    c.cairo_set_font_size(cr, t.size);
    double x = t.x;
    // Measured after the font and size are set, because the advance depends on both. An end at 200
    // with an advance of 36 starts the text at 164.
    if (t.end_anchored) {
      cairo_text_extents_t extents;
      c.cairo_text_extents(cr, t.text.c_str(), &extents);
      x -= extents.x_advance;
    }
    c.cairo_move_to(cr, x, t.y);
    SetColor(c, cr, t.color);
    c.cairo_show_text(cr, t.text.c_str());
  }
  c.cairo_destroy(cr);
  // AppendTo only adds, so bytes from before would end up in front of the PNG.
  png.clear();
  // Also reports a surface that could not be created: cairo then returns an object in an error
  // state, drawing on it does nothing, and the status comes out here.
  const cairo_status_t status = c.cairo_surface_write_to_png_stream(surface, AppendTo, &png);
  c.cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = c.cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace chiptape
