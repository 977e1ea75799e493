/*
 * Builds the menu bar as plain data and settles which items keep their shortcuts. Hand-written
 * items, raster table rows, vector rows and palette specs all become trees of WexoMenuBarItem.
 * main_menu_model assembles the trees once into a static list and runs apply_shortcut_policy over
 * it before returning it, so items that clash with a protected raster chord have given up their
 * key by then. Items made from table rows keep pointers into those tables, and menu_bar_entries
 * returns pointers into the menus it is given, so both sources must outlive their users.
 */
#include "Brenlow/models/menus/WexoMainMenuModel.h"

#include "Brenlow/models/settings/quick_save_settings.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <unordered_map>

#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/raster_menu_rows.h"
#include "Brenlow/models/menus/menu_localisation.h"
#include "Brenlow/models/menus/vector_menus.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "platform/log.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr unsigned cmd = kModifierCommand;
constexpr unsigned shift = kModifierShift;
constexpr unsigned opt = kModifierOption;
constexpr unsigned ctrl = kModifierControl;

// The modifiers default to Command, and WexoMenuBarItem::command clears them when the key is
// empty. An item given only a title and an action therefore carries no modifiers.
WexoMenuBarItem item(std::string title, std::string action, std::string key = {}, unsigned modifiers = cmd) {
  return WexoMenuBarItem::command(std::move(title), std::move(action), std::move(key), modifiers);
}

WexoMenuBarItem separator() { return WexoMenuBarItem::divider(); }

WexoMenuBarItem submenu(std::string title, std::vector<WexoMenuBarItem> children) {
  return WexoMenuBarItem::menu(std::move(title), std::move(children));
}

// The menu item a raster table row makes: rows kept out of menus make none,
// a divider a separator, a row with children a submenu.
void add_row_item(std::vector<WexoMenuBarItem>& out, const WexoMenuEntry& row) {
  // Returning here drops the row's children as well, because the recursion further down is not
  // reached.
  if (!row.inMenu) return;
  if (row.isDivider) {
    out.push_back(separator());
    return;
  }
  WexoMenuBarItem i;
  i.title = row.title;
  i.action = row.selector.value_or("");
  i.row_id = row.id;
  // The item points at the table row itself, so the row must stay at its address for as long as
  // the item is used.
  i.row = &row;
  i.tip = row.tip.value_or("");
  // Being a toggle is not enough: only the mode rows and the color table row become checkable
  // here. A row without a selector fails the test before the selector is read.
  i.checkable = row.isToggle && row.selector &&
                (row.selector->starts_with("x_mode_") || *row.selector == "x_color_table:");
  if (row.key && !row.key->empty()) {
    i.key = *row.key;
    i.modifiers = row.effective_modifiers();
  }
  // A row with children keeps its own action and key as well. It becomes a submenu even when each
  // of its children is kept out of menus, and then it has no items.
  if (!row.children.empty()) {
    i.submenu = true;
    for (const WexoMenuEntry& child : row.children) add_row_item(i.children, child);
  }
  out.push_back(std::move(i));
}

void add_rows(std::vector<WexoMenuBarItem>& out, const std::vector<WexoMenuEntry>& rows) {
  for (const WexoMenuEntry& row : rows) add_row_item(out, row);
}

void add_row(std::vector<WexoMenuBarItem>& out, std::string_view id) {
  // An id the gate does not know adds nothing, so callers may list ids without checking them
  // first.
  if (const WexoMenuEntry* row = WexoMenuGate::entry_with_id(id)) add_row_item(out, *row);
}

