#pragma once

// Moving the selected pixels of one pixel layer by a whole-pixel offset (dx
// columns, dy rows): the Move command, the commit of a floating selection,
// and the live preview of a float. A float never changes the document while
// it is open: the canvas shows float_preview's planes, and pixels change
// only in commit_float_selection, so saves, snapshots and undo see whole
// pixels. `fill` as for clear_selected_pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// One step "Move": clears the source, drops the pixels at the destination
// (a layer with alpha grows to hold them) and moves the selection along.
// An offset of zero succeeds without a step.
bool move_selection_pixels(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                           std::int32_t dy, std::string* error, const std::vector<std::uint8_t>* fill = nullptr);

// One step "Move Selection" (or, with `duplicate`, "Duplicate Selection",
// which leaves the source as it is). The layer never grows: what lands
// beyond its bounds is lost.
bool commit_float_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                            std::int32_t dy, bool duplicate, std::string* error,
                            const std::vector<std::uint8_t>* fill = nullptr);

// How the layer would look over `out_rect` (document pixels) after a move
// by the offset: colour planes and, for a layer with alpha, the alpha. The
// document is only read; a locked layer can be previewed. The outputs are
// emptied on entry and filled on success.
bool float_preview(const DivuzDocument& document, std::uint64_t layer_id, std::int32_t dx, std::int32_t dy,
                   const std::vector<std::uint8_t>* fill, IRect& out_rect, std::vector<Plane8>& out_planes,
                   std::optional<Plane8>& out_alpha, std::string* error);

}  // namespace photodoc
