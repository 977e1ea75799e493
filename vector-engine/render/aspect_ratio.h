#pragma once

// preserveAspectRatio and viewBox: how a box of content is fitted into a
// viewport, shared by nested svg elements, use of symbols, markers, patterns
// and images.

#include <string_view>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// alignX and alignY are the fraction of the free space placed before the
// content: 0 for Min, 0.5 for Mid, 1 for Max. The default is xMidYMid meet.
struct AspectRatio {
  double alignX = 0.5;
  double alignY = 0.5;
  bool none = false;
  bool slice = false;
};

namespace renderer {

AspectRatio parseAspectRatio(std::string_view value);

struct ViewBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The element's "viewBox" when it holds four numbers with positive width and
// height.
bool read_view_box(const Node& element, ViewBox* out);

// Scale factors of content of size (content_w, content_h) fitted into
// (width, height): independent with none, else both the smaller (meet) or
// the larger (slice).
void fit_scale(double width, double height, double content_w, double content_h, const AspectRatio& ar, double* sx,
               double* sy);

// The matrix that maps the view box into the viewport {0, 0, width, height}.
Mat3 view_box_matrix(double width, double height, const ViewBox& box, const AspectRatio& ar);

}  // namespace renderer

}  // namespace svgscene
