// Layer masks: add, delete, apply, enable and link, each one step of the
// engine's.

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/layers/layer_masks.h"

namespace skiabridge {

// Runs each mask change as one engine operation through runLayerCommand, which gets a fallback
// failure text and a function that reports the engine's own reason. addMask alone does more after
// success: on the active layer it makes the new mask the target.
bool WexoDivuzModel::addMask(std::uint64_t layerId, std::int64_t init, std::string* error) {
  // Codes 0 to 3 pass through and anything else becomes 0, so 2 stays 2 while -1 and 7 both add a
  // mask with code 0.
  const std::int32_t code = init >= 0 && init <= 3 ? static_cast<std::int32_t>(init) : 0;
  if (!runLayerCommand("Add Layer Mask failed.", error, [&](std::string* why) {
        return photodoc::layer_ops::add_mask(*doc_, *history_, layerId, code, why);
      }))
    return false;
  if (layerId == doc_->active_layer) {
    // A selected channel is given up first, so that the channel and the mask are not both the
    // target.
    if (wexoActiveChannel_ >= 0) setActiveChannel(-1);
    wexoMaskTargeted_ = true;
  }
  return true;
}

bool WexoDivuzModel::deleteMask(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Delete Layer Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::delete_mask(*doc_, *history_, layerId, why);
  });
}

bool WexoDivuzModel::applyMask(std::uint64_t layerId, std::string* error) {
  return runLayerCommand("Apply Layer Mask failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::apply_mask(*doc_, *history_, layerId, why);
  });
}

bool WexoDivuzModel::enableMask(std::uint64_t layerId, bool enabled, std::string* error) {
  return runLayerCommand("Layer Mask toggle failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::enable_mask(*doc_, *history_, layerId, enabled, why);
  });
}

bool WexoDivuzModel::setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error) {
  return runLayerCommand("Layer Mask link toggle failed.", error, [&](std::string* why) {
    return photodoc::layer_ops::set_mask_linked(*doc_, *history_, layerId, linked, why);
  });
}

}  // namespace skiabridge
