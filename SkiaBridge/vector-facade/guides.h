#pragma once

// Ruler guides and the settings the svg root of the vector facade's master
// keeps: the colour mode and the ruler origin. Guides and the origin are undo
// steps; the colour mode is not recorded by the history. Coordinates are the
// root's user units. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorGuides {
 public:
  struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };

  explicit VectorGuides(VectorSession& session) : session_(session) {}
  VectorGuides(const VectorGuides&) = delete;
  VectorGuides& operator=(const VectorGuides&) = delete;

  // Orientation exactly "v" or "h"; the guides layer is made when missing.
  bool createGuide(std::string_view orientation, double coord);
  // The guide named by its "id" to the coordinate rounded to a whole number;
  // false for an element that is no guide or a guide already there.
  bool moveGuide(std::string_view id, double coord);
  // The selected elements become guides and go, as one "Make Guides" step:
  // the number of elements converted.
  std::int64_t makeGuidesFromSelection(const std::vector<std::string>& nids);
  bool clearGuides();
  // "cmyk" for exactly "cmyk", otherwise "rgb". The history does not hold
  // it, so a change marks the document edited by itself.
  bool setColorMode(std::string_view mode);
  // The page's size in user units, content unscaled, viewBox from 0 0:
  // "Change Image Dimensions"; false when it is the size already.
  bool setPageSize(double width, double height);
  // Stored as "x,y"; false for a coordinate that is not finite or an origin
  // already stored.
  bool setRulerOrigin(double x, double y);
  // (0, 0) without a readable, finite origin.
  Point rulerOrigin() const;

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
