/*
 * Builds the vector editor's menus and menu fragments as lists of items made by a few small
 * helpers. An item names its action as a string, and where several items share one action a row id
 * tells them apart. Nothing here runs an action or tests whether it is available. Every call
 * assembles a new list and no state is kept, so a caller may change what it receives, and the
 * order of the insertions is the order of the returned items.
 */
#include "Brenlow/models/menus/vector_menus.h"

#include <string>
#include <utility>

#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace brenlow {

namespace {

constexpr unsigned cmd = kModifierCommand;
constexpr unsigned shift = kModifierShift;

// The modifiers default to Command, so a key given alone means Command plus that key. An explicit
// argument replaces the default instead of adding to it, which is why the Shift rows below name
// both bits. Rows without a key still carry the Command bit, so the modifiers alone don't show
// that a row has a shortcut.
WexoMenuBarItem row(std::string title, std::string action, std::string key = {}, unsigned modifiers = cmd) {
  return WexoMenuBarItem::command(std::move(title), std::move(action), std::move(key), modifiers);
}

// Builds an ordinary row first and then sets its row id, so a variant gets the same key and
// modifier defaults as any other row. The id comes before the key in the argument list, unlike in
// row, where the third argument is the key.
WexoMenuBarItem variant(std::string title, std::string action, std::string id, std::string key = {},
                        unsigned modifiers = cmd) {
  WexoMenuBarItem i = row(std::move(title), std::move(action), std::move(key), modifiers);
  i.row_id = std::move(id);
  return i;
}

WexoMenuBarItem separator() { return WexoMenuBarItem::divider(); }

WexoMenuBarItem submenu(std::string title, std::vector<WexoMenuBarItem> children) {
  return WexoMenuBarItem::menu(std::move(title), std::move(children));
}

}  // namespace

std::vector<WexoMenuBarItem> vector_object_menu() {
  std::vector<WexoMenuBarItem> v;
  // Scale, Rotate, Reflect and Shear share the action x_transform_dialog and differ in the row id
  // alone, so another transform added this way needs an id of its own. Move and Transform Each
  // have separate actions and carry no id.
  v.push_back(submenu("Transform", {row("Transform Again", "x_transform_again"),
                                    row("Transform Again as Copy", "x_transform_again_copy"),
                                    separator(),
                                    row("Move…", "x_move"),
                                    variant("Scale…", "x_transform_dialog", "scale"),
                                    variant("Rotate…", "x_transform_dialog", "rotate"),
                                    variant("Reflect…", "x_transform_dialog", "reflect"),
                                    variant("Shear…", "x_transform_dialog", "shear"),
                                    separator(),
                                    row("Transform Each…", "x_transform_each"),
                                    separator(),
                                    row("Reset Bounding Box", "x_reset_bounding_box")}));
  // The bracket keys work in pairs: Command+] moves forward one step and Command+[ back one, while
  // adding Shift goes all the way to the front or the back.
  v.push_back(submenu("Arrange", {row("Bring to Front", "x_bring_to_front", "]", shift | cmd),
                                  row("Bring Forward", "x_bring_forward", "]"),
                                  row("Send Backward", "x_send_backward", "["),
                                  row("Send to Back", "x_send_to_back", "[", shift | cmd)}));
  v.push_back(separator());
  v.push_back(row("Group", "x_group", "g"));
  // The key stays a lower-case "g" because Shift is held in the modifiers. shortcut_key_text would
  // write Group as "Ctrl+G" and this row as "Ctrl+Shift+G".
  v.push_back(row("Ungroup", "x_ungroup", "g", shift | cmd));
  v.push_back(row("Lock", "x_lock_selection"));
  v.push_back(row("Unlock All", "x_unlock_all"));
  v.push_back(row("Hide Selection", "x_hide_selection"));
  v.push_back(row("Show All", "x_show_all"));
  v.push_back(separator());
  v.push_back(row("Expand…", "x_expand"));
  v.push_back(row("Expand Appearance", "x_expand_appearance"));
  v.push_back(row("Rasterize…", "x_rasterize"));
  v.push_back(row("Flatten Transparency…", "x_flatten_transparency"));
  v.push_back(row("Create Gradient Mesh…", "x_create_gradient_mesh"));
  v.push_back(row("Object Mosaic…", "x_filter_object_mosaic"));
  v.push_back(row("Convert to Vector…", "x_convert_to_vector"));
  v.push_back(separator());
  // Join is the one row of this submenu with a key. Round Corners… uses the same action as the row
  // of that name in the Effect menu's Stylize submenu, so renaming the action means changing both
  // places.
  v.push_back(submenu("Path", {row("Join", "x_object_join", "j"),
                               row("Outline Stroke", "x_outline_stroke"),
                               row("Offset Path…", "x_offset_path"),
                               row("Average…", "x_object_average"),
                               row("Smooth", "x_smooth_path"),
                               row("Reorient Path", "x_reorient_path"),
                               row("Round Selected Corners…", "x_round_selected_corners"),
                               separator(), row("Add Anchor Points", "x_add_anchor_points"),
                               row("Subdivide", "x_subdivide_path"), row("Round Corners…", "x_filter_round_corners"),
                               separator(), row("Convert to Path", "x_convert_to_path")}));
  // Make and Release appear as titles in this submenu and the three after it, so a title alone
  // doesn't identify a command; the action string does.
  v.push_back(submenu("Blend", {row("Make", "x_blend_make"), row("Release", "x_blend_release"), separator(),
                                row("Blend Options…", "x_blend_options")}));
  v.push_back(submenu("Compound Paths", {row("Make", "x_compound_make"), row("Release", "x_compound_release")}));
  v.push_back(submenu("Clipping Mask", {row("Make", "x_mask_make"), row("Release", "x_mask_release")}));
  v.push_back(submenu("Crop Marks", {row("Make", "x_crop_marks_make"), row("Release", "x_crop_marks_release")}));
  v.push_back(row("Set Page to Selection", "x_set_page_to_selection"));
  // The operation is in the row id and the action ends in a colon. Two actions are used, one on
  // either side of the separator, so moving a row across it also means changing its action. The id
  // isn't always the title in lower case: Minus Front carries "subtract".
  v.push_back(submenu("Pathfinder", {variant("Unite", "x_pathfinder:", "unite"),
                                     variant("Intersect", "x_pathfinder:", "intersect"),
                                     variant("Exclude", "x_pathfinder:", "exclude"),
                                     variant("Minus Front", "x_pathfinder:", "subtract"),
                                     separator(),
                                     variant("Divide", "x_pathfinder_ex:", "divide"),
                                     variant("Trim", "x_pathfinder_ex:", "trim"),
                                     variant("Merge", "x_pathfinder_ex:", "merge"),
                                     variant("Crop", "x_pathfinder_ex:", "crop")}));
  return v;
}

