#pragma once

// A document window's raster model: the document session of a layered
// raster document and its history. The window's controller implements it.
// Main thread only.

#include <memory>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoWindowRaster {
 public:
  WexoWindowRaster();
  virtual ~WexoWindowRaster();
  WexoWindowRaster(const WexoWindowRaster&) = delete;
  WexoWindowRaster& operator=(const WexoWindowRaster&) = delete;

  // The window's raster model, made on first use with its change callback.
  const std::shared_ptr<skiabridge::RasterSession>& divuz_model() const { return divuz_model_; }
  void set_divuz_model(std::shared_ptr<skiabridge::RasterSession> model);
  virtual skiabridge::RasterSession& ensure_divuz_model() = 0;
  // The raster model reported a change of its document.
  virtual void divuz_document_did_change() = 0;
  virtual void divuz_undo() = 0;
  virtual void divuz_redo() = 0;

 private:
  std::shared_ptr<skiabridge::RasterSession> divuz_model_;
};

}  // namespace brenlow
