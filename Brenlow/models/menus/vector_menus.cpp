#include "Brenlow/models/menus/vector_menus.h"

#include <string>
#include <utility>

#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace brenlow {

namespace {

constexpr unsigned cmd = kModifierCommand;
constexpr unsigned shift = kModifierShift;
constexpr unsigned opt = kModifierOption;

WexoMenuBarItem row(std::string title, std::string action, std::string key = {}, unsigned modifiers = cmd) {
  WexoMenuBarItem i;
  i.title = std::move(title);
  i.action = std::move(action);
  i.key = std::move(key);
  i.modifiers = i.key.empty() ? 0 : modifiers;
  return i;
}

// A row whose command a later version brings: it answers no handler, so it
// stays disabled, and its tip says what it waits for.
WexoMenuBarItem later(std::string title, std::string action, const char* waits_for) {
  WexoMenuBarItem i = row(std::move(title), std::move(action));
  i.tip = std::string("Not available yet: it comes with ") + waits_for + ".";
  return i;
}

WexoMenuBarItem variant(std::string title, std::string action, std::string id, std::string key = {},
                        unsigned modifiers = cmd) {
  WexoMenuBarItem i = row(std::move(title), std::move(action), std::move(key), modifiers);
  i.row_id = std::move(id);
  return i;
}

WexoMenuBarItem separator() {
  WexoMenuBarItem i;
  i.separator = true;
  return i;
}

WexoMenuBarItem submenu(std::string title, std::vector<WexoMenuBarItem> children) {
  WexoMenuBarItem i;
  i.title = std::move(title);
  i.submenu = true;
  i.children = std::move(children);
  return i;
}

constexpr const char* kTypeLayers = "text on the canvas and type layers";
constexpr const char* kPathGestures = "the vector transform and path-edit gestures";
constexpr const char* kObjectDialogs = "the Object menu's dialogs and path effects";
constexpr const char* kEffectDialogs = "the vector effect dialogs";

}  // namespace

std::vector<WexoMenuBarItem> vector_object_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(submenu("Transform", {later("Transform Again", "x_transform_again", kPathGestures),
                                    later("Move…", "x_move", kPathGestures),
                                    later("Transform Each…", "x_transform_each", kPathGestures)}));
  v.push_back(submenu("Arrange", {row("Bring to Front", "x_bring_to_front", "]", shift | cmd),
                                  row("Bring Forward", "x_bring_forward", "]"),
                                  row("Send Backward", "x_send_backward", "["),
                                  row("Send to Back", "x_send_to_back", "[", shift | cmd)}));
  v.push_back(separator());
  v.push_back(row("Group", "x_group", "g"));
  v.push_back(row("Ungroup", "x_ungroup", "g", shift | cmd));
  v.push_back(submenu("Lock", {row("Selection", "x_lock_selection"), row("Unlock All", "x_unlock_all")}));
  v.push_back(submenu("Hide", {row("Selection", "x_hide_selection"), row("Show All", "x_show_all")}));
  v.push_back(separator());
  v.push_back(later("Expand…", "x_expand", kObjectDialogs));
  v.push_back(row("Expand Appearance", "x_expand_appearance"));
  v.push_back(later("Rasterize…", "x_rasterize", kObjectDialogs));
  v.push_back(later("Flatten Transparency…", "x_flatten_transparency", kObjectDialogs));
  v.push_back(later("Create Gradient Mesh…", "x_create_gradient_mesh", kObjectDialogs));
  v.push_back(later("Object Mosaic…", "x_filter_object_mosaic", kObjectDialogs));
  v.push_back(row("Convert to Vector…", "x_convert_to_vector"));
  v.push_back(separator());
  v.push_back(submenu("Path", {row("Join", "x_object_join", "j"),
                               later("Average…", "x_object_average", kObjectDialogs),
                               row("Smooth", "x_smooth_path"),
                               later("Reorient Path", "x_reorient_path", kPathGestures),
                               later("Round Selected Corners…", "x_round_selected_corners", kObjectDialogs),
                               separator(), row("Convert to Path", "x_convert_to_path")}));
  v.push_back(submenu("Blend", {row("Make", "x_blend_make"), row("Release", "x_blend_release"), separator(),
                                later("Blend Options…", "x_blend_options", kObjectDialogs)}));
  v.push_back(submenu("Compound Path", {row("Make", "x_compound_make"), row("Release", "x_compound_release")}));
  v.push_back(submenu("Clipping Mask", {row("Make", "x_mask_make"), row("Release", "x_mask_release")}));
  v.push_back(submenu("Crop Marks", {row("Make", "x_crop_marks_make"), row("Release", "x_crop_marks_release")}));
  v.push_back(submenu("Pathfinder", {variant("Unite", "x_pathfinder:", "unite"),
                                     variant("Intersect", "x_pathfinder:", "intersect"),
                                     variant("Exclude", "x_pathfinder:", "exclude"),
                                     variant("Minus Front", "x_pathfinder:", "subtract"),
                                     variant("Divide", "x_pathfinder:", "divide")}));
  return v;
}

std::vector<WexoMenuBarItem> vector_type_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(later("Area Type Options…", "x_area_type_options", kTypeLayers));
  v.push_back(later("Fit Headline", "x_type_fit_headline", kTypeLayers));
  v.push_back(later("Fit Frame to Text", "x_fit_rect_to_text", kTypeLayers));
  v.push_back(submenu("Text Wrap", {later("Make", "x_type_wrap_make", kTypeLayers),
                                    later("Release", "x_type_wrap_release", kTypeLayers)}));
  v.push_back(separator());
  v.push_back(row("Create Outlines", "x_create_outlines", "o", shift | cmd));
  return v;
}

std::vector<WexoMenuBarItem> vector_effect_menu() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(submenu("Distort & Transform", {later("Free Distort…", "x_filter_free_distort", kEffectDialogs),
                                              later("Pucker & Bloat…", "x_filter_punk_bloat", kEffectDialogs),
                                              later("Roughen…", "x_roughen_path", kEffectDialogs),
                                              later("Tweak…", "x_filter_tweak", kEffectDialogs),
                                              later("Twirl…", "x_filter_twirl", kEffectDialogs),
                                              later("Zig Zag…", "x_filter_zigzag", kEffectDialogs)}));
  v.push_back(submenu("Path", {later("Offset Path…", "x_offset_path", kEffectDialogs),
                               later("Outline Stroke", "x_outline_stroke", kEffectDialogs),
                               later("Trim Path…", "x_trim_path", kEffectDialogs)}));
  v.push_back(submenu("Stylize", {later("Drop Shadow…", "x_filter_drop_shadow", kEffectDialogs),
                                  later("Round Corners…", "x_filter_round_corners", kEffectDialogs),
                                  later("Add Arrowheads…", "x_filter_arrowheads", kEffectDialogs),
                                  later("Hatch Fill…", "x_hatch_fill", kEffectDialogs)}));
  return v;
}

std::vector<WexoMenuBarItem> vector_view_rows() {
  std::vector<WexoMenuBarItem> v;
  v.push_back(row("Outline", "x_toggle_outline", "y"));
  v.push_back(row("Hide Edges", "x_toggle_hide_edges"));
  WexoMenuBarItem performance = submenu("Display Performance", {});
  for (const auto& [title, id] : {std::pair{"Fast", "fast"}, {"Typical", "typical"}, {"High Quality", "high"}}) {
    WexoMenuBarItem i = variant(title, "x_set_display_performance:", id);
    i.checkable = true;
    performance.children.push_back(std::move(i));
  }
  v.push_back(std::move(performance));
  return v;
}

}  // namespace brenlow
