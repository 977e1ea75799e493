#include "SkiaBridge/raster-facade/WexoPathsUndoBridge.h"

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace skiabridge {

void WexoPathsUndoBridge::changed(const svgscene::ChangeSet& changes, svgscene::ChangeReason reason,
                                  const svgscene::IdSet& /*ids*/) {
  std::shared_ptr<RasterSession> model = model_.lock();
  if (!model) return;
  // An untracked commit has no change set in the scene's history: recording
  // a step for it would make the next raster undo pop an unrelated one.
  const bool tracked = reason == svgscene::ChangeReason::commit && scene_->position > 0 &&
                       &scene_->history[scene_->position - 1] == &changes;
  if (tracked) {
    model->pathsJob().sceneDidCommit(changes.label);
  } else {
    model->pathsJob().sceneDidChange();
  }
}

}  // namespace skiabridge
