/*
 * Looks up the symbol name for a menu row by its id in a constant table of string pairs. The table
 * and the text it points to live in static storage, so a caller may keep a result without copying
 * it. The lookup needs no setup and changes nothing, and an unknown id gives an empty view rather
 * than an error.
 */
#include "Brenlow/models/menus/menu_row_icons.h"

#include <utility>

namespace brenlow {

namespace {

// Ids are matched byte for byte, so each is spelt as its row spells it: "copy-merged" with a
// hyphen, "gaussian_blur" with an underscore. Several ids may share a symbol, as "layer-delete"
// and "mask-delete" share "trash", but an id should stand here once, since a second entry for it
// would never be reached.
constexpr std::pair<std::string_view, std::string_view> kRowSymbols[] = {
    {"open-as", "folder.badge.gearshape"},
    {"quick-save", "bolt"},
    {"export-historical", "square.and.arrow.up"},
    {"copy-merged", "doc.on.doc"},
    {"paste-into", "doc.on.clipboard"},
    {"paste-behind", "doc.on.clipboard"},
    {"clear", "delete.left"},
    {"transform-rotate-90-cw", "rotate.right"},
    {"transform-rotate-90-ccw", "rotate.left"},
    {"transform-flip-horizontal", "flip.horizontal"},
    {"transform-flip-vertical", "flip.vertical"},
    {"rotate-90-cw", "rotate.right"},
    {"rotate-90-ccw", "rotate.left"},
    {"flip-horizontal", "flip.horizontal"},
    {"flip-vertical", "flip.vertical"},
    {"assign-profile", "eyedropper"},
    {"convert-profile", "eyedropper"},
    {"bitmap", "square.grid.2x2"},
    {"gray-scale", "circle.lefthalf.filled"},
    {"indexed-color", "paintpalette"},
    {"rgb-color", "circle.hexagongrid"},
    {"cmyk-color", "drop.fill"},
    {"lab-color", "l.circle"},
    {"depth-8", "8.circle"},
    {"depth-16", "16.circle"},
    {"new-channel", "plus.square"},
    {"delete-channel", "trash"},
    {"calculate", "function"},
    {"resample", "arrow.up.left.and.arrow.down.right"},
    {"layer-new", "plus.square"},
    {"layer-duplicate", "plus.square.on.square"},
    {"layer-delete", "trash"},
    {"mask-delete", "trash"},
    {"vmask-delete", "trash"},
    {"layer-properties", "info.circle"},
    {"layer-background-toggle", "square.3.layers.3d.bottom.filled"},
    {"smart-objects-menu", "shippingbox"},
    {"smart-object-replace", "arrow.triangle.2.circlepath"},
    {"smart-object-export", "square.and.arrow.up"},
    {"smart-object-reveal", "folder"},
    {"arrange-bring-to-front", "square.3.layers.3d.top.filled"},
    {"arrange-bring-forward", "arrow.up.square"},
    {"arrange-send-backward", "arrow.down.square"},
    {"arrange-send-to-back", "square.3.layers.3d.bottom.filled"},
    {"all", "checkmark.rectangle"},
    {"quick-mask", "theatermasks"},
    {"last-filter", "clock.arrow.circlepath"},
    {"blur", "aqi.low"},
    {"gaussian_blur", "aqi.medium"},
    {"blur_more", "aqi.high"},
    {"camera-raw-filter", "camera.aperture"},
    {"openfx-plugin", "puzzlepiece.extension"},
    {"filter-ai", "wand.and.stars"},
    {"ai_select_subject", "person.and.background.dotted"},
    {"ai_depth_map", "cube.transparent"},
    {"liquify", "hand.draw"},
    {"glass", "wineglass"},
    {"twirl", "tornado"},
    {"seamless-clone", "square.on.square.intersection.dashed"},
};

}  // namespace

std::string_view menu_row_symbol(std::string_view row_id) {
  // The scan stops at the first match, so the table needs no sorted order.
  for (const auto& [id, symbol] : kRowSymbols) {
    if (id == row_id) return symbol;
  }
  // Test this result with empty(): its data pointer is null.
  return {};
}

}  // namespace brenlow
