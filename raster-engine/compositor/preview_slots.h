#pragma once

// The live previews a compositor shows without touching the document, one
// slot per kind. Dialogs and tools fill and clear them through the
// compositor; frames only read them. Copyable: a flatten with previews takes
// a copy (images and filters are shared, not duplicated).

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "raster-engine/compositor/argb_image.h"
#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/compositor/preview_program.h"

namespace photodoc {

inline cairo_matrix_t identity_matrix() {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  return m;
}

struct PreviewSlots {
  // Colour-filter preview of one layer; also the target of the planes preview.
  std::uint64_t preview_target = 0;
  ColorFilterRef preview_filter;
  bool preview_in_selection = false;

  // Adjustment-layer preview: a new adjustment right above the layer (above),
  // or new parameters replacing that adjustment layer's own filter.
  bool adjustment_preview_on = false;
  bool adjustment_preview_above = false;
  std::uint64_t adjustment_preview_layer = 0;
  ColorFilterRef adjustment_preview_filter;

  std::uint64_t blend_preview_layer = 0;
  std::uint8_t blend_preview_mode = 0;

  // Planes preview: substitute pixels stretched over `preview_rect`.
  std::shared_ptr<const ArgbImage> preview_image;
  IRect preview_rect;

  std::uint64_t filter_preview_layer = 0;
  filters::PreviewProgram filter_preview;
  bool filter_preview_in_selection = false;

  // Replaces one layer's pixels while drawing a thumbnail.
  std::shared_ptr<const ArgbImage> substitute_image;
  std::uint64_t substitute_layer = 0;
  IRect substitute_rect;

  // Live move or scale of a layer (document space matrix).
  std::uint64_t transform_layer = 0;
  cairo_matrix_t transform_matrix = identity_matrix();
  bool transform_keeps_original = false;

  // Free transform of a layer's raster mask, whole or a lifted part.
  std::uint64_t mask_transform_layer = 0;
  cairo_matrix_t mask_transform_matrix = identity_matrix();
  bool mask_transform_lifted = false;
  IRect lift_rect;
  std::int32_t lift_fill = 0;
  std::shared_ptr<const Plane8> lift_coverage;  // lift_rect-sized
  std::shared_ptr<const Plane8> lift_content;   // lift_rect-sized

  // Moves with every slot change; frames tag the layers a preview touches
  // with it, so only those are drawn again.
  std::uint64_t serial = 0;
};

}  // namespace photodoc
