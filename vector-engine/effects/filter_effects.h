#pragma once

// Live filter effects of single elements: a Gaussian blur, a drop shadow and
// the colour adjustments of Image Effects, each written as a filter element
// at the end of the document's defs and referenced from the element's
// "filter" attribute, one undo step per command. Each filter belongs to one
// element: the caller derives its id from the element's own "id". Taking an
// effect off removes the element's reference only when it names that
// element's own filter, and the filter element only when nothing else uses
// it. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct BlurResult {
  bool ok = false;
  std::uint64_t filter = 0;  // node id of the filter the element now uses
  std::uint64_t blur = 0;    // its feGaussianBlur
  bool removed = false;      // the blur was taken off, or there was none to take off
  std::string error;
};

struct DropShadowParams {
  double dx = 0, dy = 0;
  double blur = 0;  // standard deviation
  std::string color;
  double opacity = 100;  // percent
  bool remove = false;
};

struct ImageEffectsParams {
  bool grayscale = false, sepia = false, invert = false;
  double brightness = 0, contrast = 0, saturation = 0;  // -1..1
  double blur = 0;  // standard deviation, at least 0
  bool remove = false;
};

struct FilterEffectResult {
  bool ok = false;
  std::vector<std::uint64_t> filters;  // created, in target order
  std::string error;
};

// x -50%, y -50%, width 200%, height 200%: room for the effect past the
// element's box.
const std::vector<std::pair<std::string, std::string>>& filter_region_attrs();

// A feComponentTransfer whose feFuncR, feFuncG and feFuncB carry `attrs`.
Node make_component_transfer(const std::vector<std::pair<std::string, std::string>>& attrs);

// A deviation of 0 or less takes the element's own blur filter off. A
// filter of the element's that holds a feGaussianBlur is edited in place;
// otherwise a new one is written and referenced. Fails with "element gone /
// not an element". Label "Blur".
BlurResult set_blur(Scene& scene, std::uint64_t element, const std::string& filter_id, double std_deviation);

// `filter_ids` pair with the element targets by position. Fails with "empty
// selection" or "not enough filter ids". Label "Drop Shadow".
FilterEffectResult drop_shadow(Scene& scene, const std::vector<std::uint64_t>& ids, const DropShadowParams& params,
                               const std::vector<std::string>& filter_ids);

// Every flag off and every number 0 removes. The settings are kept as JSON
// in the filter's "data-wexo-imgfx". Label "Image Effects".
FilterEffectResult image_filter(Scene& scene, const std::vector<std::uint64_t>& ids, const ImageEffectsParams& params,
                                const std::vector<std::string>& filter_ids);

}  // namespace svgscene
