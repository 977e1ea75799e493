// "bq_layers" on a real raster model: each edit one History step that Undo
// and Redo take back and put again, each refusal its sentence and no step.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_layer_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Runs the layer list tool on a raster model that starts with a single background layer. Requests
// go through layers, and the tests compare the reply with what the model itself then says through
// info, layerCount and undoCursor. A layer just added becomes the active one, and many requests
// leave out the id and depend on that. Within a test the steps build on each other, so the order
// of requests matters.
class LayersTool : public testing::MCPToolFixture {
 protected:
  json layers(const json& args) { return mcp_layers_tool(*model, args, window); }
  // Makes the layer through the tool itself and returns its id, or 0 when the reply has none. It
  // uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
  std::uint64_t add(const std::string& name) {
    const json reply = layers({{"action", "new"}, {"name", name}});
    EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
    return reply.value("layer_id", std::uint64_t(0));
  }
  // The result is dereferenced without a check, so id must name a layer that exists at that
  // moment.
  skiabridge::WexoDivuzLayerInfo info(std::uint64_t id) { return *model->layers().layerInfo(id); }
};

TEST_F(LayersTool, no_arguments_lists_and_unknown_actions_are_named_lower_cased) {
  const json list = layers(json::object());
  EXPECT_EQ(list["ok"], true);
  EXPECT_EQ(list["layer_count"], 1);
  EXPECT_EQ(list["layers"].size(), 1u);
  EXPECT_EQ(list["layers"][0]["is_background"], true);
  EXPECT_EQ(list["active_layer_id"], model->layers().activeLayerId());
  refused("bq_layers: unknown action 'mergeup'.", [&] { return layers({{"action", "MergeUp"}}); });
}

TEST_F(LayersTool, new_layers_take_the_opacity_percentage_rounded_and_clamped) {
  struct Case {
    json opacity;
    int stored;
  };
  // Percentages are scaled to 0 to 255: 50 gives 127.5, rounded to 128, while 150 stops at 255 and
  // -10 at 0. The null row stands for a request without opacity, which gives a fully opaque layer.
  for (const Case& c : {Case{50, 128}, Case{150, 255}, Case{-10, 0}, Case{json(), 255}}) {
    json args = {{"action", "new"}, {"name", "L"}};
    if (!c.opacity.is_null()) args["opacity"] = c.opacity;
    const json reply = one_step("New Layer", [&] { return layers(args); });
    EXPECT_EQ(reply["step"], "New Layer");
    EXPECT_EQ(reply["name"], "L");
    EXPECT_EQ(info(reply["layer_id"]).opacity, c.stored) << c.opacity;
  }
  // An unnamed layer reports the name the model gave it.
  const json unnamed = layers({{"action", "new"}});
  EXPECT_FALSE(unnamed["name"].get<std::string>().empty());
}

TEST_F(LayersTool, step_runner_actions_make_one_step_each) {
  const std::uint64_t a = add("A");
  add("B");
  struct Case {
    json args;
    const char* label;
  };
  // The rows share one document and run in this order, each on what the one before left. The rows
  // that name a therefore come before the one that deletes it, and the merges follow on the layers
  // that remain.
  const Case cases[] = {
      {{{"action", "duplicate"}, {"name", "Copy"}}, "Duplicate Layer"},
      {{{"action", "rename"}, {"id", a}, {"name", "Renamed"}}, "Rename Layer"},
      {{{"action", "reorder"}, {"id", a}}, "Layer Order"},
      {{{"action", "reorder"}, {"id", a}, {"move", "BACK"}}, "Send to Back"},
      {{{"action", "reorder"}, {"id", a}, {"move", "Front"}}, "Bring to Front"},
      {{{"action", "delete"}, {"id", a}}, "Delete Layer"},
      {{{"action", "merge_down"}}, "Merge Down"},
      {{{"action", "merge_visible"}}, "Merge Visible"},
  };
  for (const Case& c : cases) {
    const json reply = one_step(c.label, [&] { return layers(c.args); });
    EXPECT_EQ(reply.value("step", ""), c.label) << reply.dump();
  }
  // The merges above may leave a single layer, so another is added to give flatten something to
  // do.
  add("C");
  one_step("Flatten Image", [&] { return layers({{"action", "flatten"}}); });
  EXPECT_EQ(model->layerCount(), 1);
  // Flattening a flat document changes nothing and says so.
  const json again = layers({{"action", "flatten"}});
  EXPECT_EQ(again["ok"], true);
  EXPECT_EQ(again["changed"], false);
  EXPECT_FALSE(again.contains("step"));
}