std::vector<WexoMenuBarItem> file_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(item("New…", "newDocument:", "n"));
  v.push_back(item("Open…", "openDocument:", "o"));
  add_row(v, "open-as");
  v.push_back(submenu("Open Recent", {}));
  // submenu() takes no action, so it is set afterwards. back() must still be the submenu just
  // pushed, so no other item may go in between these two lines.
  v.back().action = "x_open_recent";
  v.push_back(separator());
  v.push_back(item("Close", "performClose:", "w"));
  v.push_back(item("Close All", "x_close_all_documents_menu:", "w", opt | cmd));
  v.push_back(item("Save", "saveDocument:", "s"));
  v.push_back(item("Save As…", "saveDocumentAs:", "s", shift | cmd));
  v.push_back(item("Save To…", "saveDocumentTo:", "s", opt | cmd));
  add_row(v, "quick-save");
  v.push_back(item("Revert", "revertDocumentToSaved:"));
  v.push_back(separator());
  v.push_back(item("Import PDF…", "x_import_pdf"));
  v.push_back(item("Import Camera Raw…", "x_import_camera_raw:"));
  WexoMenuBarItem place_image = item("Place Image…", "x_place_linked_image", "k");
  place_image.tip = "Places a picture as a linked image.";
  v.push_back(place_image);
  add_row(v, "place");
  v.push_back(item("Trace Image…", "x_trace_image"));
  v.push_back(separator());
  // Kept as a separate list so that a raster table row can be appended before the whole becomes a
  // submenu.
  std::vector<WexoMenuBarItem> exports = {item("Export As…", "x_export_as", "w", opt | shift | cmd), separator(),
                                          item("Export PNG…", "x_export_png"), item("Export TIFF…", "x_export_tiff"),
                                          item("Export PSD…", "x_export_psd"), item("Export PDF…", "x_export_pdf"),
                                          item("Export Icon…", "x_export_icon"),
                                          item("Export HEIF Sequence…", "x_export_heics"),
                                          item("Export Animation…", "x_export_animation")};
  add_row(exports, "export-historical");
  v.push_back(submenu("Export", std::move(exports)));
  v.push_back(separator());
  for (WexoMenuBarItem& setup : vector_file_setup_rows()) v.push_back(std::move(setup));
  v.push_back(item("Page Setup…", "runPageLayout:", "p", shift | cmd));
  v.push_back(item("Print…", "printDocument:", "p"));
  v.push_back(submenu("Separation", {item("Separation Setup…", "x_separation_setup"),
                                     item("Halftone Screen…", "x_halftone_screen"),
                                     item("Transfer…", "x_transfer_functions")}));
  v.push_back(separator());
  // Filled from the script library each time it opens.
  v.push_back(submenu("Scripts", {}));
  v.back().action = "x_scripts_menu";
  v.push_back(separator());
  v.push_back(item("Quit Korvi", "terminate:", "q"));
  return v;
}

std::vector<WexoMenuBarItem> select_submenu() {
  std::vector<WexoMenuBarItem> v;
  // Each row made here has the same action, x_select_advanced:, so row_id is the only field that
  // says which selection is meant. Two rows with one id could not be told apart.
  auto row = [](const char* title, const char* key, unsigned modifiers, const char* id) {
    WexoMenuBarItem i = item(title, "x_select_advanced:", key, modifiers);
    i.row_id = id;
    return i;
  };
  v.push_back(row("Select Again", "6", cmd, "again"));
  v.push_back(separator());
  static constexpr std::tuple<const char*, const char*, const char*> same[] = {
      {"Same Style", "style", "s"},         {"Same Fill & Stroke", "fillstroke", "a"},
      {"Same Fill Color", "fill", "l"},     {"Same Stroke Color", "stroke", "k"},
      {"Same Stroke Weight", "weight", "w"}, {"Same Blending Mode", "blend", "n"},
      {"Same Opacity", "opacity", "o"},
  };
  // The table holds title, id and key, while the lambda takes title, key, modifiers and id, hence
  // the changed order. These rows share Control-Shift-Command, so their letters must differ from
  // one another and from those of the rows below.
  for (const auto& [title, id, key] : same) v.push_back(row(title, key, ctrl | shift | cmd, id));
  v.push_back(separator());
  v.push_back(row("Masks", "h", ctrl | shift | cmd, "masks"));
  v.push_back(row("Stray Points", "y", ctrl | shift | cmd, "stray"));
  v.push_back(separator());
  v.push_back(row("Inverse", "r", ctrl | shift | cmd, "inverse"));
  // Tips are set in a second pass, by row_id. A row without a branch of its own gets the "matches
  // the one selected" tip, so a new row of another kind needs its own branch.
  for (WexoMenuBarItem& i : v) {
    // A separator has no row_id and would otherwise fall into the last branch and be given a tip.
    if (i.separator) continue;
    if (i.row_id == "again") {
      i.tip = "Repeats the last Select ▸ command. Available once one of the rows below has run.";
    } else if (i.row_id == "masks") {
      i.tip = "Selects the objects that are a mask: a clip-path or mask on a vector document, a layer's vector "
              "mask or the clipping path on a pixel document. Available when the document holds vector objects.";
    } else if (i.row_id == "stray") {
      i.tip = "Selects the isolated anchor points the pen leaves behind. Available when the document holds vector "
              "objects.";
    } else if (i.row_id == "inverse") {
      i.tip = "On a vector document: selects every object that is not selected. On a pixel document it is Select ▸ "
              "Inverse — available when there is a pixel selection to invert.";
    } else {
      i.tip = "Selects every object that matches the one selected. Available when a vector object is selected — "
              "draw or place one (the pen and shape tools make paths on a pixel document too), then select it with "
              "the arrow.";
    }
  }
  return v;
}

