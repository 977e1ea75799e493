#pragma once

// Edit targets: which plane of a document an edit writes, named by a layer
// id and a 64-bit word (kind in bits 0-7, signed index in bits 32-63).

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

using EditTarget = std::uint64_t;

enum EditTargetKind : std::uint8_t {
  kColourPlaneTarget = 0,    // planes[index] of a pixel layer
  kAlphaPlaneTarget = 1,     // alpha of a pixel layer
  kLayerMaskTarget = 2,      // mask of a layer of any kind
  kAlphaChannelTarget = 3,   // alpha_channels[index] of the document
  kSelectionMaskTarget = 4,  // the selection mask of the document
};

constexpr EditTarget make_edit_target(EditTargetKind kind, std::int32_t index = 0) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(index)) << 32) | kind;
}
constexpr std::uint8_t edit_target_kind(EditTarget target) { return static_cast<std::uint8_t>(target & 0xFF); }
constexpr std::int32_t edit_target_index(EditTarget target) { return static_cast<std::int32_t>(target >> 32); }
// Two words name the same plane when kind and index agree; bits 8-31 carry nothing.
constexpr bool same_edit_target(EditTarget a, EditTarget b) {
  return edit_target_kind(a) == edit_target_kind(b) && edit_target_index(a) == edit_target_index(b);
}

// The plane and where its row 0, column 0 lies on the canvas (frame.top,
// frame.left); plane null and frame all zero when nothing resolves.
struct EditPlane {
  Plane8* plane = nullptr;
  IRect frame;
};

struct EditPlane16 {
  Plane16* plane = nullptr;
  IRect frame;  // the layer's bounds
  PixelLayer* layer = nullptr;
};

EditPlane resolve_edit_target(DivuzDocument& document, std::uint64_t layer_id, EditTarget target);
// The 16-bit twin of a colour or alpha plane, when the layer's twins are complete.
EditPlane16 resolve_edit_target16(DivuzDocument& document, std::uint64_t layer_id, EditTarget target);

}  // namespace photodoc