std::vector<WexoMenuBarItem> vector_type_menu() {
  std::vector<WexoMenuBarItem> v;
  WexoMenuBarItem alignment = submenu("Alignment", {});
  // Writing std::pair on the first entry gives the braced list its element type, a pair of C
  // strings; the later entries then convert to it. Without it the loop would have no type to
  // deduce. The order here is the order of the rows, and the second string becomes the row id, so
  // "Justify All" is told apart by "ja".
  for (const auto& [title, code] : {std::pair{"Left", "l"}, {"Center", "c"}, {"Right", "r"}, {"Justify", "jl"},
                                    {"Justify All", "ja"}}) {
    alignment.children.push_back(variant(title, "x_text_align:", code));
  }
  // Moved in after the loop has filled the children; a row added to the local variable later would
  // not reach the menu.
  v.push_back(std::move(alignment));
  v.push_back(row("Tracking…", "x_text_tracking"));
  v.push_back(row("Leading…", "x_text_leading"));
  v.push_back(row("Spacing…", "x_text_word_spacing"));
  WexoMenuBarItem change_case = submenu("Change Case", {});
  // The titles are written in the case they name, while the id is a plain mode word, so the
  // wording of a title can change without touching the id.
  for (const auto& [title, mode] : {std::pair{"UPPERCASE", "upper"}, {"lowercase", "lower"},
                                    {"Title Case", "title"}, {"Sentence case", "sentence"}}) {
    change_case.children.push_back(variant(title, "x_change_case:", mode));
  }
  v.push_back(std::move(change_case));
  v.push_back(separator());
  v.push_back(row("Area Type Options…", "x_area_type_options"));
  v.push_back(row("Type on a Path Options…", "x_type_on_path_options"));
  v.push_back(submenu("Threaded Text", {row("Create", "x_text_thread_create"),
                                        row("Release Selection", "x_text_thread_release"),
                                        row("Remove Threading", "x_text_thread_remove")}));
  v.push_back(row("Fit Headline", "x_type_fit_headline"));
  v.push_back(row("Fit Frame to Text", "x_fit_rect_to_text"));
  // Two more rows titled Make and Release, here with actions of their own for wrapping.
  v.push_back(submenu("Wrap", {row("Make", "x_type_wrap_make"), row("Release", "x_type_wrap_release")}));
  v.push_back(separator());
  v.push_back(row("Create Outlines", "x_create_outlines", "o", shift | cmd));
  v.push_back(separator());
  // Raster windows: the installed faces nearest the selection's lettering.
  v.push_back(row("Match Font\u2026", "x_match_font"));
  return v;
}

