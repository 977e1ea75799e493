// "bq_layer_effects" on real raster models: the dictionary read and set
// by key, a style copied in one document and pasted in another through
// the Layer Style clipboard, each edit one History step, and the refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_layer_effects_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "Brenlow/models/window-controller/WexoLayerStyleCommands.h"
#include "SkiaBridge/raster-facade/layer_commands.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Drives the layer effects tool on a raster model and checks its JSON replies against the model's
// history. Each test starts with a painted layer named Ink, the one a request without an id falls
// on, and fx hands the arguments to the tool. A change is checked by its step name through
// one_step, a refusal by its sentence through refused. The copied style outlives the call and is
// not tied to one model, which lets a second model paste it.
class LayerEffectsTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    std::string error;
    layer = model->layers().newLayer("Ink", "normal", 255, &error);
    ASSERT_NE(layer, 0u) << error;
    paint({10, 10, 10, 8}, 0x0000FF);
  }
  json fx(const json& args) { return mcp_bq_layer_effects(*model, args); }
  std::uint64_t layer = 0;
};

TEST_F(LayerEffectsTool, get_then_set_by_key_in_one_step) {
  const json got = fx(json::object());
  ASSERT_EQ(got["ok"], true) << got.dump();
  EXPECT_EQ(got["layer_id"], layer);
  EXPECT_EQ(got["has_effects"], false);
  // Asserted before the lookup, since reading a missing key from a const json object is undefined.
  // The key is listed, as 0, even though the layer has no effects.
  ASSERT_TRUE(got["effects"].contains("ds.on"));
  EXPECT_EQ(got["effects"]["ds.on"], 0);
  const json set = one_step("Layer Style", [&] {
    return fx({{"action", "SET"}, {"effects", {{"ds.size", 12}, {"ds.on", true}}}});
  });
  // A json object keeps its keys sorted, so ds.on comes first although the request wrote ds.size
  // first.
  EXPECT_EQ(set["applied"], json::array({"ds.on", "ds.size"}));
  EXPECT_EQ(set["has_effects"], true);
  const json after = fx({{"action", "get"}, {"id", layer}});
  EXPECT_EQ(after["effects"]["ds.on"], 1);
  EXPECT_EQ(after["effects"]["ds.size"], 12);
}

TEST_F(LayerEffectsTool, a_style_copied_in_one_document_pastes_in_another) {
  ASSERT_EQ(fx({{"action", "set"}, {"effects", {{"st.on", 1}, {"st.size", 3}}}})["ok"], true);
  const std::int64_t cursor = model->undoCursor();
  const json copied = fx({{"action", "copy"}});
  // The count is that of the whole dictionary, not of the two keys set above.
  EXPECT_EQ(copied["copied"], fx(json::object())["effects"].size());
  EXPECT_EQ(model->undoCursor(), cursor) << "copying is no step";

  auto other = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(other->files().newDocumentWithWidth(20, 20, 72, 3, 0, 0xFFFFFF, &error)) << error;
  const std::uint64_t target = other->layers().newLayer("Target", "normal", 255, &error);
  ASSERT_NE(target, 0u) << error;
  const json pasted = mcp_bq_layer_effects(*other, {{"action", "paste"}});
  EXPECT_EQ(pasted["ok"], true) << pasted.dump();
  EXPECT_EQ(pasted["step"], "Paste Layer Style");
  EXPECT_EQ(pasted["layer_id"], target);
  const json style = mcp_bq_layer_effects(*other, json::object())["effects"];
  EXPECT_EQ(style["st.on"], 1);
  EXPECT_EQ(style["st.size"], 3);

  // The paste went to the other model, so this one still has the style from the first request to
  // clear.
  const json cleared = one_step("Clear Layer Style", [&] { return fx({{"action", "clear"}}); });
  EXPECT_EQ(cleared["layer_id"], layer);
  EXPECT_EQ(fx(json::object())["has_effects"], false);
}

TEST_F(LayerEffectsTool, refusals_name_what_was_wrong) {
  // The first row has both a bad id and a bad action and expects the id sentence, so the id is
  // checked first. Empty effects are refused like missing ones, and the text "12" is not turned
  // into a number.
  const std::pair<json, std::string> refusals[] = {
      {{{"action", "spin"}, {"id", 987654}}, "bq_layer_effects: unknown layer id 987654."},
      {{{"action", "spin"}}, "bq_layer_effects: unknown action 'spin'."},
      {{{"action", "set"}}, "bq_layer_effects set: `effects` (flat key \u2192 number) is required."},
      {{{"action", "set"}, {"effects", json::object()}}, "bq_layer_effects set: `effects` (flat key \u2192 number) is required."},
      {{{"action", "set"}, {"effects", {{"ds.size", "12"}}}},
       "bq_layer_effects set: 'ds.size' is not a number (booleans travel as 0/1)."},
      {{{"action", "set"}, {"effects", {{"shadow", 1}}}},
       "bq_layer_effects set: unknown effect key 'shadow' \u2014 bq_layer_effects get lists the vocabulary."},
  };
  for (const auto& c : refusals) refused(c.second, [&] { return fx(c.first); });
}

}  // namespace
}  // namespace brenlow
