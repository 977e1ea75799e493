#pragma once

// The live previews a compositor shows without touching the document, one
// slot per kind, each naming the layer it acts on (0: empty). Dialogs and
// tools fill and clear them through the compositor; frames only read them.
// Copyable: a flatten with previews takes a copy (images and filters are
// shared, not duplicated).

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "raster-engine/compositor/argb_image.h"
#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/compositor/preview_program.h"

namespace photodoc {

inline cairo_matrix_t identity_matrix() {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  return m;
}

// A colour filter over the layer (only inside the selection when asked),
// and substitute pixels stretched over `image_rect` of it.
struct ContentPreview {
  std::uint64_t layer = 0;
  ColorFilterRef filter;
  bool filter_in_selection = false;
  std::shared_ptr<const ArgbImage> image;
  IRect image_rect;
};

// A new adjustment right above the layer (`above`), or new parameters
// replacing that adjustment layer's own filter; documents that adjust on
// their channels (adjusts_on_channels) read `planes_filter`.
struct AdjustmentPreview {
  std::uint64_t layer = 0;
  bool above = false;
  ColorFilterRef filter;
  PlanesFilterRef planes_filter;
};

struct BlendPreview {
  std::uint64_t layer = 0;
  std::uint8_t mode = 0;
};

// A filter program run over the layer's content.
struct FilterPreview {
  std::uint64_t layer = 0;
  filters::PreviewProgram program;
  bool in_selection = false;
};

// Replaces the layer's pixels by `image` stretched over `rect` (thumbnails).
struct SubstitutePreview {
  std::uint64_t layer = 0;
  std::shared_ptr<const ArgbImage> image;
  IRect rect;
};

// A live move or scale of the layer (document-space matrix).
struct TransformPreview {
  std::uint64_t layer = 0;
  cairo_matrix_t matrix = identity_matrix();
  bool keeps_original = false;  // the unmoved layer stays visible under the copy
};

// Free transform of the layer's raster mask, whole or a lifted part: `fill`
// stays where the part was lifted.
struct MaskTransformPreview {
  std::uint64_t layer = 0;
  cairo_matrix_t matrix = identity_matrix();
  IRect lift_rect;
  std::int32_t lift_fill = 0;
  std::shared_ptr<const Plane8> lift_coverage;  // lift_rect-sized
  std::shared_ptr<const Plane8> lift_content;   // lift_rect-sized
  bool lifted() const { return lift_coverage && lift_content; }
};

class PreviewSlots {
 public:
  // Every call returns true when frames may draw differently. All but the
  // planes preview then move `serial`: frames tag the layers a preview
  // touches with it, so only those are drawn again. A planes preview is not
  // tagged: plans compare its image and rectangle themselves.

  // The colour filter always counts as a change (its parameters may have
  // changed behind the same object).
  bool set_colour_filter(std::uint64_t layer, ColorFilterRef filter, bool in_selection);
  // Clears the colour-filter, planes and filter previews.
  bool clear_content_and_filter();
  // A layer of 0 or a program without a filter clears the filter preview.
  bool set_filter(std::uint64_t layer, const filters::PreviewProgram& program, bool in_selection);
  bool clear_filter();
  // A layer of 0 switches the preview off.
  bool set_adjustment(std::uint64_t layer, bool above, ColorFilterRef filter, PlanesFilterRef planes_filter = nullptr);
  bool set_blend(std::uint64_t layer, std::uint8_t mode);
  bool clear_blend();
  // `image` stands for `rect` of the layer; the planes preview shares the
  // colour filter's layer.
  bool set_planes(std::uint64_t layer, const IRect& rect, std::shared_ptr<const ArgbImage> image);
  bool clear_planes();
  // Maps `source` onto `destination` (left, top, right, bottom in document
  // pixels), each axis scaled on its own; an empty one clears.
  bool set_scale(std::uint64_t layer, const IRect& source, const double destination[4]);
  // A layer of 0 clears.
  bool set_transform(std::uint64_t layer, const cairo_matrix_t& matrix, bool keeps_original);
  bool clear_transform();
  // A layer of 0 ends the mask transform.
  bool set_mask_transform(std::uint64_t layer, const cairo_matrix_t& matrix);
  // Planes that are missing or not lift_rect-sized end it.
  bool set_mask_lift(std::uint64_t layer, const cairo_matrix_t& matrix, const IRect& lift_rect, std::int32_t fill,
                     std::shared_ptr<const Plane8> coverage, std::shared_ptr<const Plane8> content);
  bool end_mask_transform();
  bool set_substitute(std::uint64_t layer, std::shared_ptr<const ArgbImage> image, const IRect& rect);
  // Takes every slot of `other`; this one's serial moves on.
  bool take_slots(const PreviewSlots& other);

  const ContentPreview& content() const { return content_; }
  const AdjustmentPreview& adjustment() const { return adjustment_; }
  const BlendPreview& blend() const { return blend_; }
  const FilterPreview& filter() const { return filter_; }
  const SubstitutePreview& substitute() const { return substitute_; }
  const TransformPreview& transform() const { return transform_; }
  const MaskTransformPreview& mask_transform() const { return mask_transform_; }
  std::uint64_t serial() const { return serial_; }

 private:
  bool moved() {
    ++serial_;
    return true;
  }

  ContentPreview content_;
  AdjustmentPreview adjustment_;
  BlendPreview blend_;
  FilterPreview filter_;
  SubstitutePreview substitute_;
  TransformPreview transform_;
  MaskTransformPreview mask_transform_;
  std::uint64_t serial_ = 0;
};

}  // namespace photodoc
