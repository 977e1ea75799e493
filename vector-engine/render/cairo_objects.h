#pragma once

// Owning handles for Cairo surfaces, contexts and patterns: each releases its
// reference when it goes, so early returns and failed steps leak nothing.
// Cairo's constructors never return null (a failed one returns an object in an
// error state that still has to be released), so wrap what they return and
// check its status; to share an object, wrap a new reference
// (cairo_surface_reference) in a second handle.

#include <cairo.h>

#include <memory>

namespace svgscene::cairo {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;

// A new image surface; null when Cairo cannot make it (a size it refuses, or
// out of memory).
inline Surface image_surface(cairo_format_t format, int width, int height) {
  Surface surface(cairo_image_surface_create(format, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
  return surface;
}

}  // namespace svgscene::cairo