TEST_F(LayersTool, rename_acts_on_the_id_and_falls_back_to_the_active_layer) {
  const std::uint64_t a = add("A");
  const std::uint64_t b = add("B");
  ASSERT_EQ(model->layers().activeLayerId(), b);
  const json other = layers({{"action", "rename"}, {"id", a}, {"name", "Other"}});
  EXPECT_EQ(other["name"], "Other");
  EXPECT_EQ(info(a).name, "Other");
  // A zero id, an id sent as text and a missing id each fall back to the active layer. The id is
  // written into the name so that each pass expects a different one; a pass that renamed nothing
  // would fail.
  for (const json& id : {json(0), json("12"), json()}) {
    json args = {{"action", "rename"}, {"name", "Active " + id.dump()}};
    if (!id.is_null()) args["id"] = id;
    layers(args);
    EXPECT_EQ(info(b).name, "Active " + id.dump());
  }
  // An empty name counts as a missing one.
  refused("bq_layers rename: `name` is required.", [&] { return layers({{"action", "rename"}, {"name", ""}}); });
}

TEST_F(LayersTool, delete_reports_the_count_after_the_step) {
  add("A");
  const std::uint64_t b = add("B");
  const json reply = layers({{"action", "delete"}, {"id", b}});
  // Background, A and B make three layers, and two are left once B is gone.
  EXPECT_EQ(reply["layer_count"], 2);
  EXPECT_EQ(model->layerCount(), 2);
  const json failed = layers({{"action", "delete"}, {"id", 987654}});
  EXPECT_EQ(failed["ok"], false);
  // rfind with position 0 only matches at the start, so this checks the prefix and leaves the rest
  // of the sentence open.
  EXPECT_EQ(failed["error"].get<std::string>().rfind("Delete Layer: ", 0), 0u) << failed.dump();
}

TEST_F(LayersTool, group_needs_ids_that_are_all_numbers) {
  const std::uint64_t a = add("A");
  const std::uint64_t b = add("B");
  // An empty list, a list with one text among the numbers, a value that is no list and a missing
  // key all get the same refusal. One bad entry refuses the whole request; the good ids are not
  // grouped alone.
  for (const json& ids : {json::array(), json::array({a, "2"}), json("1"), json()}) {
    json args = {{"action", "group"}};
    if (!ids.is_null()) args["ids"] = ids;
    refused("bq_layers group: `ids` (the layer ids to gather) is required.", [&] { return layers(args); });
  }
  const json grouped = one_step("Group Layers", [&] { return layers({{"action", "group"}, {"ids", {a, b}}, {"name", "G"}}); });
  EXPECT_EQ(grouped["name"], "G");
  EXPECT_EQ(info(grouped["layer_id"]).kind, 2);
  // Membership shows in the child, whose parentId is the id of the new group.
  EXPECT_EQ(info(a).parentId, grouped["layer_id"].get<std::uint64_t>());
  one_step("Ungroup", [&] { return layers({{"action", "ungroup"}, {"id", grouped["layer_id"]}}); });
}

TEST_F(LayersTool, reorder_quotes_an_unknown_move_as_sent) {
  add("A");
  refused("bq_layers reorder: unknown move 'UP'.", [&] { return layers({{"action", "reorder"}, {"move", "UP"}}); });
}