std::vector<WexoMenuBarItem> edit_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(item("Undo", "undo:", "z"));
  v.push_back(item("Redo", "redo:", "z", shift | cmd));
  v.push_back(separator());
  v.push_back(item("Cut", "cut:", "x"));
  v.push_back(item("Copy", "copy:", "c"));
  v.push_back(item("Paste", "paste:", "v"));
  v.push_back(item("Paste In Front", "x_paste_in_front", "f"));
  v.push_back(item("Paste In Back", "x_paste_in_back", "b"));
  v.push_back(item("Paste Artwork", "x_paste_illustrator"));
  add_row(v, "clear");
  v.push_back(separator());
  v.push_back(item("Select All", "x_select_all", "a"));
  v.push_back(item("Deselect All", "x_deselect_all", "a", shift | cmd));
  v.push_back(submenu("Select", select_submenu()));
  v.push_back(separator());
  for (WexoMenuBarItem& brush : vector_edit_brush_rows()) v.push_back(std::move(brush));
  v.push_back(separator());
  v.push_back(item("Edit Original", "x_edit_original"));
  v.push_back(separator());
  // Define Brush and Define Pattern are the rows' items alone: a second item
  // of the same command beside them would read as another command.
  for (const char* id : {"copy-merged", "paste-into", "paste-behind", "paste-controls", "fill", "stroke", "crop",
                         "free-transform", "layer-transform", "edit-after-crop", "define-brush", "define-pattern",
                         "assign-profile", "convert-profile"}) {
    // add_row may add nothing, for an unknown id or a row kept out of menus. Marking from the old
    // size onward touches only what this id added, not the item before it. The flag goes on the
    // top item alone, not on its children.
    const std::size_t before = v.size();
    add_row(v, id);
    for (std::size_t k = before; k < v.size(); ++k) v[k].raster_only = true;
  }
  v.push_back(separator());
  v.push_back(item("Settings…", "showAppSettings:", ",", cmd));
  return v;
}

std::vector<WexoMenuBarItem> filter_menu() {
  std::vector<WexoMenuBarItem> v;
  // Built by hand so that its title and key are fixed here, then tied to the table row through
  // row_id and row, as add_row_item would do.
  WexoMenuBarItem last = item("Last Filter", "x_last_filter", "f");
  last.row_id = "last-filter";
  last.row = WexoMenuGate::entry_with_id("last-filter");
  v.push_back(last);
  WexoMenuBarItem browser = item("Filter Browser…", "x_show_filters_palette:", "f", shift | cmd);
  browser.palette = "Filters";
  v.push_back(browser);
  v.push_back(separator());
  const std::vector<WexoMenuEntry>& rows = raster_filter_rows();
  for (const WexoMenuEntry& row : rows) {
    // Last Filter already stands at the top of the menu and would appear twice if its table row
    // were added too. The two filter-after rows are left out because this function places its own
    // separators.
    if (row.id == "last-filter" || row.id == "filter-after-last" || row.id == "filter-after-raster") continue;
    add_row_item(v, row);
  }
  v.push_back(separator());
  // One row per scanned OpenFX plug-in, filled when the menu opens.
  v.push_back(submenu("Plug-ins", {}));
  v.back().action = "x_ofx_plugins_menu";
  v.push_back(item("OpenFX Plug-in\u2026", "x_ofx_plugins"));
  v.back().tip = "Choose an installed OpenFX plug-in, set its parameters and apply it";
  v.push_back(item("Get Plug-ins…", "x_ofx_store"));
  v.back().tip = "Download and install open-source OpenFX plug-ins";
  return v;
}

