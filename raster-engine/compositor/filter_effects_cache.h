#pragma once

// A pixel layer's filter effects as the compositor draws them: the render of
// the whole effect chain, kept while the layer's pixels, its effect list, its
// corner radius and its size stay the same (a moved layer moves the render).
// The render is a pixel layer of its own, so frames draw it as they draw any
// layer. Main thread, with the document.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// True when the layer has an enabled filter effect with an id.
bool has_live_filter_effects(const Layer& layer);

class FilterEffectsCache {
 public:
  // The layer as its effects draw it, rendered again when stale (then
  // `*rendered` is set); `corner` is the A8 coverage of the layer's rounded
  // corners over its bounds, or null. Null when the chain failed: the layer
  // then draws without its effects and failure() says why.
  const PixelLayer* drawn(const DivuzDocument& document, const PixelLayer& layer, std::uint64_t content_serial,
                          float corner_radius, cairo_surface_t* corner, bool* rendered);

  // A sentence naming the layer and the effect when the last render failed or
  // left a host effect out; empty when it is whole. A picture meant to leave
  // the application (export, flatten) must not be made then.
  const std::string& failure() const { return failure_; }
  // The next drawn() renders again (a host renderer may succeed now).
  void forget_failed_render();
  void clear();

 private:
  struct Key {
    std::uint64_t content_serial = 0;
    std::vector<FilterEffect> effects;
    float corner_radius = 0;
    std::int32_t rows = 0, cols = 0;
    Mode mode = Mode::RGB;
    std::int32_t depth = 8;
    std::uint64_t document_serial = 0;
    bool operator==(const Key&) const = default;
  };

  bool valid_ = false;
  bool succeeded_ = false;
  Key key_;
  IRect rendered_from_;  // the layer bounds the render was made for
  PixelLayer result_;
  std::string failure_;
};

}  // namespace photodoc
