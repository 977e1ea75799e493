/*
 * Builds the Image menu as static data: raster_image_rows() lists the top level and nests the
 * lists of adjust_rows(), calculate_rows(), flip_rows(), rotate_rows() and effects_rows() under
 * submenu rows. Each list is a function-local static, built on first call and returned by const
 * reference, so its address stays valid afterwards and callers may keep pointers to it. The first
 * call to raster_image_rows() therefore also builds the five nested lists. Rows only describe
 * commands through an id, a selector string and a gate; nothing here runs one. Where rows share a
 * selector, the id is what tells them apart.
 */
#include "Brenlow/models/menus/raster_menu_rows.h"

#include <tuple>

namespace brenlow {

using namespace rows;

namespace {

// Joins three conditions that must hold together: the mode is in the given list, lg(L::pixel)
// holds, and K::channelTarget does not. The caller chooses the modes, so the result is not limited
// to RGB: color-balance passes RGB and CMYK, color-wheels passes RGB, Grayscale and Multichannel.
WexoMenuGate rgb_pixel_gate(std::vector<M> modes) {
  return gate::all({gate::modeIn(std::move(modes)), lg(L::pixel), gate::not_(g(K::channelTarget))});
}

const std::vector<WexoMenuEntry>& adjust_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    // Fixes the selector shared by the whole list, so a row here differs by id, shortcut, gate and
    // dialog. The dialog is a plain pointer that ends up as text, so it must not be null;
    // map_row() takes an optional instead because some of its rows have no dialog. A nullopt
    // number leaves the row without a command number, as for curves.
    auto row = [](const char* id, const char* title, std::optional<std::string> key, unsigned modifiers,
                  WexoMenuGate gate, std::optional<int> number, const char* dialog) {
      return WexoMenuEntry{.id = id, .title = title, .commandNumber = number, .key = std::move(key),
                           .modifiers = modifiers, .selector = "x_image_adjust:", .gate = std::move(gate),
                           .dialog = dialog};
    };
    // Several letters serve two commands and are told apart by modifiers alone: cmd+M is Curves
    // and ctrl+cmd+M is HSL Curves, cmd+Y is Color Balance and ctrl+cmd+Y is Color Wheels. Check
    // both the letter and its modifiers before giving a new row a shortcut.
    std::vector<WexoMenuEntry> v = {
        row("levels", "Levels…", "l", cmd, g(K::adjustable), 1451, "Levels"),
        row("curves", "Curves…", "m", cmd, g(K::adjustable), std::nullopt, "Curves"),
        row("brightness-contrast", "Brightness/Contrast…", "b", cmd, g(K::adjustable), 1452,
            "Brightness/Contrast"),
        row("color-balance", "Color Balance…", "y", cmd, rgb_pixel_gate({M::RGB, M::CMYK}), 1453,
            "Color Balance"),
        row("white-balance", "White Balance…", "w", ctrl | cmd, rgb_pixel_gate({M::RGB}), std::nullopt,
            "White Balance"),
        row("hue-saturation", "Hue/Saturation…", "u", cmd, rgb_pixel_gate({M::RGB, M::Indexed}), 1454,
            "Hue/Saturation"),
        row("selective-color", "Selective Color…", "c", ctrl | cmd, rgb_pixel_gate({M::RGB}), std::nullopt,
            "Selective Color"),
        row("hsl-curves", "HSL Curves…", "m", ctrl | cmd, rgb_pixel_gate({M::RGB}), std::nullopt,
            "HSL Curves palette"),
        row("color-wheels", "Color Wheels…", "y", ctrl | cmd,
            rgb_pixel_gate({M::RGB, M::Grayscale, M::Multichannel}), std::nullopt, "Color Wheels palette"),
    };
    // Acts on whichever row is last, at present color-wheels, which stays in the list but is
    // marked as not in the menu. A row appended below it would take the mark instead, so add new
    // rows above it.
    v.back().inMenu = false;
    return v;
  }();
  return list;
}

