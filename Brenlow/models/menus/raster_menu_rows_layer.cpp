/*
 * Builds the Layer menu as static data. Small functions return the submenu lists by value, and
 * raster_layer_rows() moves them into parent rows inside one function-local static, so they run
 * once, on its first call. The row(), toggle() and submenu() helpers shape the entries;
 * availability is expressed only through the gate stored in a row, not by leaving rows out. The
 * returned reference stays valid for later callers, who may keep pointers to the entries.
 */
#include "Brenlow/models/menus/raster_menu_rows.h"

#include <tuple>

namespace brenlow {

using namespace rows;

namespace {

// The defaults give a row with no key, cmd as modifier and no dialog. Arguments are positional, so
// a row with a dialog but no shortcut has to spell out std::nullopt and cmd first, as layer-style
// does. This helper takes no command number, so the key comes fifth here.
WexoMenuEntry row(const char* id, const char* title, const char* selector, WexoMenuGate gate,
                  std::optional<std::string> key = std::nullopt, unsigned modifiers = cmd,
                  std::optional<std::string> dialog = std::nullopt) {
  return WexoMenuEntry{.id = id, .title = title, .key = std::move(key), .modifiers = modifiers, .selector = selector,
                       .gate = std::move(gate), .dialog = std::move(dialog)};
}

// Takes the entry by value and returns the changed copy, so it can wrap a row() call inside an
// initializer list.
WexoMenuEntry toggle(WexoMenuEntry entry) {
  entry.isToggle = true;
  return entry;
}

// Takes the children by value because the callers pass freshly built lists, which are then moved
// into the parent. Opening the submenu needs only K::divuzDocument, so it can be available while
// all the rows in it are disabled.
WexoMenuEntry submenu(const char* id, const char* title, std::vector<WexoMenuEntry> children) {
  return WexoMenuEntry{.id = id, .title = title, .gate = g(K::divuzDocument), .children = std::move(children)};
}

std::vector<WexoMenuEntry> new_rows() {
  // Both Layer Via rows need a selection as well as lg(L::pixel). They share the letter j, with
  // shift turning the copy into the cut.
  const WexoMenuGate via = gate::all({g(K::selection), lg(L::pixel)});
  return {
      row("layer-new", "Layer…", "x_layer_new", lg(L::layeredMode), "n", shift | cmd, "New Layer"),
      row("layer-background-toggle", "Layer From Background…", "x_layer_background_toggle", lg(L::pixel)),
      row("layer-group-new", "Group…", "x_layer_group_new", lg(L::layeredMode)),
      row("layer-via-copy", "Layer Via Copy", "x_layer_via_copy", via, "j"),
      row("layer-via-cut", "Layer Via Cut", "x_layer_via_cut", via, "j", shift | cmd),
  };
}

std::vector<WexoMenuEntry> new_adjustment_rows() {
  // The third field is the dialog name, null where the command opens none, as for adj-invert. The
  // "adj-" prefix keeps these ids apart from those of the Image menu, where "levels" and "curves"
  // are already taken; an id lookup over all menus finds only one row per id.
  static constexpr std::tuple<const char*, const char*, const char*> adjustments[] = {
      {"adj-levels", "Levels…", "Levels"},
      {"adj-curves", "Curves…", "Curves"},
      {"adj-hue-saturation", "Hue/Saturation…", "Hue/Saturation"},
      {"adj-hsl-curves", "HSL Curves…", "HSL Curves"},
      {"adj-color-wheels", "Color Wheels…", "Color Wheels"},
      {"adj-invert", "Invert", nullptr},
      {"adj-brightness-contrast", "Brightness/Contrast…", "Brightness/Contrast"},
      {"adj-color-balance", "Color Balance…", "Color Balance"},
      {"adj-selective-color", "Selective Color…", "Selective Color"},
      {"adj-color-lookup", "Color Lookup…", "Color Lookup"},
  };
  std::vector<WexoMenuEntry> v;
  for (const auto& [id, title, dialog] : adjustments) {
    // The null test has to come before the string is made, because constructing std::string from a
    // null pointer is undefined. Thus adj-invert gets nullopt and adj-levels gets "Levels". The
    // explicit optional type gives both branches of the conditional a common type.
    v.push_back(row(id, title, "x_layer_new_adjustment:", lg(L::layeredMode), std::nullopt, cmd,
                    dialog ? std::optional<std::string>(dialog) : std::nullopt));
  }
  return v;
}

std::vector<WexoMenuEntry> mask_rows() {
  // All the mask rows send the same selector, so the id alone carries which action is meant.
  // Renaming an id therefore changes more than a label.
  const char* s = "x_layer_mask:";
  // Creating a mask is gated on L::maskable and acting on one on L::hasMask. The two selection
  // rows add K::selection, and mask-apply adds lg(L::pixel), so a mask can be deletable where it
  // cannot be applied.
  return {
      row("mask-reveal-all", "Reveal All", s, lg(L::maskable)),
      row("mask-hide-all", "Hide All", s, lg(L::maskable)),
      row("mask-reveal-selection", "Reveal Selection", s, gate::all({lg(L::maskable), g(K::selection)})),
      row("mask-hide-selection", "Hide Selection", s, gate::all({lg(L::maskable), g(K::selection)})),
      WexoMenuEntry::divider("mask-after-create"),
      row("mask-delete", "Delete", s, lg(L::hasMask)),
      row("mask-apply", "Apply", s, gate::all({lg(L::pixel), lg(L::hasMask)})),
      toggle(row("mask-toggle", "Disable", s, lg(L::hasMask))),
  };
}

std::vector<WexoMenuEntry> vector_mask_rows() {
  const char* s = "x_layer_vmask:";
  // Same layout as mask_rows() with its own selector and flags. The row that builds from a path
  // also needs K::workPath, and there is no apply row.
  return {
      row("vmask-reveal-all", "Reveal All", s, lg(L::vectorMaskable)),
      row("vmask-hide-all", "Hide All", s, lg(L::vectorMaskable)),
      row("vmask-current-path", "Current Path", s, gate::all({lg(L::vectorMaskable), g(K::workPath)})),
      WexoMenuEntry::divider("vmask-after-create"),
      row("vmask-delete", "Delete", s, lg(L::hasVectorMask)),
      toggle(row("vmask-toggle", "Disable", s, lg(L::hasVectorMask))),
  };
}

std::vector<WexoMenuEntry> smart_object_rows() {
  // The first three rows need L::smartObject, while reveal depends on the separate
  // L::smartObjectLinked. The panel names fill the same dialog field that holds dialog titles
  // elsewhere.
  return {
      row("smart-object-edit-contents", "Edit Contents", "x_smart_object_edit_contents", lg(L::smartObject)),
      row("smart-object-replace", "Replace Contents…", "x_smart_object_replace", lg(L::smartObject),
          std::nullopt, cmd, "NSOpenPanel"),
      row("smart-object-export", "Export Contents…", "x_smart_object_export", lg(L::smartObject),
          std::nullopt, cmd, "NSSavePanel"),
      row("smart-object-reveal", "Reveal in Finder", "x_smart_object_reveal", lg(L::smartObjectLinked)),
  };
}

std::vector<WexoMenuEntry> rasterize_rows() {
  // Both rows send the same selector and their gates overlap: with L::smartObject both are
  // enabled, with only K::vectorDocument just the second is.
  return {
      row("rasterize-smart-object", "Smart Object", "x_layer_rasterize", lg(L::smartObject)),
      row("rasterize-layer", "Layer", "x_layer_rasterize", gate::any({lg(L::smartObject), g(K::vectorDocument)})),
  };
}

std::vector<WexoMenuEntry> arrange_rows() {
  // One gate serves the four rows. The bracket gives the direction and shift goes all the way:
  // cmd+] moves forward one step, shift+cmd+] brings to front.
  const WexoMenuGate nb = lg(L::notBackground);
  return {
      row("arrange-bring-to-front", "Bring to Front", "x_bring_to_front", nb, "]", shift | cmd),
      row("arrange-bring-forward", "Bring Forward", "x_bring_forward", nb, "]"),
      row("arrange-send-backward", "Send Backward", "x_send_backward", nb, "["),
      row("arrange-send-to-back", "Send to Back", "x_send_to_back", nb, "[", shift | cmd),
  };
}

}  // namespace

const std::vector<WexoMenuEntry>& raster_layer_rows() {
  // Letters are reused across menus with different modifiers: shift+cmd+G ungroups and opt+cmd+G
  // makes a clipping mask, while plain cmd+G belongs to Grow in the Select menu. Likewise
  // opt+shift+cmd+D duplicates a layer, leaving cmd+D and shift+cmd+D to None and Reselect.
  static const std::vector<WexoMenuEntry> list = {
      submenu("layer-new-menu", "New", new_rows()),
      submenu("layer-new-fill-menu", "New Fill Layer",
              {row("fill-pattern", "Pattern…", "x_layer_new_fill:", lg(L::layeredMode), std::nullopt, cmd,
                   "New Fill Layer")}),
      submenu("layer-new-adjustment-menu", "New Adjustment Layer", new_adjustment_rows()),
      row("layer-content-options", "Layer Content Options…", "x_layer_content_options:", lg(L::adjustment)),
      WexoMenuEntry::divider("layer-after-new"),
      row("layer-duplicate", "Duplicate Layer", "x_layer_duplicate", lg(L::active), "d", opt | shift | cmd),
      row("layer-delete", "Delete Layer", "x_layer_delete", lg(L::deletable)),
      row("layer-delete-hidden", "Delete Hidden Layers", "x_layer_delete_hidden", lg(L::hiddenDeletable)),
      row("layer-properties", "Layer Properties…", "x_layer_properties", lg(L::active), std::nullopt, cmd,
          "Layer Properties"),
      row("layer-style", "Layer Style…", "x_layer_style", lg(L::active), std::nullopt, cmd, "Layer Style"),
      row("layer-style-copy", "Copy Layer Style", "x_layer_style_copy", lg(L::hasEffects)),
      row("layer-style-paste", "Paste Layer Style", "x_layer_style_paste",
          gate::all({lg(L::active), g(K::styleClipboard)})),
      row("layer-style-clear", "Clear Layer Style", "x_layer_style_clear", lg(L::hasEffects)),
      WexoMenuEntry::divider("layer-after-properties"),
      submenu("layer-mask-menu", "Layer Mask", mask_rows()),
      submenu("vector-mask-menu", "Vector Mask", vector_mask_rows()),
      WexoMenuEntry::divider("layer-after-masks"),
      submenu("smart-objects-menu", "Smart Objects", smart_object_rows()),
      submenu("rasterize-menu", "Rasterize", rasterize_rows()),
      WexoMenuEntry::divider("layer-after-smart-objects"),
      row("layer-group", "Group Layers", "x_layer_group", lg(L::groupable)),
      row("layer-ungroup", "Ungroup Layers", "x_layer_ungroup", lg(L::group), "g", shift | cmd),
      WexoMenuEntry::divider("layer-after-ungroup"),
      row("layer-clipping-mask", "Create Clipping Mask", "x_layer_clipping_mask", lg(L::clippable), "g",
          opt | cmd),
      WexoMenuEntry::divider("layer-after-group"),
      submenu("layer-arrange-menu", "Arrange", arrange_rows()),
      WexoMenuEntry::divider("layer-after-arrange"),
      row("layer-merge-down", "Merge Down", "x_layer_merge_down", lg(L::mergeDown), "e"),
      row("layer-merge-visible", "Merge Visible", "x_layer_merge_visible", lg(L::mergeVisible), "e",
          shift | cmd),
      row("layer-flatten", "Flatten Image", "x_layer_flatten", lg(L::flatten)),
  };
  return list;
}

}  // namespace brenlow