std::vector<WexoMenuBarItem> view_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(item("Zoom In", "x_zoom_in_menu", "+"));
  // On many keyboards "+" is Shift with "=", so the second key stands for the same press without
  // Shift.
  v.back().alternate_key = "=";
  v.push_back(item("Zoom Out", "x_zoom_out_menu", "-"));
  v.push_back(item("Actual Size", "x_actual_size_menu", "1"));
  v.push_back(item("Fit In Window", "x_zoom_fit_menu", "0"));
  v.push_back(item("Fit Layer(s) In Window", "x_zoom_fit_layers_menu"));
  v.push_back(item("200%", "x_zoom_200_menu"));
  v.push_back(item("Print Size", "x_zoom_print_size_menu"));
  v.push_back(separator());
  for (WexoMenuBarItem& row : vector_view_rows()) v.push_back(std::move(row));
  v.push_back(separator());
  // Its rows are the looks and colour spaces that ship, made as it opens.
  WexoMenuBarItem proof = submenu("Color Proof", {});
  proof.action = "x_color_proof_menu";
  v.push_back(proof);
  v.push_back(item("Toggle Color Proof", "x_toggle_lut_preview:", "y", opt | cmd));
  v.push_back(separator());
  v.push_back(item("Hide Template", "", "w", shift | cmd));
  v.push_back(item("Show Rulers", "x_view_rulers", "r"));
  v.push_back(item("Hide Bounding Box", "x_toggle_bounding_box", "b", shift | cmd));
  v.push_back(separator());
  WexoMenuBarItem lock_guides = item("Lock Guides", "x_toggle_lock_guides:", ";", opt | cmd);
  lock_guides.row_id = "lock-guides";
  v.push_back(submenu("Guides", {item("Hide Guides", "x_toggle_hide_guides", ";"), lock_guides,
                                 item("Make Guides", "x_make_guides"), item("Release Guides", "", "5", opt | cmd),
                                 item("Clear Guides", "x_clear_guides")}));
  v.push_back(item("Smart Guides", "x_toggle_smart_guides", "u", ctrl | cmd));
  v.push_back(separator());
  v.push_back(item("Show Grid", "x_toggle_show_grid", "\""));
  v.push_back(item("Snap To Grid", "x_toggle_snap_grid", "\"", shift | cmd));
  v.push_back(item("Snap To Point", "x_toggle_snap_point", "\"", opt | cmd));
  v.push_back(separator());
  v.push_back(item("New View…", ""));
  v.push_back(item("Edit Views…", ""));
  return v;
}

unsigned chord_modifiers(WexoPaletteChord chord) {
  // There is no default label, so a compiler can warn when a new chord is added without a case.
  // The return after the switch covers values outside the enumeration.
  switch (chord) {
    case WexoPaletteChord::plain:
      return 0;
    case WexoPaletteChord::command:
      return cmd;
    case WexoPaletteChord::optionCommand:
      return opt | cmd;
    case WexoPaletteChord::shift:
      return shift;
  }
  return 0;
}

// The toggle rows of one section of the palette catalogue, in their order.
std::vector<WexoMenuBarItem> palette_section_items(WexoPaletteMenuSection section) {
  // Only pointers to the specs are collected and sorted, so the catalogue's list has to live on
  // after the first loop; a list returned by value would leave them dangling.
  std::vector<const WexoPaletteSpec*> rows;
  for (const WexoPaletteSpec& spec : wexo_palette_specs_with_self_managed()) {
    if (spec.menu.section == section) rows.push_back(&spec);
  }
  // The sort is stable, so specs with equal order keep their catalogue order: orders 2, 1, 1 come
  // out as the first 1, the second 1, then the 2.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const WexoPaletteSpec* a, const WexoPaletteSpec* b) { return a->menu.order < b->menu.order; });
  std::vector<WexoMenuBarItem> v;
  for (const WexoPaletteSpec* spec : rows) {
    const WexoPaletteMenuRow& row = spec->menu;
    // A row without a title of its own shows the palette's name. The palette field below takes the
    // name either way, so a row with a different title still leads to its palette.
    WexoMenuBarItem i = item(std::string(row.title.empty() ? spec->name : row.title), std::string(row.action),
                             std::string(row.key), chord_modifiers(row.chord));
    i.palette = spec->name;
    i.checkable = true;
    v.push_back(std::move(i));
  }
  return v;
}

std::vector<WexoMenuBarItem> window_menu() {
  std::vector<WexoMenuBarItem> v;
  // Filled from the stored workspaces when it opens.
  WexoMenuBarItem workspace = submenu("Workspace", {});
  workspace.action = "x_workspace_menu";
  v.push_back(std::move(workspace));
  v.push_back(item("Minimize All", "x_minimize_all_windows_menu:"));
  v.push_back(item("Full View", "x_window_full_view_menu:"));
  v.push_back(item("Centered View", "x_window_centered_view_menu:"));
  v.push_back(separator());
  // Copied, not moved: palette_menu_items returns a shared static list, and moving from it would
  // leave empty items for the next caller. The developer rows below come from a fresh list and can
  // be moved.
  for (const WexoMenuBarItem& toggle : palette_menu_items()) v.push_back(toggle);
  v.push_back(separator());
  // The palette look's specimen sheet and the developers' palette.
  for (WexoMenuBarItem& i : palette_section_items(WexoPaletteMenuSection::developer)) v.push_back(std::move(i));
  v.push_back(item("Errors", "x_show_errors"));
  v.push_back(item("Reset All Palettes…", "x_reset_palettes_menu"));
  return v;
}

