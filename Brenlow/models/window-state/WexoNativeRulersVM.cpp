/*
 * Reads a ruler geometry from JSON, then derives from it the ruler frames and the document
 * position proposed for a click.
 */
#include "Brenlow/models/window-state/WexoNativeRulersVM.h"

#include <cmath>

namespace brenlow {

std::optional<WexoRulerGeom> WexoRulerGeom::from_dict(const nlohmann::json& dict) {
  if (!dict.is_object()) return std::nullopt;
  WexoRulerGeom g;
  const std::pair<const char*, double*> fields[] = {
      {"cx", &g.cx}, {"cy", &g.cy}, {"cw", &g.cw}, {"ch", &g.ch}, {"wx", &g.wx}, {"wy", &g.wy},
      {"ww", &g.ww}, {"wh", &g.wh}, {"contentX", &g.contentX}, {"contentY", &g.contentY}, {"zoom", &g.zoom}};
  for (const auto& [key, out] : fields) {
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_number()) return std::nullopt;
    *out = it->get<double>();
  }
  return g;
}

std::optional<WexoNativeRulersLayout> native_rulers_layout(const std::optional<WexoRulerGeom>& geom) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative values.
  if (!geom || !(geom->zoom > 0) || !(geom->ww > 0) || !(geom->wh > 0)) return std::nullopt;
  const WexoRulerGeom& g = *geom;
  constexpr double t = 16;
  WexoNativeRulersLayout layout;
  layout.horizontal = {g.wx, g.wy, g.ww, t};
  // The vertical ruler and the corner lie left of the work area: with wx 100 they start at x 84.
  layout.vertical = {g.wx - t, g.wy, t, g.wh};
  layout.corner = {g.wx - t, g.wy, t, t};
  layout.horizontal_base = g.cx + g.contentX - g.wx;
  layout.vertical_base = g.cy + g.contentY - g.wy;
  layout.zoom = g.zoom;
  return layout;
}

// Needs a non-zero zoom. For "h" with wy 0, wh 400, cy 20, contentY 30 and zoom 2 the result is
// (200 - 20 - 30) / 2 = 75.
double native_rulers_click_position(const WexoRulerGeom& g, const std::string& kind) {
  const double p = kind == "h" ? (g.wy + g.wh * 0.5 - g.cy - g.contentY) / g.zoom
                               : (g.wx + g.ww * 0.5 - g.cx - g.contentX) / g.zoom;
  return std::max(0.0, std::round(p));
}

}  // namespace brenlow
