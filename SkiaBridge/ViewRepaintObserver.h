#pragma once

// Turns every commit, undo and redo of the scene a canvas shows into one
// asynchronous main-queue call of the canvas's masterSceneMutated. Holds the
// canvas weakly: nothing is posted once the canvas is gone.

#include <memory>

#include "vector-engine/scene/undo_observer.h"

namespace skiabridge {

class WexoSkiaView;

class ViewRepaintObserver : public svgscene::UndoObserver {
 public:
  explicit ViewRepaintObserver(std::weak_ptr<WexoSkiaView> canvas) : canvas_(std::move(canvas)) {}
  ~ViewRepaintObserver() override { canvas_.reset(); }

  void changed(const svgscene::ChangeSet& changes, svgscene::ChangeReason reason,
               const svgscene::IdSet& ids) override;

 private:
  std::weak_ptr<WexoSkiaView> canvas_;
};

}  // namespace skiabridge