TEST_F(LayersTool, set_applies_each_property_as_its_own_step_and_stops_at_the_first_refusal) {
  const std::uint64_t a = add("A");
  const json blend = layers({{"action", "set"}, {"blend", "multiply"}});
  EXPECT_EQ(blend["applied"], json::array({"blend"}));
  EXPECT_EQ(info(a).blendKey, "multiply");

  const std::int64_t cursor = model->undoCursor();
  // Visibility is applied before the blend mode is looked at. When the blend is refused, the
  // hidden state stays and its step remains, so the cursor moves by exactly one: nothing is rolled
  // back.
  const json bad = layers({{"action", "set"}, {"visible", false}, {"blend", "sparkle"}});
  EXPECT_EQ(bad["ok"], false);
  EXPECT_EQ(bad["error"].get<std::string>().rfind("bq_layers set blend: ", 0), 0u) << bad.dump();
  EXPECT_FALSE(info(a).visible);
  EXPECT_EQ(model->undoCursor(), cursor + 1);

  const json all = layers({{"action", "set"}, {"visible", true}, {"locked", true}, {"opacity", 50}, {"clip_to_below", true}});
  // The order is the tool's own: json objects sort their keys, which would have put clip_to_below
  // first.
  EXPECT_EQ(all["applied"], json::array({"visible", "locked", "opacity", "clip_to_below"}));
  EXPECT_EQ(info(a).opacity, 128);
  // An opacity sent as text is passed over as if absent, which leaves nothing to change.
  refused("bq_layers set: nothing to change (visible / locked / opacity / blend / clip_to_below).",
          [&] { return layers({{"action", "set"}, {"opacity", "50"}}); });
}

TEST_F(LayersTool, via_copy_and_cut_need_a_selection_and_copy_the_active_pixel_layer) {
  refused("bq_layers via_cut: it needs a selection (bq_select first) \u2014 the selected pixels of the active layer "
          "become the new layer.",
          [&] { return layers({{"action", "via_cut"}}); });
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({2, 2, 10, 8}, 0, 0, false, &error)) << error;
  const json copy = one_step("Layer Via Copy", [&] { return layers({{"action", "via_copy"}, {"dx", 3}}); });
  EXPECT_EQ(copy["step"], "Layer Via Copy");
  EXPECT_EQ(copy["layer_count"], 2);
  const skiabridge::WexoDivuzLayerInfo made = info(copy["layer_id"]);
  // The selection starts at x 2 and dx moves the copy by 3, hence 5; its width stays that of the
  // selection.
  EXPECT_EQ(made.x, 5);
  EXPECT_EQ(made.width, 10);
}

TEST_F(LayersTool, background_conversions_select_and_select_all) {
  // The document has only its background at this point, so the active layer is the background.
  const std::uint64_t background_id = model->layers().activeLayerId();
  one_step("Layer From Background", [&] { return layers({{"action", "from_background"}}); });
  EXPECT_FALSE(info(background_id).isBackground);
  one_step("Background From Layer", [&] { return layers({{"action", "to_background"}}); });
  const std::uint64_t a = add("A");
  const json selected = layers({{"action", "select"}, {"id", background_id}});
  EXPECT_EQ(selected["active_layer_id"], background_id);
  refused("bq_layers select: unknown layer id 424242.", [&] { return layers({{"action", "select"}, {"id", 424242}}); });
  const json all = layers({{"action", "select_all"}});
  // Selecting all layers is passed on to the window, and select_alls shows that this happened
  // once.
  EXPECT_EQ(select_alls, 1);
  EXPECT_EQ(all["layer_count"], 2);
  EXPECT_TRUE(all.contains("note"));
  (void)a;
}

TEST_F(LayersTool, pattern_fill_and_rasterize_refuse_what_they_cannot_use) {
  // The pattern is held by the class, not by the model, so one left by an earlier test in the same
  // process would still be there. It is cleared here to reach the refusal and again at the end for
  // the tests that follow.
  skiabridge::SelectionJob::clearPattern();
  refused("bq_layers new_fill_pattern: no pattern has been defined in this session \u2014 run bq_define_pattern on "
          "a rectangular selection first.",
          [&] { return layers({{"action", "new_fill_pattern"}}); });
  const std::uint64_t a = add("A");
  // The new layer is active and holds pixels, so the sentence names its id and its kind.
  refused("bq_layers rasterize: layer " + std::to_string(a) +
              " is not a smart object (it is pixel) \u2014 only a smart object has vector contents to rasterize.",
          [&] { return layers({{"action", "rasterize"}}); });

  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 4, 4}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(model->selection().definePattern(&error)) << error;
  const json fill = one_step("New Fill Layer", [&] { return layers({{"action", "new_fill_pattern"}, {"opacity", 50}}); });
  EXPECT_EQ(fill["pattern"], skiabridge::SelectionJob::patternName());
  // The fill layer scales opacity as a new layer does: 50 percent is stored as 128.
  EXPECT_EQ(info(fill["layer_id"]).opacity, 128);
  skiabridge::SelectionJob::clearPattern();
}

}  // namespace
}  // namespace brenlow
