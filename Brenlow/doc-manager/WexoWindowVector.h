#pragma once

// A document window's vector model: the native vector engine, which owns
// the master scene, the vector model the canvas shows it through, and what
// the engine answers about the selection. The window's controller
// implements it. Main thread only.

#include <memory>

namespace skiabridge {
class WexoSkiaModel;
}

namespace brenlow {

class WexoSelectionQueries;
class WexoSkiaEngine;

class WexoWindowVector {
 public:
  WexoWindowVector();
  virtual ~WexoWindowVector();
  WexoWindowVector(const WexoWindowVector&) = delete;
  WexoWindowVector& operator=(const WexoWindowVector&) = delete;

  // The native vector engine, made with its master on first use.
  virtual WexoSkiaEngine& native_engine() = 0;
  // The same engine; none before native_engine() made it.
  const std::shared_ptr<WexoSkiaEngine>& skia_engine() const { return skia_engine_; }
  void set_skia_engine(std::shared_ptr<WexoSkiaEngine> engine);
  // The engine's master, set when the engine is made.
  const std::shared_ptr<skiabridge::WexoSkiaModel>& skia_model() const { return skia_model_; }
  void set_skia_model(std::shared_ptr<skiabridge::WexoSkiaModel> model);
  // What the engine answers about the selection; none while the window has
  // no vector engine, when every answer is its default.
  const std::shared_ptr<WexoSelectionQueries>& current_skia_engine() const { return current_skia_engine_; }
  void set_current_skia_engine(std::shared_ptr<WexoSelectionQueries> queries);

 private:
  std::shared_ptr<WexoSelectionQueries> current_skia_engine_;
  std::shared_ptr<WexoSkiaEngine> skia_engine_;
  std::shared_ptr<skiabridge::WexoSkiaModel> skia_model_;
};

}  // namespace brenlow
