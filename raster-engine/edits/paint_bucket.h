#pragma once

// The Paint Bucket: the region of similar colour around a point, found by
// the seed-point magic wand on the target's own pixels and restricted to
// the selection, filled into a pixel layer with a colour or pattern or into
// one targeted 8-bit channel with one value, as one step "Paint Bucket".

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

struct ChannelBucketOptions {
  std::int32_t tolerance = 32;
  bool contiguous = true;
  bool anti_alias = true;
  std::uint8_t value = 0;  // the byte written into the channel
  std::uint8_t opacity = 255;
};

// The fill region of a pixel layer at document (x column, y row): its
// rectangle in document pixels and a coverage plane of exactly that size,
// already weighted by the selection. Changes nothing; the lock is not tested.
bool bucket_region(const DivuzDocument& doc, std::uint64_t layer_id, int x, int y, int tolerance, bool contiguous,
                   bool anti_alias, IRect& out_rect, Plane8& out_mask, std::string* error);

// Fills the region with `color` (four plane bytes, colour plane k taking
// byte min(k, 3)) or, when given, the tiled `pattern`, at `opacity` in the
// PaintMode `mode`; 16-bit layers are painted through their twins.
bool bucket_fill_at(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x, int y, int tolerance,
                    bool contiguous, bool anti_alias, const std::uint8_t* color, std::uint8_t opacity,
                    std::uint8_t mode, std::string* error, const Pattern* pattern = nullptr);

// Fills the region of the targeted plane (as the facade resolved it, its
// rectangle in document pixels); a layer mask short of the canvas grows
// first, inside the same step.
bool bucket_fill(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target, const Plane8* plane,
                 const IRect* plane_rect, int x, int y, ChannelBucketOptions options, std::string* error);

}  // namespace photodoc
