#pragma once

// How records find the layer they act on: by id, and only when it is still
// of the kind they were made for (a layer may have been converted since).

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

template <class T>
T* find_layer_of_kind(DivuzDocument& document, std::uint64_t layer_id, LayerKind kind) {
  Layer* layer = document.layers.find(layer_id);
  return layer != nullptr && layer->kind() == kind ? static_cast<T*>(layer) : nullptr;
}

}  // namespace photodoc
