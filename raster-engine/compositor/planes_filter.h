#pragma once

// What an adjustment layer does to a document's own channels: the road of
// documents whose canvas composite cannot hold their values (CMYK, Lab,
// Multichannel), and of the plain composite of every mode. Filters work on
// straight 8-bit samples, one pointer a colour plane, and leave alpha alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/mode.h"

namespace photodoc {

class PlanesFilter {
 public:
  virtual ~PlanesFilter() = default;
  // Filters `count` samples of each of `plane_count` planes in place. Must
  // be callable from several worker threads at once.
  virtual void filter_planes(std::uint8_t* const* planes, std::size_t plane_count, std::size_t count) const = 0;
};

using PlanesFilterRef = std::shared_ptr<const PlanesFilter>;

// One 256-entry table a plane; an empty entry, or a plane past the list,
// stays as it is.
PlanesFilterRef plane_tables_filter(std::vector<std::vector<std::uint8_t>> tables);

// A colour filter over opaque pixels of an RGB (three planes) or a
// Grayscale document (one plane read as grey; the red result kept). Null
// for other modes or a null filter.
PlanesFilterRef color_filter_on_planes(ColorFilterRef filter, Mode mode);

// The hook the application installs: the filter of an adjustment layer on a
// document of `mode` whose layers hold `plane_count` colour planes; null
// when the layer cannot be drawn there.
using AdjustmentPlanesBuilder =
    std::function<PlanesFilterRef(const Layer& adjustment, Mode mode, std::size_t plane_count)>;
void set_adjustment_planes_filter_hook(AdjustmentPlanesBuilder builder);
// Runs the installed hook; null without one.
PlanesFilterRef adjustment_planes_filter(const Layer& adjustment, Mode mode, std::size_t plane_count);

// The modes whose canvas draws adjustment layers on the document's channels.
inline bool adjusts_on_channels(Mode mode) {
  return mode == Mode::CMYK || mode == Mode::Lab || mode == Mode::Multichannel;
}

}  // namespace photodoc