// Help ▸ Tools: each tool by its palette title and id, chosen from the menu;
// the vector toolbox in its order, then the raster tools. A tool both kinds
// of window use stands once, for both.
WexoMenuBarItem help_tools_submenu() {
  // Becomes the vector_only and raster_only flags below; a tool of kind both sets neither of them.
  enum class Kind { both, vector, raster };
  struct ToolRow {
    const char* title;
    const char* id;
    Kind kind;
  };
  // Some titles stand twice, such as Eraser, Line, Polygon and Gradient, once for each kind of
  // window. The ids differ ("eraser" and "bqeraser"), so a tool has to be looked up by id and not
  // by title.
  static constexpr ToolRow kRows[] = {
      {"Selection", "select", Kind::vector},           {"Direct Selection", "directselect", Kind::both},
      {"Path", "path", Kind::both},                    {"Free Hand", "fhpath", Kind::vector},
      {"Spray", "spray", Kind::vector},                {"Eraser", "eraser", Kind::vector},
      {"Line", "line", Kind::vector},                  {"Rect", "rect", Kind::vector},
      {"Ellipse", "ellipse", Kind::vector},            {"Rounded Rect", "roundedrect", Kind::vector},
      {"Polygon", "polygon", Kind::vector},            {"Star", "star", Kind::vector},
      {"Text", "text", Kind::vector},                  {"Text Pencil", "textpencil", Kind::vector},
      {"Eyedropper", "eyedropper", Kind::both},        {"Scissors", "scissor", Kind::vector},
      {"Measure", "measure", Kind::vector},            {"Gradient", "gradienttool", Kind::vector},
      {"Rotate", "xrotate", Kind::vector},             {"Scale", "xscale", Kind::vector},
      {"Reflect", "xreflect", Kind::vector},           {"Shear", "xshear", Kind::vector},
      {"Hand", "xhand", Kind::both},                   {"Zoom", "zoom", Kind::both},
      {"Rectangular Marquee", "marqueerect", Kind::raster}, {"Elliptical Marquee", "marqueeellipse", Kind::raster},
      {"Lasso", "lasso", Kind::raster},                {"Polygonal Lasso", "lassopoly", Kind::raster},
      {"Magic Wand", "wand", Kind::raster},            {"Move", "movelayer", Kind::raster},
      {"Pencil", "bqpencil", Kind::raster},            {"Paintbrush", "bqbrush", Kind::raster},
      {"Airbrush", "bqairbrush", Kind::raster},        {"Eraser", "bqeraser", Kind::raster},
      {"Rubber Stamp", "bqstamp", Kind::raster},       {"Smudge", "bqsmudge", Kind::raster},
      {"Blur", "bqblur", Kind::raster},                {"Sharpen", "bqsharpen", Kind::raster},
      {"Dodge", "bqdodge", Kind::raster},              {"Burn", "bqburn", Kind::raster},
      {"Sponge", "bqsponge", Kind::raster},            {"Spot Healing Brush", "bqspotheal", Kind::raster},
      {"Healing Brush", "bqheal", Kind::raster},       {"Paint Bucket", "bqbucket", Kind::raster},
      {"Gradient", "bqgradient", Kind::raster},        {"Line", "bqline", Kind::raster},
      {"Rectangle", "bqrect", Kind::raster},           {"Rounded Rectangle", "bqroundrect", Kind::raster},
      {"Ellipse", "bqellipse", Kind::raster},          {"Polygon", "bqpolygon", Kind::raster},
      {"Crop", "bqcrop", Kind::raster},                {"Straighten", "straighten", Kind::raster},
  };
  WexoMenuBarItem tools = submenu("Tools", {});
  for (const ToolRow& row : kRows) {
    // All tools share one action; row_id carries the tool's id and tells the items apart.
    WexoMenuBarItem i = item(row.title, "x_select_tool_menu:");
    i.row_id = row.id;
    i.checkable = true;
    i.vector_only = row.kind == Kind::vector;
    i.raster_only = row.kind == Kind::raster;
    tools.children.push_back(std::move(i));
  }
  return tools;
}

