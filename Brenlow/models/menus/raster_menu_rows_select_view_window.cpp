/*
 * Builds the Select, View and Window menus as three separate static lists, each filled on the
 * first call of its function and returned by const reference. Rows are made by row(), optionally
 * wrapped in toggle(), and the few that need a tag are built as local variables first and then
 * placed in the list. Nothing changes a list once it is built, so pointers to its entries stay
 * usable.
 */
#include "Brenlow/models/menus/raster_menu_rows.h"

namespace brenlow {

using namespace rows;

namespace {

// Unlike the Layer menu's helper of the same name, this one takes the command number fifth, before
// the key, and it has no default. A row without a number must pass std::nullopt there, as reselect
// does. The unnamed namespace lets both helpers exist side by side.
WexoMenuEntry row(const char* id, const char* title, const char* selector, WexoMenuGate gate,
                  std::optional<int> number, std::optional<std::string> key = std::nullopt,
                  unsigned modifiers = cmd, std::optional<std::string> dialog = std::nullopt) {
  return WexoMenuEntry{.id = id, .title = title, .commandNumber = number, .key = std::move(key),
                       .modifiers = modifiers, .selector = selector, .gate = std::move(gate),
                       .dialog = std::move(dialog)};
}

WexoMenuEntry toggle(WexoMenuEntry entry) {
  entry.isToggle = true;
  return entry;
}

}  // namespace

const std::vector<WexoMenuEntry>& raster_select_rows() {
  // Gates follow what a command needs: none and inverse need K::selection, reselect has its own
  // K::reselectable, and all-layers opens when either of its two conditions holds. Defringe is the
  // strictest, with four conditions that must hold together, including a mode of RGB, CMYK or Lab.
  static const std::vector<WexoMenuEntry> list = {
      row("all", "All", "x_select_all", g(K::document), 1001, "a"),
      row("none", "None", "x_select_none", g(K::selection), 1029, "d"),
      row("reselect", "Reselect", "x_select_reselect", g(K::reselectable), std::nullopt, "d", shift | cmd),
      row("inverse", "Inverse", "x_select_inverse", g(K::selection), 1008, "i", shift | cmd),
      WexoMenuEntry::divider("select-after-inverse"),
      row("all-layers", "All Layers", "x_select_all_layers", gate::any({lg(L::multiple), lg(L::notBackground)}),
          std::nullopt, "a", opt | cmd),
      WexoMenuEntry::divider("select-after-all-layers"),
      row("grow", "Grow", "x_select_grow", g(K::growable), 1027, "g"),
      row("similar", "Similar", "x_select_similar", g(K::growable), 1010),
      WexoMenuEntry::divider("select-after-similar"),
      row("fringe", "Fringe…", "x_select_fringe", g(K::selection), 1009, std::nullopt, cmd, "Fringe"),
      row("feather", "Feather…", "x_select_feather", g(K::growable), 1007, std::nullopt, cmd, "Feather"),
      WexoMenuEntry::divider("select-after-feather"),
      row("defringe", "Defringe…", "x_select_defringe",
          gate::all({lg(L::pixel), lg(L::notBackground), lg(L::transparent), gate::modeIn({M::RGB, M::CMYK, M::Lab})}),
          1041, std::nullopt, cmd, "Defringe"),
      WexoMenuEntry::divider("select-after-defringe"),
      toggle(row("hide-edges", "Hide Edges", "x_toggle_hide_edges", g(K::selection), 1034, "h")),
      WexoMenuEntry::divider("select-after-hide-edges"),
      toggle(row("quick-mask", "Edit in Quick Mask Mode", "x_select_quick_mask",
                 gate::modeNotIn({M::Bitmap, M::Indexed}), std::nullopt)),
  };
  return list;
}

const std::vector<WexoMenuEntry>& raster_view_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    WexoMenuEntry zoom = row("zoom-factor", "Zoom Factor…", "x_zoom_factor", g(K::divuzDocument), 1006,
                             std::nullopt, cmd, "Zoom Factor");
    // row() has no parameter for the tag, so it is set on the local before the list is made from
    // it.
    zoom.tag = WexoMenuTag::dialog;
    return std::vector<WexoMenuEntry>{zoom};
  }();
  return list;
}

const std::vector<WexoMenuEntry>& raster_window_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    WexoMenuEntry new_window = row("new-window", "New Window", "x_new_window", g(K::divuzDocument), 1003);
    new_window.tag = WexoMenuTag::stub;
    // Palette rows can be toggled under K::always, whatever the document state. The modifier
    // follows from the key: "4" gives opt+cmd+4, while nullopt leaves cmd, the same value row()
    // would use by default. Adding opt keeps opt+cmd+L for the Levels palette apart from cmd+L for
    // the Levels command.
    auto palette = [](const char* id, const char* title, const char* selector, std::optional<std::string> key) {
      return toggle(row(id, title, selector, g(K::always), std::nullopt, key, key ? opt | cmd : cmd));
    };
    return std::vector<WexoMenuEntry>{
        new_window,
        WexoMenuEntry::divider("window-after-new"),
        palette("palette-channels", "Channels", "x_toggle_channels_palette", "4"),
        palette("palette-paths", "Paths", "x_toggle_paths_palette", "7"),
        palette("palette-histogram", "Histogram", "x_toggle_histogram_palette", "8"),
        palette("palette-history", "History", "x_toggle_history_palette", "9"),
        palette("palette-levels", "Levels", "x_toggle_levels_palette", "l"),
        palette("palette-scopes", "Scopes", "x_toggle_scopes_palette", std::nullopt),
        palette("palette-hsl-curves", "HSL Curves", "x_toggle_hsl_curves_palette", std::nullopt),
        palette("palette-sample", "Sample", "x_toggle_sample_palette", std::nullopt),
        palette("palette-transform", "Transform", "x_toggle_transform_palette", std::nullopt),
    };
  }();
  return list;
}

}  // namespace brenlow
