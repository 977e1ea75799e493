#pragma once

// The canvas's hold on the window's vector model. A model handed over by its
// owner is held weakly: a canvas that outlives it (a render still queued, a
// second window closed after the document) reads it as absent instead of
// reaching freed memory. A model handed over by address is not tracked; its
// holder keeps it alive until it unbinds the canvas. Main thread only.

#include <memory>

namespace skiabridge {

class WexoSkiaModel;

class MasterModelRef {
 public:
  MasterModelRef() = default;
  explicit MasterModelRef(WexoSkiaModel* model) : model_(model) {}
  explicit MasterModelRef(const std::shared_ptr<WexoSkiaModel>& model)
      : model_(model.get()), owner_(model), tracked_(model != nullptr) {}

  // Null once a tracked model has gone.
  WexoSkiaModel* get() const { return gone() ? nullptr : model_; }
  WexoSkiaModel* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The owner let the model go after handing it over.
  bool gone() const { return tracked_ && owner_.expired(); }
  // The same model as `other`, alive or not: rebinding it changes nothing.
  bool same(const MasterModelRef& other) const { return model_ == other.model_ && !gone() && !other.gone(); }

 private:
  WexoSkiaModel* model_ = nullptr;
  std::weak_ptr<WexoSkiaModel> owner_;
  bool tracked_ = false;
};

}  // namespace skiabridge