std::vector<WexoMenuBarItem> help_menu() {
  return {item("About Korvi", "showFromMenu:"), separator(), item("Korvi Help", "x_show_help:", "?"),
          item("Keyboard Shortcuts…", "x_keyboard_shortcuts", "k", opt | shift | cmd), help_tools_submenu(),
          separator(), item("Send Feedback…", "x_show_feedback_palette:"), item("Credits", "x_open_credits:")};
}

std::vector<WexoMenuBarItem> rows_menu(const std::vector<WexoMenuEntry>& rows) {
  std::vector<WexoMenuBarItem> v;
  add_rows(v, rows);
  return v;
}

// The Mode rows with the document's channels after Color Table, filled
// when the submenu opens.
std::vector<WexoMenuBarItem> mode_menu() {
  std::vector<WexoMenuBarItem> v = rows_menu(raster_mode_rows());
  auto table = std::find_if(v.begin(), v.end(), [](const WexoMenuBarItem& i) { return i.row_id == "color-table"; });
  WexoMenuBarItem channels = submenu("Channel", {});
  channels.action = "x_channel_menu";
  // Without a color-table row the submenu goes to the end. The test is needed because stepping one
  // past end() is undefined.
  v.insert(table == v.end() ? v.end() : table + 1, std::move(channels));
  return v;
}

// Walks depth first and lists a submenu before its children, so the paths read "File ▸ Export" and
// then "File ▸ Export ▸ Export PNG…". Each entry holds a pointer to its item, so the lists must
// not be changed or destroyed while the entries are in use.
void collect_entries(const std::vector<WexoMenuBarItem>& items, const std::string& path,
                     std::vector<WexoMenuBarEntry>& out) {
  for (const WexoMenuBarItem& i : items) {
    if (i.separator) continue;
    std::string here = path + " ▸ " + i.title;
    out.push_back({here, &i});
    collect_entries(i.children, here, out);
  }
}

}  // namespace

