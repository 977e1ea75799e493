#pragma once

// Makes a composite of the whole document show only some layers: every
// other layer is hidden, except the groups that hold chosen layers, which
// are made neutral (Normal, full opacity, unclipped, mask off, passing
// through) so that their chosen content draws as it would alone. Chosen
// layers and everything inside them keep all their properties. The
// settings it changed go back when the isolation ends (restore() or the
// destructor). Main thread; the layers must outlive the isolation.

#include <cstdint>
#include <set>
#include <vector>

#include "raster-engine/document/layer.h"

namespace photodoc {

class LayerIsolation {
 public:
  LayerIsolation(LayerList& roots, const std::set<std::uint64_t>& chosen);
  ~LayerIsolation() { restore(); }
  LayerIsolation(const LayerIsolation&) = delete;
  LayerIsolation& operator=(const LayerIsolation&) = delete;

  // Puts back every changed setting; later calls do nothing.
  void restore();

 private:
  struct Saved {
    Layer* layer = nullptr;
    bool visible = true;
    std::uint8_t opacity = 255;
    bool clipped = false;
    LayerBlend blend = kBlendNormal;
    bool mask_enabled = true;  // true when the layer has no mask
    bool pass_through = true;  // true for layers that are no group
  };
  void visit(LayerList& layers, bool inside_chosen);

  const std::set<std::uint64_t>& chosen_;
  std::set<std::uint64_t> ancestors_;
  std::vector<Saved> saved_;
};

}  // namespace photodoc
