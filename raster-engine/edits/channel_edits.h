#pragma once

// Edits of one targeted 8-bit plane (a colour or alpha plane of a pixel
// layer, a layer mask, an alpha channel or the selection mask): a lookup
// table, a fill with one value, and the clipboard pasted as grey. Each
// command is one History step; on failure the document is as before.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// Inside the open step: a targeted layer mask that does not cover the
// canvas grows to it (new area takes the mask's default value). False only
// when the capture or the growth fails; true without doing anything for
// every other target.
bool grow_target_to_canvas(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, EditTarget target);

// grow_target_to_canvas, then `plane` and `frame` follow the grown mask;
// other targets keep them. False when the growth fails.
bool grow_target_and_resolve(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, EditTarget target,
                             const Plane8*& plane, IRect& frame);

// (77·R + 151·G + 28·B + 128) >> 8 of a packed 0xRRGGBB colour.
std::uint8_t luma_u8(std::uint32_t rgb);

// Every byte v of the plane (inside the selection, blended by its
// coverage) becomes table[v]; `table` holds 256 bytes.
bool apply_to_active_plane(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                           const std::uint8_t* table, const std::string& label, bool grow, std::string* error);
// The plane blended toward `value` by `opacity` (0-255).
bool fill_active_plane_rgb(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                           std::uint8_t value, std::uint8_t opacity, const std::string& label, bool grow,
                           std::string* error);
// The clipboard as grey values, centred on the selection bounds, else on
// `anchor`, else on the canvas; one step "Paste".
bool paste_into_channel(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                        const Clipboard& clipboard, const IRect& anchor, std::string* error);

}  // namespace photodoc