namespace {

// A shortcut held by a raster row or by Quick Save, against which release_chords tests the items
// of the other menus.
struct Chord {
  std::string key;  // lower-cased
  unsigned modifiers = 0;
  std::string action;  // empty: none
};

std::string lowered(std::string text) {
  // The cast to unsigned char matters for keys outside ASCII: passing a negative char to tolower
  // is undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Walks one non-raster menu: an item whose chord a raster row holds for
// another action gives up its key.
void release_chords(std::vector<WexoMenuBarItem>& items, const std::vector<Chord>& protected_chords,
                    const std::string& path, std::vector<std::string>& released) {
  for (WexoMenuBarItem& item : items) {
    if (item.separator) continue;
    if (item.has_key()) {
      unsigned modifiers = item.modifiers & kDeviceIndependentModifiers;
      const unsigned char first = static_cast<unsigned char>(item.key[0]);
      // A single capital letter implies Shift, so an item with key "S" and Command is compared as
      // "s" with Shift and Command, and meets a raster chord written that way.
      if (item.key.size() == 1 && std::isupper(first)) modifiers |= kModifierShift;
      const std::string key = lowered(item.key);
      for (const Chord& chord : protected_chords) {
        if (chord.key != key || chord.modifiers != modifiers) continue;
        // The same action on both sides is one command shown in two places, and the item keeps its
        // key. An empty action on either side cannot prove that, so it counts as a clash.
        if (chord.action.empty() || item.action.empty() || chord.action != item.action) {
          // The key moves to yielded_key instead of being lost, and the item's modifiers stay as
          // they were.
          item.yielded_key = std::exchange(item.key, std::string());
          released.push_back(path + " \u25B8 " + item.title);
          // The local key would still match another chord with the same keys. Going on could list
          // the item twice and overwrite yielded_key with the key that is now empty.
          break;
        }
      }
    }
    // Children are visited whether or not their parent kept its key.
    release_chords(item.children, protected_chords, path + " \u25B8 " + item.title, released);
  }
}

}  // namespace

// Edits the menus in place. It first gathers the chords to protect from the raster tables and
// Quick Save, then walks the menus outside the raster sections and takes the key from each item
// that clashes. The result lists the paths of those items, in menu order.
std::vector<std::string> apply_shortcut_policy(std::vector<WexoMenuBarMenu>& menus) {
  std::vector<Chord> chords;
  auto gather = [&chords](const WexoMenuEntry& top, std::string_view skip) {
    // Skipping a top row leaves out its whole subtree, so none of the chords below it are
    // protected.
    if (top.id == skip) return;
    for (const WexoMenuEntry* row : top.flattened()) {
      if (row->isDivider || !row->key || row->key->empty()) continue;
      chords.push_back({lowered(*row->key), row->modifiers & kDeviceIndependentModifiers, row->selector.value_or("")});
    }
  };
  for (const auto& [section, rows] : WexoMenuGate::menus()) {
    // Stays empty for Image, Layer, Select and Filter, where no named row is left out. File and
    // Edit each exempt one row, and sections not named here protect nothing.
    std::string_view skip;
    if (section == "Edit") {
      skip = "clear";
    } else if (section == "File") {
      skip = "open-as";
    } else if (section != "Image" && section != "Layer" && section != "Select" && section != "Filter") {
      continue;
    }
    for (const WexoMenuEntry& row : *rows) gather(row, skip);
  }
  const WexoMenuEntry* quick_save = WexoMenuGate::entry_with_id("quick-save");
  if (quick_save && quick_save->selector) {
    // The Quick Save chord comes from the user's settings, so it is added apart from the keys in
    // the table. With no key set there is nothing to protect.
    const auto [key, modifiers] = quick_save_shortcut();
    if (!key.empty()) chords.push_back({lowered(key), modifiers, *quick_save->selector});
  }
  std::vector<std::string> released;
  if (chords.empty()) return released;
  std::set<std::string> raster_sections;
  for (const char* name : {"Image", "Layer", "Select", "Filter"}) {
    raster_sections.insert(name);
    // A menu's title may be the English name or the localized one, so both are stored and either
    // is recognised below.
    raster_sections.insert(localized_menu_title(name));
  }
  for (WexoMenuBarMenu& menu : menus) {
    // The raster menus are passed over whole, so no item in them gives up its key, not even one
    // written by hand such as Filter Browser.
    if (raster_sections.count(menu.title)) continue;
    release_chords(menu.items, chords, menu.title, released);
  }
  // Nothing is logged when no key changed hands.
  if (!released.empty()) {
    std::string line = "Menu shortcut policy \u2014 chords released to the Image / Layer / Select menus: ";
    for (std::size_t i = 0; i < released.size(); ++i) line += (i ? ", " : "") + released[i];
    platform::write_log(platform::LogLevel::Debug, "", line);
  }
  return released;
}

const WexoMenuEntry* row_for_menu_item(std::string_view row_id, std::string_view action) {
  // Built once: dividers are no rows, and the first row of an id wins.
  static const std::unordered_map<std::string_view, const WexoMenuEntry*> rows_by_id = [] {
    // The map's keys are views into the entries' own ids, so the gate's entries must stay in place
    // for as long as this static map lives.
    std::unordered_map<std::string_view, const WexoMenuEntry*> map;
    for (const WexoMenuEntry* entry : WexoMenuGate::all_entries()) {
      if (!entry->isDivider) map.emplace(entry->id, entry);
    }
    return map;
  }();
  if (row_id.empty()) return nullptr;
  auto found = rows_by_id.find(row_id);
  // The id alone is not enough, because hand-made items use row_id too: the Select submenu has
  // "inverse" under x_select_advanced:. Asking for the same action keeps such an item from being
  // taken for a table row with an equal id.
  if (found == rows_by_id.end() || !found->second->selector || *found->second->selector != action) return nullptr;
  return found->second;
}

const std::vector<WexoMenuBarMenu>& main_menu_model() {
  // Built on the first call and kept for the life of the program, so the returned reference, and
  // pointers taken into the list, stay valid.
  static const std::vector<WexoMenuBarMenu> menus = [] {
    std::vector<WexoMenuBarMenu> m = {
        {"File", file_menu()},
        {"Edit", edit_menu()},
        {"Mode", mode_menu()},
        {"Image", rows_menu(raster_image_rows())},
        {"Layer", rows_menu(raster_layer_rows())},
        {"Select", rows_menu(raster_select_rows())},
        {"Filter", filter_menu()},
        {"View", view_menu()},
        {"Object", vector_object_menu()},
        {"Type", vector_type_menu()},
        {"Effect", vector_effect_menu()},
        {"Window", window_menu()},
        {"Help", help_menu()},
    };
    // Runs once, on the finished list, so the Quick Save chord it protects is the one set when the
    // model is first built.
    apply_shortcut_policy(m);
    return m;
  }();
  return menus;
}

std::pair<std::string, unsigned> quick_save_shortcut() {
  // The stored bits are the menus' own modifier values.
  static_assert(kQuickSaveCommand == kModifierCommand && kQuickSaveShift == kModifierShift &&
                kQuickSaveOption == kModifierOption);
  const auto [key, modifiers] = quick_save_chord();
  // An empty key gives 0 modifiers, so an unset shortcut does not leave bare modifier bits behind.
  return {key, key.empty() ? 0 : modifiers & kDeviceIndependentModifiers};
}

// Anchored palettes come first, then a divider, then the rest. window_menu copies this list, so a
// key released in the menu bar is still set on the items here.
const std::vector<WexoMenuBarItem>& palette_menu_items() {
  static const std::vector<WexoMenuBarItem> items = [] {
    std::vector<WexoMenuBarItem> v = palette_section_items(WexoPaletteMenuSection::anchored);
    v.push_back(separator());
    for (WexoMenuBarItem& i : palette_section_items(WexoPaletteMenuSection::palettes)) v.push_back(std::move(i));
    return v;
  }();
  return items;
}

// Each menu's title starts the paths of its items. The entries point into `menus`, so a temporary
// passed here would leave them dangling.
std::vector<WexoMenuBarEntry> menu_bar_entries(const std::vector<WexoMenuBarMenu>& menus) {
  std::vector<WexoMenuBarEntry> out;
  for (const WexoMenuBarMenu& menu : menus) collect_entries(menu.items, menu.title, out);
  return out;
}

// Tells whether a key press would type a character. Shift and Option still type, so only Command
// and Control rule a press out.
bool is_typing_key(std::string_view key, unsigned modifiers) {
  if (modifiers & (kModifierCommand | kModifierControl)) return false;
  if (key.empty()) return false;
  // One UTF-8 scalar below the platform's function-key range.
  unsigned char lead = static_cast<unsigned char>(key[0]);
  // The lead byte gives the length of the UTF-8 sequence: "é" is C3 A9, and C3 >> 5 is 6, so the
  // length is 2. A continuation byte at the front gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // The key must be exactly one sequence: "ab" has a lead length of 1 but a size of 2 and fails.
  // This also keeps the decoding loop inside the string.
  if (length == 0 || length != key.size()) return false;
  std::uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  // Each further byte adds its low six bits. For "é", C3 leaves 3, and 3 << 6 joined with 29 hex
  // from A9 gives E9.
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(key[k]) & 0x3F);
  // Control characters such as Return (0x0D) fail, and so does Delete (0x7F). The upper bound
  // turns down every scalar from 0xF700 up, which takes in all four-byte ones.
  return c != 0x7F && c >= 0x20 && c < 0xF700;
}