std::vector<WexoMenuBarItem> vector_effect_menu() {
  std::vector<WexoMenuBarItem> v;
  // Reads "Apply " and the last effect's label once one has run.
  v.push_back(row("Apply Last Effect", "x_last_filter"));
  v.push_back(separator());
  v.push_back(submenu("Distort", {row("Roughen…", "x_roughen_path"), row("Punk & Bloat…", "x_filter_punk_bloat"),
                                  row("Twirl…", "x_filter_twirl"), row("Zig Zag…", "x_filter_zigzag"),
                                  row("Scribble and Tweak…", "x_filter_tweak"),
                                  row("Free Distort…", "x_filter_free_distort")}));
  // Outline Stroke, Offset Path… and Smooth are Object ▸ Path's.
  v.push_back(submenu("Path", {row("Trim Path…", "x_trim_path")}));
  // Round Corners… shares its action with the row under Object ▸ Path, and neither row carries an
  // id that would tell them apart.
  v.push_back(submenu("Stylize", {row("Drop Shadow…", "x_filter_drop_shadow"),
                                  row("Round Corners…", "x_filter_round_corners"),
                                  row("Add Arrowheads…", "x_filter_arrowheads"),
                                  row("Hatch Fill…", "x_hatch_fill"),
                                  row("Pattern Along Path…", "x_pattern_along_path")}));
  // Two actions share this submenu: the rows above the separator belong to x_filter_colors: and
  // those below to x_filter_blend_colors:, and the row id picks the operation within each.
  v.push_back(submenu("Colors", {variant("Adjust Colors…", "x_filter_colors:", "adjust"),
                                 variant("Saturate…", "x_filter_colors:", "saturate"),
                                 variant("Invert Colors", "x_filter_colors:", "invert"),
                                 variant("Convert to Grayscale", "x_filter_colors:", "grayscale"), separator(),
                                 variant("Blend Front to Back", "x_filter_blend_colors:", "frontback"),
                                 variant("Blend Horizontally", "x_filter_blend_colors:", "horizontal"),
                                 variant("Blend Vertically", "x_filter_blend_colors:", "vertical")}));
  v.push_back(row("Image Effects…", "x_filter_image_effects"));
  return v;
}

// Returns bare rows with no separator around them, so whoever inserts them into a menu adds any
// dividers.
std::vector<WexoMenuBarItem> vector_file_setup_rows() {
  return {row("Document Setup…", "x_document_setup"), row("Grid Setup…", "x_grid_setup")};
}

std::vector<WexoMenuBarItem> vector_edit_brush_rows() {
  std::vector<WexoMenuBarItem> v = {row("New Brush", "x_new_brush"),
                                    row("Apply Brush to Selection", "x_apply_brush_to_selection"),
                                    row("Define Brush from Selection", "x_define_brush"),
                                    row("Define Pattern…", "x_define_pattern")};
  // Set in a loop after the list is built because row takes no such flag; a row added to the list
  // above is marked as well.
  for (WexoMenuBarItem& i : v) i.vector_only = true;
  return v;
}

std::vector<WexoMenuBarItem> vector_view_rows() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(row("Outline", "x_toggle_outline", "y"));
  v.push_back(row("Hide Edges", "x_toggle_hide_edges"));
  WexoMenuBarItem performance = submenu("Display Performance", {});
  // The titles say how large a placed picture's preview is drawn.
  for (const auto& [title, id] : {std::pair{"Fast Display (256 px)", "fast"}, {"Typical Display (256 px)", "typical"},
                                  {"High Quality Display (512 px)", "high"}}) {
    WexoMenuBarItem i = variant(title, "x_set_display_performance:", id);
    // Lets the row carry a check mark. Which setting is current isn't decided here.
    i.checkable = true;
    performance.children.push_back(std::move(i));
  }
  v.push_back(std::move(performance));
  return v;
}

}  // namespace brenlow
