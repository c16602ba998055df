// The set's picture drawn by cairo as a PNG file's bytes.
#include <cairo.h>

#include <string>

#include "render/reports/set_plot.h"

namespace chiptape {

namespace {

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void SetColor(cairo_t* cr, PlotColor c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

}  // namespace

bool EncodeSetPlotPng(const SetPlot& plot, std::string& png, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(plot.width + 0.5), static_cast<int>(plot.height + 0.5));
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1);
  for (const PlotRect& r : plot.rects) {
    // Half a pixel in, so one-pixel edges fall on whole pixels.
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
    if (r.fill) {
      SetColor(cr, *r.fill);
      cairo_fill_preserve(cr);
    }
    if (r.stroke) {
      SetColor(cr, *r.stroke);
      cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
  }
  // The shapes without smoothing: sharp on screen, and a far smaller file.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const PlotWave& w : plot.waves) {
    const size_t n = w.high.size();
    for (size_t i = 0; i < n; ++i) cairo_line_to(cr, w.x + i + 0.5, w.mid - w.high[i] * w.half);
    for (size_t i = n; i-- > 0;) cairo_line_to(cr, w.x + i + 0.5, w.mid - w.low[i] * w.half);
    cairo_close_path(cr);
    SetColor(cr, w.color);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  }
  for (const PlotLine& l : plot.lines) {
    cairo_move_to(cr, l.x0, l.y0);
    cairo_line_to(cr, l.x1, l.y1);
    cairo_set_line_width(cr, l.width);
    SetColor(cr, l.color);
    cairo_stroke(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  for (const PlotText& t : plot.texts) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    double x = t.x;
    if (t.end_anchored) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr, t.text.c_str(), &extents);
      x -= extents.x_advance;
    }
    cairo_move_to(cr, x, t.y);
    SetColor(cr, t.color);
    cairo_show_text(cr, t.text.c_str());
  }
  cairo_destroy(cr);
  png.clear();
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendTo, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace chiptape
