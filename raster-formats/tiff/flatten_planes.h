#pragma once

// The composite a flat-image writer needs, without the raster compositor:
// visible pixel layers stacked with the normal rule, each by its opacity and
// transparency only. Exact for a document that shows one plain pixel layer,
// which is_single_plain_layer detects; callers with a compositor use it
// otherwise. None of these change the document.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace phototiff {

// Canvas-sized colour planes and an alpha plane, engaged only when some
// value is below 255.
bool flatten_to_planes(const photodoc::DivuzDocument& document, std::vector<photodoc::Plane8>& planes,
                       std::optional<photodoc::Plane8>& alpha);

// The composite as the raster compositor draws it (every blend mode, group,
// mask and effect): Grayscale and RGB documents un-premultiplied from its
// export; other modes by flatten_to_planes. Same outputs as flatten_to_planes;
// a refusal of the compositor's (a layer whose filter effects cannot be
// drawn) gives its sentence.
bool flatten_with_compositor(const photodoc::DivuzDocument& document, std::vector<photodoc::Plane8>& planes,
                             std::optional<photodoc::Plane8>& alpha, std::string* error = nullptr);

// A substitute compositor with the outputs of flatten_to_planes; a sentence
// it writes to `error` on failure is the writer's.
using FlattenHook = std::function<bool(const photodoc::DivuzDocument& document, std::vector<photodoc::Plane8>& planes,
                                       std::optional<photodoc::Plane8>& alpha, std::string* error)>;

// The single plain layer at 16 bits: N canvas-sized planes from its twins
// and an alpha engaged only when some value is below 65535. False when the
// document does not show one plain layer with complete, consistent twins.
bool flatten_to_deep_planes(const photodoc::DivuzDocument& document, std::int32_t colours,
                            std::vector<photodoc::Plane16>& planes, std::optional<photodoc::Plane16>& alpha);

// The composite at 16 bits of a stack of pixel layers: every visible layer a
// pixel layer with complete twins, in any blend mode (the compositor's
// formulas, at float precision), drawn by its opacity, transparency and
// enabled layer mask, inside groups at full opacity without a mask that pass
// through, or are Normal and drawn alone first as the compositor isolates
// them. N canvas-sized planes and an alpha engaged only when
// some value is below 65535, from the 16-bit samples, so layered 16-bit
// documents keep their precision. False for any other document (blend-if,
// clipping, effects, adjustment layers and the like are drawn by the
// compositor alone) or when memory runs out.
bool flatten_stack_to_deep_planes(const photodoc::DivuzDocument& document, std::int32_t colours,
                                  std::vector<photodoc::Plane16>& planes, std::optional<photodoc::Plane16>& alpha);

bool is_single_plain_layer(const photodoc::DivuzDocument& document);
// Normal blend, not clipped, whole blend-if ranges, no effect or filter
// effect on, no enabled mask with pixels, no enabled vector mask, no shape fill.
bool is_plain_layer(const photodoc::Layer& layer);
// Walks one list: visible groups must pass through at full opacity and be
// plain; exactly one visible plain pixel layer with planes may be found.
bool find_single_plain_layer(const photodoc::LayerList& layers, const photodoc::PixelLayer** found);
// Visible pixel layers with planes, bottom first; hidden groups hide all.
void collect_visible_pixel_layers(const photodoc::LayerList& layers, std::vector<const photodoc::PixelLayer*>& out);

// True when every sample of the plane is `value` (an alpha plane that is
// all opaque is no transparency at all).
bool plane_is_all(const photodoc::Plane8& plane, std::uint8_t value);
bool plane_is_all(const photodoc::Plane16& plane, std::uint16_t value);

// Colour planes of a flattened document: 1 Bitmap, Grayscale, Indexed; 3
// RGB and Lab; 4 CMYK; Multichannel the first collected layer's planes (1
// when none).
std::int32_t composite_colour_count(const photodoc::DivuzDocument& document);

}  // namespace phototiff