const std::vector<WexoMenuEntry>& calculate_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    // One gate is copied into all the Calculate rows, so they are enabled and disabled together.
    const WexoMenuGate shared = gate::all({lg(L::single), gate::channelsMin(1)});
    struct Source {
      const char* id;
      const char* name;
      int number;
    };
    // These titles must contain three ASCII dots, because the loop below searches for them. They
    // carry command numbers; the blends table has none and already uses the single ellipsis
    // character.
    static constexpr Source numbered[] = {
        {"add", "Add...", 1501},           {"blend", "Blend...", 1502},       {"composite", "Composite...", 1503},
        {"constant", "Constant...", 1504}, {"darker", "Darker...", 1505},     {"difference", "Difference...", 1506},
        {"duplicate", "Duplicate...", 1507}, {"lighter", "Lighter...", 1508}, {"multiply", "Multiply...", 1509},
        {"screen", "Screen...", 1510},     {"subtract", "Subtract...", 1511},
    };
    static constexpr std::pair<const char*, const char*> blends[] = {
        {"color-burn", "Color Burn…"},     {"color-dodge", "Color Dodge…"}, {"divide", "Divide…"},
        {"exclusion", "Exclusion…"},       {"hard-light", "Hard Light…"},   {"hard-mix", "Hard Mix…"},
        {"linear-burn", "Linear Burn…"},   {"linear-light", "Linear Light…"}, {"overlay", "Overlay…"},
        {"pin-light", "Pin Light…"},       {"soft-light", "Soft Light…"},   {"vivid-light", "Vivid Light…"},
    };
    std::vector<WexoMenuEntry> v;
    // 11 numbered rows plus 12 blends make 23. The figure only avoids reallocation, so a different
    // row count would still work.
    v.reserve(23);
    for (const Source& source : numbered) {
      std::string title = source.name;
      // Swaps the three dots for one ellipsis character in the visible title: in "Add..." the dots
      // start at index 3, giving "Add…". If a name had no dots, find() would return npos and
      // replace() would throw std::out_of_range while the list is being built.
      title.replace(title.find("..."), 3, "…");
      // The dialog is built from source.name, not from the changed title, so it keeps the three
      // dots: "Calculate ▸ Add...". The blend rows below get the ellipsis character in both
      // places.
      v.push_back({.id = source.id, .title = title, .commandNumber = source.number, .selector = "x_image_calculate:",
                   .gate = shared, .dialog = std::string("Calculate ▸ ") + source.name});
    }
    for (const auto& [id, title] : blends) {
      v.push_back({.id = id, .title = title, .selector = "x_image_calculate:", .gate = shared,
                   .dialog = std::string("Calculate ▸ ") + title});
    }
    // Sorting merges the two tables into one sequence, so the order in which they are written
    // above does not decide the menu order.
    return sorted_by_title(std::move(v));
  }();
  return list;
}

const std::vector<WexoMenuEntry>& flip_rows() {
  static const std::vector<WexoMenuEntry> list = {
      {.id = "flip-horizontal", .title = "Horizontal", .selector = "x_image_flip:", .gate = g(K::divuzDocument)},
      {.id = "flip-vertical", .title = "Vertical", .selector = "x_image_flip:", .gate = g(K::divuzDocument)},
  };
  return list;
}

const std::vector<WexoMenuEntry>& rotate_rows() {
  // Both 90° rows use the letter r, and the counterclockwise one adds shift to keep the chords
  // apart. The fixed angles need only K::divuzDocument, while the arbitrary angle needs
  // lg(L::pixel) and opens a dialog.
  static const std::vector<WexoMenuEntry> list = {
      {.id = "rotate-180", .title = "180°", .selector = "x_image_rotate:", .gate = g(K::divuzDocument)},
      {.id = "rotate-90-cw", .title = "90° CW", .key = "r", .selector = "x_image_rotate:",
       .gate = g(K::divuzDocument)},
      {.id = "rotate-90-ccw", .title = "90° CCW", .key = "r", .modifiers = shift | cmd, .selector = "x_image_rotate:",
       .gate = g(K::divuzDocument)},
      {.id = "rotate-arbitrary", .title = "Arbitrary…", .selector = "x_image_rotate:", .gate = lg(L::pixel),
       .dialog = "Rotate Arbitrary"},
  };
  return list;
}

const std::vector<WexoMenuEntry>& effects_rows() {
  static const std::vector<WexoMenuEntry> list = [] {
    static constexpr std::tuple<const char*, const char*, int> effects[] = {
        {"stretch-shrink", "Stretch/Shrink", 1301}, {"skew", "Skew", 1303},
        {"perspective", "Perspective", 1304},       {"distort", "Distort", 1305}};
    std::vector<WexoMenuEntry> v;
    // All four effects share one dialog and one gate and are marked as toggles; only id, title and
    // number come from the table.
    for (const auto& [id, title, number] : effects) {
      v.push_back({.id = id, .title = title, .commandNumber = number, .selector = "x_image_effect:",
                   .gate = lg(L::pixel), .dialog = "Effects (numeric corners)", .isToggle = true});
    }
    return v;
  }();
  return list;
}

