// Layer masks: add, delete, apply, enable and link, each one step of the
// engine's.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/engine_command.h"
#include "raster-engine/layers/layer_masks.h"

namespace skiabridge {

bool WexoDivuzModel::addMask(std::uint64_t layerId, std::int64_t init, std::string* error) {
  if (!requireDocument(error)) return false;
  const std::int32_t code = init >= 0 && init <= 3 ? static_cast<std::int32_t>(init) : 0;
  std::string message;
  const bool ok = photodoc::layer_ops::add_mask(*doc_, *history_, layerId, code, &message);
  if (!engine_command_result(ok, message, "Add Layer Mask failed.", error)) return false;
  if (layerId == doc_->active_layer) {
    if (wexoActiveChannel_ >= 0) setActiveChannel(-1);
    wexoMaskTargeted_ = true;
  }
  return true;
}

bool WexoDivuzModel::deleteMask(std::uint64_t layerId, std::string* error) {
  if (!requireDocument(error)) return false;
  std::string message;
  const bool ok = photodoc::layer_ops::delete_mask(*doc_, *history_, layerId, &message);
  return engine_command_result(ok, message, "Delete Layer Mask failed.", error);
}

bool WexoDivuzModel::applyMask(std::uint64_t layerId, std::string* error) {
  if (!requireDocument(error)) return false;
  std::string message;
  const bool ok = photodoc::layer_ops::apply_mask(*doc_, *history_, layerId, &message);
  return engine_command_result(ok, message, "Apply Layer Mask failed.", error);
}

bool WexoDivuzModel::enableMask(std::uint64_t layerId, bool enabled, std::string* error) {
  if (!requireDocument(error)) return false;
  std::string message;
  const bool ok = photodoc::layer_ops::enable_mask(*doc_, *history_, layerId, enabled, &message);
  return engine_command_result(ok, message, "Layer Mask toggle failed.", error);
}

bool WexoDivuzModel::setLayerMaskLinked(std::uint64_t layerId, bool linked, std::string* error) {
  if (!requireDocument(error)) return false;
  std::string message;
  const bool ok = photodoc::layer_ops::set_mask_linked(*doc_, *history_, layerId, linked, &message);
  return engine_command_result(ok, message, "Layer Mask link toggle failed.", error);
}

}  // namespace skiabridge