// Finds the palette item whose shortcut was pressed and returns its title, or an empty string when
// none fits. Presses without Command are turned away at once, so rows with a plain or Shift-only
// key do not match here. The first match in list order wins.
std::string route_key_equivalent(std::string_view key, unsigned modifiers,
                                 const std::vector<WexoMenuBarItem>& palette_items) {
  if (key.empty() || !(modifiers & kModifierCommand)) return {};
  std::string typed(key);
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const WexoMenuBarItem& i : palette_items) {
    if (i.separator || i.palette.empty() || i.action.empty() || i.key.empty()) continue;
    std::string own = i.key;
    unsigned mask = i.modifiers & kDeviceIndependentModifiers;
    // A capital key in the item implies Shift, as in release_chords. The typed key gets no such
    // treatment, so for a shifted press the Shift bit must already be in `modifiers`.
    if (own.size() == 1 && std::isupper(static_cast<unsigned char>(own[0]))) mask |= kModifierShift;
    for (char& ch : own) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (own == typed && mask == (modifiers & kDeviceIndependentModifiers)) return i.title;
  }
  return {};
}

WexoMenuBarItem WexoMenuBarItem::command(std::string title, std::string action, std::string key,
                                         unsigned modifiers) {
  WexoMenuBarItem i;
  i.title = std::move(title);
  i.action = std::move(action);
  i.key = std::move(key);
  // Tests the member and not the parameter, which has just been moved from. Without a key the
  // modifiers mean nothing and are cleared.
  i.modifiers = i.key.empty() ? 0 : modifiers;
  return i;
}

WexoMenuBarItem WexoMenuBarItem::divider() {
  WexoMenuBarItem i;
  // The other fields keep their defaults, which is why the walks in this file test `separator`
  // before they look at a title or key.
  i.separator = true;
  return i;
}

WexoMenuBarItem WexoMenuBarItem::menu(std::string title, std::vector<WexoMenuBarItem> children) {
  WexoMenuBarItem i;
  i.title = std::move(title);
  // Set even when there are no children, so a menu that is filled as it opens counts as a submenu
  // from the start.
  i.submenu = true;
  i.children = std::move(children);
  return i;
}

}  // namespace brenlow
