#pragma once

// The canvas's picking: what lies under a point or in a marquee of the shown
// scene, the anchors a measure snaps to, and the outline points the
// scissors and Type on a Path take. It reads the canvas's scene, hit index
// and master as they are at each call. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/master_model_ref.h"

namespace svgscene {
class HitIndex;
struct HitOptions;
class Scene;
}  // namespace svgscene

namespace skiabridge {

class ToolView;

class CanvasPicking final : public ToolPicking {
 public:
  CanvasPicking(const ToolView& view, svgscene::Scene* const& scene, const std::unique_ptr<svgscene::HitIndex>& hit,
                const MasterModelRef& master)
      : view_(view), scene_(scene), hit_(hit), master_(master) {}

  std::uint64_t hitAt(WexoPoint world, bool top, bool interior) const override;
  std::vector<std::uint64_t> hitsAt(WexoPoint world) const override;
  std::vector<std::uint64_t> objectsInRect(const svgscene::Rect& rect) const override;
  std::vector<std::uint64_t> objectPath(std::uint64_t id) const override;
  bool nodeExists(std::uint64_t id) const override;
  // The anchor of a drawn element within 8 view points of a world point.
  bool measureSnap(WexoPoint world, WexoPoint* snapped) const override;
  ScissorTarget scissorPickAt(WexoPoint world, bool outline) const override;
  ScissorTarget scissorTarget(WexoPoint world, const std::vector<std::uint64_t>& only) const override;
  std::uint64_t textOnPathFor(const std::string& host) const override;

 private:
  // The hit index's options at the current camera (3 view points of
  // tolerance); `target` reports the outermost object below a layer.
  svgscene::HitOptions hitOptions(bool target) const;
  // Appends visible texts meeting a world rectangle not already listed.
  void appendTextsInRect(const svgscene::Rect& rect, std::vector<std::uint64_t>& ids) const;

  const ToolView& view_;
  svgscene::Scene* const& scene_;
  const std::unique_ptr<svgscene::HitIndex>& hit_;
  const MasterModelRef& master_;
};

}  // namespace skiabridge
