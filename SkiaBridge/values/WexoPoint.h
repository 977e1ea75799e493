#pragma once

namespace skiabridge {

// A point in points: of a view, of a document or of the screen, as its user
// says.

struct WexoPoint {
  double x = 0;
  double y = 0;
  bool operator==(const WexoPoint&) const = default;
};

}  // namespace skiabridge