// Counterpart of the row lambda in adjust_rows() for the "x_image_map:" selector, with an optional
// dialog so that invert, which acts without one, can pass nullopt.
WexoMenuEntry map_row(const char* id, const char* title, std::optional<std::string> key, unsigned modifiers,
                      WexoMenuGate gate, std::optional<int> number,
                      std::optional<std::string> dialog) {
  return WexoMenuEntry{.id = id, .title = title, .commandNumber = number, .key = std::move(key),
                       .modifiers = modifiers, .selector = "x_image_map:", .gate = std::move(gate),
                       .dialog = std::move(dialog)};
}

// The parent row has no selector of its own and is gated on K::divuzDocument alone; the children
// keep their stricter gates. The list comes in by const reference, so the static it belongs to is
// left unchanged.
WexoMenuEntry submenu(const char* id, const char* title, const std::vector<WexoMenuEntry>& children) {
  return WexoMenuEntry{.id = id, .title = title, .gate = g(K::divuzDocument), .children = children};
}

}  // namespace

const std::vector<WexoMenuEntry>& raster_image_rows() {
  // Gates differ on purpose-built conditions: invert accepts lg(L::pixel) or K::channelTarget,
  // whereas auto-white-balance goes through rgb_pixel_gate() and is ruled out by K::channelTarget.
  // Divider ids need to be distinct as well, since they are rows like the others.
  static const std::vector<WexoMenuEntry> list = {
      map_row("invert", "Invert", "i", cmd, gate::any({lg(L::pixel), g(K::channelTarget)}), 1401,
              std::nullopt),
      map_row("auto-white-balance", "Auto White Balance", "b", ctrl | cmd, rgb_pixel_gate({M::RGB}), std::nullopt,
              std::nullopt),
      map_row("equalize", "Equalize", std::nullopt, cmd, g(K::adjustable), 1402,
              "Equalize (only with a selection)"),
      map_row("threshold", "Threshold…", std::nullopt, cmd, g(K::adjustable), 1403, "Threshold"),
      // Ctrl+J belongs to Layer ▸ New ▸ Layer Via Copy; one chord never
      // names two commands that can be enabled together.
      map_row("posterize", "Posterize…", std::nullopt, cmd, g(K::adjustable), 1404, "Posterize"),
      // Indexed documents map their colour table.
      map_row("arbitrary", "Arbitrary Map…", std::nullopt, cmd,
              gate::all({lg(L::pixel), gate::not_(gate::modeIn({M::Bitmap}))}), std::nullopt,
              "Arbitrary Map"),
      WexoMenuEntry::divider("image-after-map"),
      submenu("adjust", "Adjust", adjust_rows()),
      WexoMenuEntry::divider("image-after-adjust"),
      submenu("calculate", "Calculate", calculate_rows()),
      {.id = "apply-image", .title = "Apply Image…", .selector = "x_apply_image", .gate = WexoMenuGate::filter_gate(),
       .dialog = "Apply Image"},
      WexoMenuEntry::divider("image-after-calculate"),
      submenu("flip", "Flip", flip_rows()),
      submenu("rotate", "Rotate", rotate_rows()),
      submenu("effects", "Effects", effects_rows()),
      WexoMenuEntry::divider("image-after-effects"),
      {.id = "resample", .title = "Image Size…", .commandNumber = 1030, .key = "i", .modifiers = opt | cmd,
       .selector = "x_image_size", .gate = g(K::divuzDocument), .dialog = "Image Size"},
      {.id = "resize", .title = "Canvas Size…", .commandNumber = 1024, .key = "c", .modifiers = opt | cmd,
       .selector = "x_canvas_size", .gate = g(K::divuzDocument), .dialog = "Canvas Size"},
      {.id = "histogram", .title = "Histogram…", .selector = "x_histogram",
       .gate = gate::all({lg(L::pixel), gate::not_(gate::modeIn({M::Bitmap, M::Indexed}))}), .dialog = "Histogram"},
      {.id = "trap", .title = "Trap…", .selector = "x_trap", .gate = g(K::trap), .dialog = "Trap"},
  };
  return list;
}

}  // namespace brenlow
