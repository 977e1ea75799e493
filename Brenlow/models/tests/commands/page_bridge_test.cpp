/*
 * Drives WexoEditorJS without a browser, through its wk_view callback, which takes a script and
 * returns a PageReply holding a value or an error. The tests leave that callback unset to see the
 * defaults, record the scripts it is given to check argument encoding, or answer with canned
 * values to check decoding. Log lines are counted to see what was reported when no page was there.
 * Calls posted to the main queue need that queue to run before their effect, or its absence, can
 * be checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>

#include "Brenlow/models/engine/WexoEditorJS.h"
#include "Brenlow/models/engine/page_call_text.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Counts matching lines, not matches: a line holding the text twice still adds one.
std::size_t lines_containing(const korvi::testing::LogCapture& log, const std::string& text) {
  std::size_t n = 0;
  for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos;
  return n;
}

TEST(PageBridge, without_a_page_commands_answer_defaults_and_report_each_function_once) {
  korvi::testing::LogCapture log;
  auto bridge = std::make_shared<WexoEditorJS>();
  std::string error;
  EXPECT_TRUE(bridge->js_get_layers_a(&error).empty());
  EXPECT_TRUE(bridge->js_get_layers_a(&error).empty());
  EXPECT_TRUE(bridge->js_layer_bboxes_a().empty());
  EXPECT_EQ(bridge->js_clip_caps_a(), WexoEditorJS::ClipCaps{});
  EXPECT_EQ(bridge->js_pathfinder_operands_a(), WexoEditorJS::PathfinderOperands{});
  EXPECT_EQ(bridge->js_get_undo_names_a(), WexoEditorJS::UndoNames{});
  EXPECT_EQ(bridge->js_paste_target_a(), "canvas");
  EXPECT_FALSE(bridge->js_get_svg_string_a());
  EXPECT_EQ(bridge->js_fillet_selected_points_a(0.5), 0);
  EXPECT_FALSE(bridge->js_apply_native_move_a({"a"}, 1, 2));
  EXPECT_EQ(bridge->js_nudge_font_size_a(1), WexoTextEditResult{});
  // These two report success without a page, unlike js_apply_native_move_a, and the error string
  // stays empty as well.
  EXPECT_TRUE(bridge->js_layer_set_options_a("Layer 1", "It's", "#FF0000", true, false, &error));
  EXPECT_TRUE(bridge->js_merge_all_layers_a());
  EXPECT_FALSE(bridge->eval_immediate("main.js_font_preview_begin()"));
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(lines_containing(log, "dead-path: js_get_layers"), 1u);
  EXPECT_EQ(lines_containing(log, "dead-path: js_layer_set_options"), 1u);
  EXPECT_EQ(lines_containing(log, "dead-path: svgCanvas.mergeAllLayers"), 1u);
  // Thirteen is the number of _a calls above with both js_get_layers_a calls counted, while the
  // dead-path line for js_get_layers appears once.
  EXPECT_EQ(lines_containing(log, "run_editor_js missing wk"), 13u);
  EXPECT_EQ(lines_containing(log, "js_font_preview_begin"), 0u);

  // A panel method posts its call; a bridge released first sends nothing.
  bridge->set_font_size(12);
  bridge.reset();
  // The queue has to run here, otherwise the zero below would hold simply because the posted call
  // never had its turn.
  platform::run_main_queue_for(50ms);
  EXPECT_EQ(lines_containing(log, "js_set_font_size"), 0u);
}

// The id is the text before the first parenthesis, without leading spaces or the "main." prefix;
// "svgCanvas." is kept. A script that opens with a parenthesis after its whitespace has no id.
TEST(PageBridge, dead_path_ids_name_the_page_function) {
  const std::pair<const char*, const char*> cases[] = {
      {"  main.js_layer_select(3)", "js_layer_select"},
      {"main.js_menu_undo()", "js_menu_undo"},
      {"svgCanvas.mergeAllLayers();", "svgCanvas.mergeAllLayers"},
      {"\n(main.js_set_pixel_perfect ? x : void 0)", ""},
  };
  for (const auto& [script, id] : cases) EXPECT_EQ(WexoEditorJS::dead_path_id(script), id) << script;
  // Without a parenthesis the whole script would be the id, so its length is capped: 100
  // characters become 80.
  EXPECT_EQ(WexoEditorJS::dead_path_id(std::string(100, 'x')).size(), 80u);
}

TEST(PageBridge, call_texts_use_the_argument_encodings) {
  // German writes decimals with a comma, so this shows that 0.5 reaches the script as "0.5" in any
  // case. setlocale returns null when the locale is not installed; the test then runs in the
  // current one and there is nothing to reset at the end.
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  std::vector<std::string> sent;
  auto bridge = std::make_shared<WexoEditorJS>();
  // The callback holds a reference to sent, which is declared before the bridge and so outlives
  // it.
  bridge->wk_view = [&sent](const std::string& script) {
    sent.push_back(script);
    return WexoEditorJS::PageReply{};
  };
  bridge->js_set_segtype_a(3);
  bridge->js_change_angle_a(-45);
  bridge->js_set_font_bold_italic_a(true, false);
  // A whole number passed to a floating-point argument keeps a decimal, 12.0, whereas the angle
  // above stays -45.
  bridge->js_set_text_tracking_a(12);
  bridge->js_fillet_selected_points_a(0.5);
  bridge->js_change_blur_a(0.00001);
  bridge->js_change_attribute_a("x", 12, false);
  bridge->js_layer_set_options_a("Layer 1", "It's", "#FF0000", true, false);
  bridge->js_layer_select_a("a\\b");
  bridge->js_element_set_visible_a({"a", "b"}, true);
  // An empty id list sends nothing, so expected holds a single js_element_set_visible call.
  bridge->js_element_set_visible_a({}, true);
  bridge->js_select_element_ids_a({"a"}, true);
  bridge->js_paste_smart_a("x", "y", std::nullopt);
  bridge->js_paste_smart_a("x", "y", true);
  // Sent as 'shape', while "text" on the next line passes through unchanged.
  bridge->js_set_paint_family_a("stroke");
  bridge->js_set_paint_family_a("text");
  bridge->js_wexo_debug_a("one\ntwo");
  bridge->js_set_colorx_a("fill", std::string("#4F80FF"));
  // No colour means no call; the one js_set_colorx in expected comes from the line above, with its
  // # removed.
  bridge->js_set_colorx_a("fill", std::nullopt);
  bridge->js_font_preview_end_now(std::nullopt);  // not ready: nothing sent
  bridge->bridge_ready = true;
  bridge->js_font_preview_end_now(std::nullopt);
  bridge->js_font_preview_apply_now("A\nB");
  const std::vector<std::string> expected = {
      "main.js_set_segtype('3')",
      "main.js_change_angle(-45)",
      "main.js_set_font_bold_italic(true,false)",
      "main.js_set_text_tracking(12.0)",
      "main.js_fillet_selected_points(0.5)",
      "main.js_change_blur(1e-05)",
      "main.js_change_attribute('x', 12.0, false)",
      "main.js_layer_set_options('Layer 1', 'It\\'s', '#FF0000', true, false)",
      "main.js_layer_select('a\\\\b')",
      "main.js_element_set_visible(['a','b'], true)",
      "main.js_select_element_ids('[\"a\"]', 1)",
      "main.js_paste_smart('eA==','eQ==',undefined)",
      "main.js_paste_smart('eA==','eQ==',true)",
      "main.js_set_paint_family('shape')",
      "main.js_set_paint_family('text')",
      "(window.wexo_debug ? wexo_debug('one two') : 0)",
      "main.js_set_colorx(" + page_call::json_base64(json{{"type", "fill"}, {"newColor", "4F80FF"}}) + ")",
      "main.js_font_preview_end('')",
      "main.js_font_preview_apply('A B')",
  };
  // Comparing the whole vector also checks the order and that the silent calls added nothing.
  EXPECT_EQ(sent, expected);
  if (old) std::setlocale(LC_ALL, "C");
}

TEST(PageBridge, replies_are_decoded_leniently) {
  json reply;
  auto bridge = std::make_shared<WexoEditorJS>();
  // The callback reads reply by reference, so each assignment below decides what the next call
  // gets.
  bridge->wk_view = [&reply](const std::string&) { return WexoEditorJS::PageReply{reply, std::nullopt}; };
  // Assigning a raw string literal makes a JSON string, not an object, so the bridge has to parse
  // the text itself before decoding it.
  reply = R"([{"name":"A","locked":true},{"name":"B","visible":false,"color":"#000000","current":true}])";
  const std::vector<WexoLayer> layers = bridge->js_get_layers_a();
  ASSERT_EQ(layers.size(), 2u);
  // Layer A leaves out visible, color and current, which become true, #4F80FF and false.
  EXPECT_EQ(layers[0], (WexoLayer{"A", true, false, "#4F80FF", true, {}, ""}));
  EXPECT_EQ(layers[1], (WexoLayer{"B", false, true, "#000000", false, {}, ""}));
  // One entry that is not an object discards the whole list, including the valid layer A.
  reply = R"([{"name":"A"}, 3])";
  EXPECT_TRUE(bridge->js_get_layers_a().empty());
  reply = R"({"make": 1, "release": 0})";
  EXPECT_EQ(bridge->js_clip_caps_a(), (WexoEditorJS::ClipCaps{true, false}));
  // Numbers pass as booleans, but the string spoils the reply: make falls back to its default too,
  // although it is 1.
  reply = R"({"make": 1, "release": "x"})";
  EXPECT_EQ(bridge->js_clip_caps_a(), WexoEditorJS::ClipCaps{});
  reply = R"({"type": 3})";
  EXPECT_FALSE(bridge->js_get_gradient_fill_a("fill"));
  reply = R"({"rows": null})";
  EXPECT_TRUE(bridge->js_get_mesh_gradient_a("fill"));
  reply = 4;
  EXPECT_EQ(bridge->js_paste_target_a(), "canvas");
  // 3.7 is cut to 3, not rounded to 4, and the number 1 counts as true for expanded.
  reply = R"({"total": 3.7, "boolable": 2, "expanded": 1})";
  EXPECT_EQ(bridge->js_pathfinder_operands_a(), (WexoEditorJS::PathfinderOperands{3, 2, true}));

  // A failed evaluation reaches the caller and decodes nothing.
  bridge->wk_view = [](const std::string&) { return WexoEditorJS::PageReply{std::nullopt, "ReferenceError"}; };
  std::string error;
  EXPECT_FALSE(bridge->js_change_size_a(10, 20, &error));
  EXPECT_EQ(error, "ReferenceError");
}

TEST(PageBridge, error_texts) {
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((hex_error_throws{hex_error_throws::Kind::invalidCharacterFound, "/"}.description()),
            "Your username can't contain the character '/'");
  EXPECT_EQ((hex_error_throws{hex_error_throws::Kind::no_webview, ""}.description()),
            "We cannot find the connected editor window (WK View)");
}

}  // namespace
}  // namespace brenlow
