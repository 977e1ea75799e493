#pragma once

// The picture of a floating selection: the lifted pixels as one Cairo
// image with their document origin, drawn by the chrome over the frame
// while a move or a Free Transform shows them away from their place. The
// document is not touched while it shows.

#include <cairo.h>

#include <string>

#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

class RasterFloatImage {
 public:
  // `rgba` holds premultiplied RGBA rows of width × height pixels; false
  // (and empty) when it is short or no image could be made.
  bool assign(const std::string& rgba, int width, int height, double left, double top);
  void reset() { image_.reset(); }
  bool empty() const { return !image_; }
  double left() const { return left_; }
  double top() const { return top_; }

  // Draws the pixels through `camera` (document to device pixels) after
  // `place`, which maps the image's document position to where it shows.
  void draw(cairo_t* cr, const cairo_matrix_t& camera, const cairo_matrix_t& place) const;

 private:
  svgscene::cairo::Surface image_;
  double left_ = 0;
  double top_ = 0;
};

}  // namespace skiabridge
