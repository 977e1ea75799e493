// Layers of the master, addressed by name (vector-facade/layers).

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/layers.h"

namespace skiabridge {

// Reads the layers of the master; the next method answers in the same way for the side document
// that ingestSVG filled, so the two can differ at the same moment.
std::optional<std::string> WexoSkiaModel::masterLayersJSONWithCurrentLayer(std::string_view current) const {
  return layers_->masterLayersJSON(current);
}

std::optional<std::string> WexoSkiaModel::layersJSONWithCurrentLayer(std::string_view current) const {
  return layers_->sideLayersJSON(current);
}

std::optional<std::string> WexoSkiaModel::masterCurrentLayerName() const { return layers_->currentLayerName(); }

// A reference to the name the layer job keeps, not a copy: a caller that needs the old name after
// changing the current layer must copy it first. masterSelectAllNids passes this name on as the
// fallback for an absent layer.
const std::string& WexoSkiaModel::currentLayer() const { return layers_->currentLayer(); }

bool WexoSkiaModel::masterSetCurrentLayer(std::string_view name) { return layers_->setCurrentLayer(name); }

bool WexoSkiaModel::masterLayerCreate(std::string_view name) { return layers_->create(name); }

bool WexoSkiaModel::masterLayerDelete(std::string_view name) { return layers_->remove(name); }

bool WexoSkiaModel::masterLayerRename(std::string_view name, std::string_view new_name) {
  return layers_->rename(name, new_name);
}

bool WexoSkiaModel::masterLayerSetVisible(std::string_view name, bool visible) {
  return layers_->setVisible(name, visible);
}

bool WexoSkiaModel::masterLayerSetLocked(std::string_view name, bool locked) {
  return layers_->setLocked(name, locked);
}

bool WexoSkiaModel::masterLayerSetColor(std::string_view name, std::string_view hex) {
  return layers_->setColor(name, hex);
}

// Name, colour, visibility and lock go to the job in one call, so the change is at most one undo
// step. Calling the four single setters instead could leave up to four, and after a rename the
// later ones would have to use the new name.
bool WexoSkiaModel::masterLayerSetOptions(std::string_view name, std::string_view new_name, std::string_view hex,
                                          bool visible, bool locked) {
  return layers_->setOptions(name, new_name, hex, visible, locked);
}

bool WexoSkiaModel::masterLayerMove(std::string_view name, std::int64_t delta) { return layers_->move(name, delta); }

bool WexoSkiaModel::masterLayerClone(std::string_view name, std::string_view new_name) {
  return layers_->clone(name, new_name);
}

bool WexoSkiaModel::masterLayerMergeDown(std::string_view name) { return layers_->mergeDown(name); }

bool WexoSkiaModel::masterLayerMergeAll() { return layers_->mergeAll(); }

bool WexoSkiaModel::masterLayersReverse() { return layers_->reverse(); }

}  // namespace skiabridge
