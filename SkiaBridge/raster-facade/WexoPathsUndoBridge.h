#pragma once

// The paths scene's undo observer: tells the raster model of every commit
// (so the commit becomes a History step) and of every undo and redo (so the
// paths text is written back). Holds the model weakly; main thread only.

#include <memory>

#include "vector-engine/scene/scene.h"

namespace skiabridge {

class RasterSession;

class WexoPathsUndoBridge : public svgscene::UndoObserver {
 public:
  // `scene` is the observed scene, which outlives the bridge's attachment.
  WexoPathsUndoBridge(std::weak_ptr<RasterSession> model, const svgscene::Scene* scene)
      : model_(std::move(model)), scene_(scene) {}
  void changed(const svgscene::ChangeSet& changes, svgscene::ChangeReason reason, const svgscene::IdSet& ids) override;

 private:
  std::weak_ptr<RasterSession> model_;
  const svgscene::Scene* scene_;
};

}  // namespace skiabridge
