// The gradient tool's side of the canvas: its preview on the master and
// its commits.

#include <cmath>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "platform/log.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// Writes the gradient tool's drags and results into the master scene. A drag calls gradientPreview
// again and again, each call replacing the held preview transaction; it ends in
// dropGradientPreview or in a commit. The preview is closed before each new edit, so a commit does
// not build on an open one, and the cached picture is dropped after it.
const svgscene::Scene* WexoSkiaView::masterScene() const { return isSkiaMaster() ? scene_ : nullptr; }

void WexoSkiaView::gradientPreview(std::uint64_t gradient, const svgscene::GradientCoords& c) {
  if (!masterModel_ || !scene_ || !scene_->find(gradient)) return;
  masterModel_->transforms().closePreview();
  svgscene::Transaction tx = scene_->begin("gradtool-preview", true);
  const std::pair<const char*, const std::optional<double>*> values[] = {
      {"x1", &c.x1}, {"y1", &c.y1}, {"x2", &c.x2}, {"y2", &c.y2}, {"cx", &c.cx},
      {"cy", &c.cy}, {"r", &c.r},   {"fx", &c.fx}, {"fy", &c.fy}};
  // Only coordinates that are set and finite are written; the gradient's other attributes keep
  // their values.
  for (const auto& [name, value] : values) {
    if (*value && std::isfinite(**value)) tx.set_attr(gradient, name, svgscene::format_coord5(**value));
  }
  if (c.gradient_units) tx.set_attr(gradient, "gradientUnits", *c.gradient_units);
  if (c.clear_transform) tx.set_attr(gradient, "gradientTransform", std::nullopt);
  // The transaction is handed over open, so that a later closePreview can end it.
  masterModel_->transforms().keepPreview(std::move(tx));
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  // Renders at once so the picture follows the pointer; the commits only mark the caches stale.
  renderNow();
}

void WexoSkiaView::dropGradientPreview() {
  if (!masterModel_ || !masterModel_->hasPreview()) return;
  masterModel_->transforms().closePreview();
  invalidateDocPicture();
  cacheDirtyFull_ = true;
}

bool WexoSkiaView::commitGradientCoords(std::uint64_t gradient, const svgscene::GradientCoords& coords,
                                        std::uint64_t element, bool stroke) {
  if (!masterModel_ || !scene_) return false;
  masterModel_->transforms().closePreview();
  const bool done = svgscene::gradient_commit_coords(*scene_, gradient, coords, {element},
                                                     stroke ? svgscene::PaintTarget::stroke
                                                            : svgscene::PaintTarget::fill);
  // Done even when the commit fails, because the closed preview must leave the picture too.
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  if (done) fireMasterCommit();
  return done;
}

// Paints the fill of the given elements with a new gradient under a freshly allocated id. Several
// elements go through the multi commit, one through the single; an empty list returns false before
// any preview is closed.
bool WexoSkiaView::createGradient(const std::vector<std::uint64_t>& elements, const std::string& colour,
                                  WexoPoint from, WexoPoint to) {
  if (!masterModel_ || !scene_ || elements.empty()) return false;
  masterModel_->transforms().closePreview();
  svgscene::IdAllocator ids(*scene_);
  const std::string id = ids.next();
  const svgscene::GradientToolResult r =
      elements.size() > 1
          ? svgscene::gradient_commit_multi(*scene_, elements, svgscene::PaintTarget::fill, colour, id, from.x,
                                            from.y, to.x, to.y)
          : svgscene::gradient_commit_single(*scene_, elements[0], svgscene::PaintTarget::fill, colour, id, from.x,
                                             from.y, to.x, to.y);
  invalidateDocPicture();
  cacheDirtyFull_ = true;
  if (r.ok) {
    // Runs before the commit is announced, so listeners find the ids already seeded.
    masterModel_->masterSeedUnmarkedNids();
    fireMasterCommit();
  }
  return r.ok;
}

void WexoSkiaView::reportToolFailure(const std::string& operation, const std::string& sentence) {
  platform::log(platform::LogLevel::Warn, "canvas-tools", operation + ": " + sentence);
  // The callback is optional; the log line is written either way.
  if (onRasterToolFailure) onRasterToolFailure(operation, sentence);
}

}  // namespace skiabridge
