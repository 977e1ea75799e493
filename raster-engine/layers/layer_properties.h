#pragma once

// Commands that change one layer's properties without touching its pixels.
// Each records at most one step; one that changes nothing records none and
// succeeds. The Background stays opaque, Normal and unclipped; Pass Through
// (blend code 27) is for groups only.

#include <cstdint>
#include <optional>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// "Layer Properties": any text, also one another layer bears.
bool rename_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& name,
                  std::string* error);
// "Layer Visibility".
bool set_visible(DivuzDocument& document, History& history, std::uint64_t id, bool visible, std::string* error);
// "Lock Layer" or "Unlock Layer".
bool set_locked(DivuzDocument& document, History& history, std::uint64_t id, bool locked, std::string* error);
// "Layer Opacity"; the low byte of `opacity` is stored.
bool set_opacity(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t opacity,
                 std::string* error);
// "Blending Change". On a group, 27 sets Pass Through and any other code
// turns it off.
bool set_blend(DivuzDocument& document, History& history, std::uint64_t id, std::int32_t code, std::string* error);
// "Create Clipping Mask" or "Release Clipping Mask"; clipping needs a
// sibling below.
bool set_clip_to_below(DivuzDocument& document, History& history, std::uint64_t id, bool clip, std::string* error);
// The whole record (order and filter effects included) under the caller's
// label; a group's code 27 is stored as Normal. A group's Pass Through flag
// changes only when `pass_through` says so, then in the same step.
bool set_layer_props(DivuzDocument& document, History& history, std::uint64_t id, const LayerProps& wanted,
                     const std::string& label, std::string* error, std::optional<bool> pass_through = std::nullopt);

}  // namespace photodoc::layer_ops
