/*
 * Defines the File, Edit and Mode rows as constant data: what each row is called, which selector
 * it names and which gate decides whether it applies. Every list is a function-local static, built
 * on the first call and handed out by const reference afterwards, so callers share one copy.
 * Submenus come from helper functions that run while the parent list is being built. Gates are
 * composed from small conditions with all, any and not_, and are only stored here, not evaluated.
 */
#include "Brenlow/models/menus/raster_menu_rows.h"

namespace brenlow {

using namespace rows;

// Place has two ways to pass its gate: a vector document, or a K::divuzDocument whose mode is
// neither Bitmap nor Indexed. The mode test sits inside the inner all, so it does not restrict the
// vector case.
const std::vector<WexoMenuEntry>& raster_file_rows() {
  static const std::vector<WexoMenuEntry> list = {
      {.id = "open-as", .title = "Open As…", .key = "o", .modifiers = opt | cmd, .selector = "x_open_as",
       .gate = g(K::always), .dialog = "Open As / Raw options"},
      {.id = "revert", .title = "Revert", .selector = "x_revert", .gate = g(K::revertable), .tag = WexoMenuTag::stub},
      {.id = "place", .title = "Place…", .key = "k", .selector = "x_place",
       .gate = gate::any({g(K::vectorDocument),
                          gate::all({g(K::divuzDocument), gate::modeNotIn({M::Bitmap, M::Indexed})})}),
       .dialog = "NSOpenPanel"},
      {.id = "export-historical", .title = "Historical Format…", .selector = "x_export_historical",
       .gate = lg(L::single), .dialog = "Export ▸ Historical Format"},
      {.id = "quick-save", .title = "Quick Save", .key = "s", .modifiers = opt | shift | cmd,
       .selector = "x_quick_save", .gate = g(K::divuzDocument),
       .tip = "Writes the picture with the preset in Settings ▸ Quick Save — no dialog, never overwriting a file."},
  };
  return list;
}

namespace {

const std::vector<WexoMenuEntry>& transform_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    // One gate serves all the transforms. It wants a pixel layer with no channel targeted, and
    // then either a selection or a layer that is not the background. A background layer without a
    // selection therefore fails, while the same layer with a selection passes.
    const WexoMenuGate shared =
        gate::all({lg(L::pixel), gate::not_(g(K::channelTarget)), gate::any({g(K::selection), lg(L::notBackground)})});
    // The rows share a selector, so the id is what tells a rotation from a flip and must stay
    // distinct for each row.
    auto row = [&](const char* id, const char* title) {
      return WexoMenuEntry{.id = id, .title = title, .selector = "x_layer_transform:", .gate = shared};
    };
    return std::vector<WexoMenuEntry>{
        row("transform-rotate-180", "Rotate 180°"),
        row("transform-rotate-90-cw", "Rotate 90° Clockwise"),
        row("transform-rotate-90-ccw", "Rotate 90° Counter Clockwise"),
        WexoMenuEntry::divider("transform-after-rotate"),
        row("transform-flip-horizontal", "Flip Horizontal"),
        row("transform-flip-vertical", "Flip Vertical"),
    };
  }();
  return list;
}

}  // namespace

// Some rows share a key and differ only in modifiers: Paste Into and Paste Behind both use "v",
// the second adding Option, and Clear and Fill both use backspace, the second adding Shift. Clear
// sets its modifiers to 0 explicitly instead of leaving them at the default. Check these pairs
// before giving a row a new shortcut.
const std::vector<WexoMenuEntry>& raster_edit_rows() {
  static const std::vector<WexoMenuEntry> list = {
      {.id = "copy-merged", .title = "Copy Merged", .key = "c", .modifiers = shift | cmd, .selector = "x_copy_merged",
       .gate = gate::all({g(K::selection), lg(L::multiple)})},
      {.id = "paste-into", .title = "Paste Into", .key = "v", .modifiers = shift | cmd, .selector = "x_paste_into",
       .gate = gate::all({g(K::clipboard), g(K::selection)})},
      {.id = "paste-behind", .title = "Paste Behind", .key = "v", .modifiers = opt | shift | cmd,
       .selector = "x_paste_behind", .gate = gate::all({g(K::divuzDocument), g(K::clipboard)})},
      {.id = "paste-controls", .title = "Blending Options…", .selector = "x_paste_controls", .gate = lg(L::active),
       .dialog = "Blending Options",
       .tip = "Sets the active layer's blend mode, opacity and Blend If range. Formerly Paste Controls."},
      {.id = "clear", .title = "Clear", .key = "\b", .modifiers = 0, .selector = "x_clear", .gate = g(K::selection)},
      {.id = "fill", .title = "Fill…", .key = "\b", .modifiers = shift, .selector = "x_fill",
       .gate = gate::any({g(K::selection), lg(L::pixel)}), .dialog = "Fill"},
      {.id = "stroke", .title = "Stroke…", .selector = "x_stroke", .gate = g(K::selection), .dialog = "Stroke"},
      // Cropping to the whole image would change nothing.
      {.id = "crop", .title = "Crop", .selector = "x_divuz_crop",
       .gate = gate::all({g(K::rectSelection), g(K::selectionNotWhole)})},
      {.id = "free-transform", .title = "Free Transform", .key = "t", .selector = "x_free_transform",
       .gate = gate::all({g(K::adjustable), gate::not_(g(K::channelTarget)),
                          gate::any({g(K::selection), lg(L::notBackground)})})},
      {.id = "layer-transform", .title = "Transform", .gate = g(K::divuzDocument), .children = transform_rows()},
      WexoMenuEntry::divider("edit-after-crop"),
      {.id = "define-brush", .title = "Define Brush…", .selector = "x_define_brush_named",
       .gate = gate::all({g(K::rectSelection), gate::modeNotIn({M::Bitmap, M::Indexed})}), .dialog = "Brush Name"},
      {.id = "define-pattern", .title = "Define Pattern", .selector = "x_define_pattern", .gate = g(K::rectSelection)},
      {.id = "assign-profile", .title = "Assign Profile…", .selector = "x_assign_profile", .gate = gate::mode(M::RGB),
       .dialog = "Assign Profile"},
      {.id = "convert-profile", .title = "Convert to Profile…", .selector = "x_convert_to_profile",
       .gate = gate::mode(M::RGB), .dialog = "Convert to Profile"},
  };
  return list;
}

