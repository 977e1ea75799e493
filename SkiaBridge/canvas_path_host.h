#pragma once

// The canvas's path-edit host: the scissors' cut and hover, a shape turned
// into a path, and the gradient tool's preview and steps, all on the
// master the canvas shows. It reads the canvas's scene, master and
// selection as they are at each call and tells the canvas through
// CanvasSceneCommits what changed. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/master_model_ref.h"

namespace skiabridge {

class ToolView;

// What the path-edit host asks back of its canvas once the master changed
// under it.
class CanvasSceneCommits {
 public:
  virtual ~CanvasSceneCommits() = default;
  // The scene a path edit works on; null where none may be edited.
  virtual svgscene::Scene* editScene() = 0;
  // The recorded picture of the document is stale.
  virtual void invalidateDocPicture() = 0;
  // An edit committed on the master: the window hears of it.
  virtual void fireMasterCommit() = 0;
  // The selection becomes the nodes with those nids (not reported), and the
  // selection is reported when it changed.
  virtual void applySelectionNids(const std::vector<std::string>& nids) = 0;
  virtual void emitSelectionChanged() = 0;
};

class CanvasPathHost final : public ToolPathHost {
 public:
  CanvasPathHost(ToolView& view, CanvasSceneCommits& commits, svgscene::Scene* const& scene,
                 const MasterModelRef& master, const std::vector<std::uint64_t>& selection)
      : view_(view), commits_(commits), scene_(scene), master_(master), selection_(selection) {}

  svgscene::Scene* editScene() override { return commits_.editScene(); }
  const svgscene::Scene* masterScene() const override;
  void masterCommitted() override { commits_.fireMasterCommit(); }
  bool scissorCut(const ScissorTarget& at, std::vector<std::uint64_t>* pieces, std::uint64_t* second) override;
  void drawScissorHover(cairo_t* cr, const cairo_matrix_t& camera, const ScissorTarget& at) override;
  std::uint64_t convertLeafToPath(std::uint64_t id) override;
  void gradientPreview(std::uint64_t gradient, const svgscene::GradientCoords& coords) override;
  void dropGradientPreview() override;
  bool commitGradientCoords(std::uint64_t gradient, const svgscene::GradientCoords& coords, std::uint64_t element,
                            bool stroke) override;
  bool createGradient(const std::vector<std::uint64_t>& elements, const std::string& colour, WexoPoint from,
                      WexoPoint to) override;

 private:
  ToolView& view_;
  CanvasSceneCommits& commits_;
  svgscene::Scene* const& scene_;
  const MasterModelRef& master_;
  const std::vector<std::uint64_t>& selection_;
};

}  // namespace skiabridge
