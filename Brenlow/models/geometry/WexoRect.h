#pragma once

// Points, sizes and rectangles of the interface in points. Window frames use
// the design's screen space: origin at the bottom-left of the primary screen,
// y growing upward, so a frame's origin is its bottom-left corner and "top"
// is its larger y. `flipped_rect` is the one place where that space meets the
// window system's top-left, y-down space.

#include <string>
#include <string_view>

#include "SkiaBridge/values/WexoPoint.h"

namespace brenlow {

struct WexoSize {
  double width = 0;
  double height = 0;
  bool operator==(const WexoSize&) const = default;
};

struct WexoRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const WexoRect&) const = default;

  double minX() const { return x; }
  double maxX() const { return x + width; }
  double midX() const { return x + width / 2; }
  double minY() const { return y; }
  double maxY() const { return y + height; }
  double midY() const { return y + height / 2; }
  double area() const { return width * height; }
  skiabridge::WexoPoint origin() const { return {x, y}; }
  WexoSize size() const { return {width, height}; }
  WexoRect with_origin(skiabridge::WexoPoint p) const { return {p.x, p.y, width, height}; }

  // The common part; a zero rectangle when the two do not meet.
  WexoRect intersection(const WexoRect& other) const;
  // The rectangles share a part of positive width and height.
  bool overlaps(const WexoRect& other) const;
  WexoRect inset(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
};

// The stored text of a frame, "{{x, y}, {width, height}}" with locale-free
// shortest numbers.
std::string rect_string(const WexoRect& rect);
// Reads the first four numbers of the text in that order, whatever stands
// between them; missing numbers read 0, so text that is no frame reads as
// the zero rectangle.
WexoRect rect_from_string(std::string_view text);

// Turns a rectangle between the y-up space and the y-down space whose origin
// is the top-left of the same primary screen of height `primary_height`; the
// conversion is its own inverse.
WexoRect flipped_rect(const WexoRect& rect, double primary_height);

// Rounds to the nearest integer, halves away from zero.
double round_half_away(double value);

}  // namespace brenlow
