#pragma once

namespace skiabridge {

// A rectangle in document pixels as the interface hands it over: x along
// the columns, y along the rows, origin at the canvas's top-left corner.
struct WexoDivuzRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const WexoDivuzRect&) const = default;
};

}  // namespace skiabridge