namespace {

// The Color Table dialog is not built yet: its row stays disabled; the
// built-in tables apply at once.
std::vector<WexoMenuEntry> color_table_rows() {
  // Presets are toggles under the selector that the edit row also names, so only the id separates
  // them.
  auto preset = [](const char* id, const char* title) {
    return WexoMenuEntry{.id = id, .title = title, .selector = "x_color_table:", .gate = gate::mode(M::Indexed),
                         .isToggle = true};
  };
  // The list is returned by value and built afresh on each call; raster_mode_rows calls it once,
  // inside its own one-time initialiser.
  return {
      {.id = "color-table-edit", .title = "Color Table…", .selector = "x_color_table:", .gate = gate::mode(M::Indexed),
       .tag = WexoMenuTag::stub, .dialog = "Color Table"},
      WexoMenuEntry::divider("color-table-after-edit"),
      preset("color-table-blackbody", "Black Body"),
      preset("color-table-gray-scale", "Gray Scale"),
      preset("color-table-spectrum", "Spectrum"),
  };
}

}  // namespace

const std::vector<WexoMenuEntry>& raster_mode_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    // Builds a row that converts to one mode. The target goes into the gate, not into the
    // selector, which is the same for every conversion. A nullopt number leaves the row without a
    // command number, as for Lab Color, and a nullopt dialog marks a conversion that asks nothing,
    // as for RGB Color.
    auto conversion = [](const char* id, const char* title, M target, std::optional<int> number,
                         std::optional<std::string> dialog) {
      // Designated initialisers must follow the order in which WexoMenuEntry declares its members,
      // so a new field goes in its declared place. The dialog text is a by-value parameter and can
      // be moved.
      return WexoMenuEntry{.id = id, .title = title, .commandNumber = number, .selector = "x_mode_set:",
                           .gate = gate::modeTarget(target), .dialog = std::move(dialog),
                           .isToggle = true};
    };
    // Depth rows are gated by K::adjustable rather than by a target mode, and have no command
    // number.
    auto depth = [](const char* id, const char* title) {
      return WexoMenuEntry{.id = id, .title = title, .selector = "x_mode_depth:", .gate = g(K::adjustable),
                           .isToggle = true};
    };
    // Color Table is gated by Indexed mode on the submenu as well as on its rows. Split Channels
    // needs a single layer and at least two channels, so a one-channel document leaves it
    // disabled.
    return std::vector<WexoMenuEntry>{
        conversion("bitmap", "Bitmap…", M::Bitmap, 1013, "Bitmap conversion"),
        conversion("gray-scale", "Grayscale", M::Grayscale, 1014, "Grayscale ratio / Discard colours prompt"),
        conversion("indexed-color", "Indexed Color…", M::Indexed, 1015, "Indexed Color"),
        conversion("rgb-color", "RGB Color", M::RGB, 1016, std::nullopt),
        conversion("cmyk-color", "CMYK Color", M::CMYK, 1017, std::nullopt),
        conversion("lab-color", "Lab Color", M::Lab, std::nullopt, std::nullopt),
        WexoMenuEntry::divider("mode-after-modes"),
        depth("depth-8", "8 Bits/Channel"),
        depth("depth-16", "16 Bits/Channel"),
        {.id = "color-table", .title = "Color Table", .gate = gate::mode(M::Indexed), .children = color_table_rows()},
        WexoMenuEntry::divider("mode-after-conversions"),
        {.id = "new-channel", .title = "New Channel", .commandNumber = 1038, .selector = "x_channel_new",
         .gate = g(K::channelsBelowLimit)},
        {.id = "delete-channel", .title = "Delete Channel", .commandNumber = 1021, .selector = "x_channel_delete",
         .gate = g(K::activeAlphaChannel)},
        WexoMenuEntry::divider("mode-after-edit-channel"),
        {.id = "split-channels", .title = "Split Channels", .commandNumber = 1022, .selector = "x_channel_split",
         .gate = gate::all({lg(L::single), gate::channelsMin(2)})},
        {.id = "merge-channels", .title = "Merge Channels…", .commandNumber = 1023, .selector = "x_channel_merge",
         .gate = g(K::mergeChannels), .dialog = "Merge Channels"},
    };
  }();
  return list;
}

}  // namespace brenlow
