#pragma once

// The native rulers over an editor page: the page reports where its canvas
// and work area lie ("wexo_ruler_geom"), and the overlay places a ruler
// along the work area's top and left edges with the corner between them.
// Korvi shows no page, so no window receives a geometry; the layout and the
// click position are kept with the record they are computed from. Main
// thread only.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

// View coordinates of the overlay (origin top left), and view points per
// document unit.
struct WexoRulerGeom {
  double cx = 0, cy = 0, cw = 0, ch = 0;
  double wx = 0, wy = 0, ww = 0, wh = 0;
  double contentX = 0, contentY = 0;
  double zoom = 0;
  bool operator==(const WexoRulerGeom&) const = default;

  // Every key a number, else none.
  static std::optional<WexoRulerGeom> from_dict(const nlohmann::json& dict);
};

// Where the overlay's views go for a geometry (top-left frames) and where
// the document's origin lies along each ruler.
struct WexoNativeRulersLayout {
  WexoRect horizontal, vertical, corner;
  double horizontal_base = 0, vertical_base = 0, zoom = 0;
  bool operator==(const WexoNativeRulersLayout&) const = default;
};

// None (the rulers hide) for no geometry, or a zoom, work width or work
// height that is not positive.
std::optional<WexoNativeRulersLayout> native_rulers_layout(const std::optional<WexoRulerGeom>& geom);
// The position a click on the ruler of `kind` ("h" or "v") proposes: the
// document coordinate of the work area's centre, rounded, at least 0.
double native_rulers_click_position(const WexoRulerGeom& geom, const std::string& kind);

class WexoNativeRulersVM : public WexoObservableObject {
 public:
  WexoPublished<bool> enabled{*this, false};
  WexoPublished<std::optional<WexoRulerGeom>> geom{*this, std::nullopt};
  std::function<void(const std::string& kind, double x, double y)> onGuideCreateViewport;
  std::function<void(const std::string& id, double value)> onGuideDialog;

  void ruler_geometry_changed(const WexoRulerGeom& g) { geom.set(g); }
};

}  // namespace brenlow
