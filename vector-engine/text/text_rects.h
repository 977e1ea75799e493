#pragma once

// The rectangles the canvas draws for a text being edited, in the text
// element's local coordinates.

namespace svgscene {

// A caret: a vertical bar at x from top down by height.
struct CaretRect {
  double x = 0;
  double top = 0;
  double height = 0;

  bool operator==(const CaretRect&) const = default;
};

// A piece of a selection, or any rectangle of laid-out text.
struct TextRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const TextRect&) const = default;
};

}  // namespace svgscene
