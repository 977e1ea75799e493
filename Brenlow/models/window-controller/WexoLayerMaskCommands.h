#pragma once

// The rows of a raster window's Layer ▸ Layer Mask and Layer ▸ Vector Mask
// submenus, told apart by row id. Each acts on the active layer as one
// history step (Reveal All and Hide All of a vector mask make and bind the
// path in one step), reports a refusal under its operation name and never
// records into the Actions palette. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "SkiaBridge/values/WexoDivuzPathInfo.h"

namespace brenlow {

class WexoLayerMaskCommands {
 public:
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    // The window's document changed and the Paths palette shows it again.
    std::function<void()> vectorMaskChanged;
  };

  explicit WexoLayerMaskCommands(Hooks hooks);

  void layerMask(const std::string& rowId);
  void vectorMask(const std::string& rowId);

  // "Vector Mask", or "Vector Mask 2", "Vector Mask 3", … when taken.
  static std::string uniqueVectorMaskPathName(const std::vector<skiabridge::WexoDivuzPathInfo>& paths);
  // The document rectangle, or the empty shape, as saved path data.
  static std::string revealAllPathData(std::int64_t cols, std::int64_t rows);
  static std::string hideAllPathData();

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  void report(const std::string& operation, const std::string& message) const;

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
