#pragma once

// The shown scene's selection as node ids, and what of it the window was
// last told: a report goes out when the nids changed, when the last one left
// out a node without a nid, or when one was asked for. The view and its
// helpers share it; the scene is the view's, read through a reference.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class ToolView;

class CanvasSelection {
 public:
  // `scene` is the shown scene as the view holds it (null for none);
  // `repaint` hears that the frame shows another selection.
  CanvasSelection(svgscene::Scene* const& scene, ToolView& repaint) : scene_(scene), repaint_(repaint) {}
  CanvasSelection(const CanvasSelection&) = delete;
  CanvasSelection& operator=(const CanvasSelection&) = delete;

  const std::vector<std::uint64_t>& ids() const { return ids_; }
  // The selection, the scene's own too, becomes `ids`.
  void set(std::vector<std::uint64_t> ids);
  // The scene's own selection is taken (after its undo, redo or an outside edit).
  void adoptScene();
  // The ids are let go; the scene's own selection is left as it is.
  void forget() { ids_.clear(); }
  // The nids of the selected elements that have one, in order; `dropped`
  // tells whether a selected element had none.
  std::vector<std::string> nids(bool* dropped) const;

  // The window already has `nids` as the selection: the next report finds
  // no change, so no echo goes back.
  void known(std::vector<std::string> nids) { reported_ = std::move(nids); }
  // The window is told anew at the next report, changed or not.
  void forceNextReport() { reportDue_ = true; }
  const std::vector<std::string>& lastReported() const { return reported_; }
  // The nids to tell the window now (none when a scene is not `shown`), or
  // nothing when it has them already.
  std::optional<std::vector<std::string>> report(bool shown);

 private:
  svgscene::Scene* const& scene_;
  ToolView& repaint_;
  std::vector<std::uint64_t> ids_;
  std::vector<std::string> reported_;
  // The next report goes out even when the ids did not change: the last one
  // left out a node without an id, or a report was asked for.
  bool reportDue_ = false;
};

}  // namespace skiabridge
