// "bq_text" on a real raster model: create and edit are one step each with
// the attributes written as the table says, the record describes the layer,
// and the refusals word for word.

#include <gtest/gtest.h>

#include <string>

#include "Brenlow/models/mcp/mcp_text_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "raster-engine/document/smart_object_layer.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/text_layout.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// A type layer is stored as a smart object whose source is SVG text, so the tests can check the
// written attributes by reading that source back.
class TextTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    // The canvas's measure: the union of the glyph outlines.
    svgscene::set_text_measure_hook(skiabridge::wexo_glyph_ink_measure());
    skiabridge::SmartObjects::installRasterizer();
    std::string error;
    // This replaces the fixture's 40 by 30 document with one of 200 by 100, so that a baseline at
    // x 20, y 60 lies on the canvas.
    ASSERT_TRUE(model->files().newDocumentWithWidth(200, 100, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  json text(json args) { return mcp_bq_text(*model, args); }
  // Answers the SVG source of a layer, or an empty string when the id is unknown or the layer is
  // no smart object. The kind check must come before the static_cast, which checks nothing itself.
  std::string source(std::uint64_t id) const {
    const photodoc::Layer* layer = model->divuzDocument()->layers.find(id);
    if (layer == nullptr || layer->kind() != photodoc::kSmartObjectLayer) return {};
    const auto& bytes = static_cast<const photodoc::SmartObjectLayer*>(layer)->source_bytes;
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(TextTool, create_and_edit_are_one_step_each_with_the_attributes_of_the_table) {
  // The colour is given with spaces around it and no '#', and must be written as "#00ff80".
  const json made = one_step("Type", [&] {
    return text({{"text", "Hello"}, {"x", 20}, {"y", 60}, {"size", 36.5}, {"color", " 00ff80 "}, {"bold", true},
                 {"italic", false}, {"anchor", "start"}, {"letter_spacing", 0.25}, {"font_family", "DejaVu Sans"}});
  });
  const std::uint64_t id = made.at("layer_id").get<std::uint64_t>();
  EXPECT_EQ(made["kind"], "type_layer");
  EXPECT_EQ(made["undo_label"], "Type");
  EXPECT_EQ(made["name"], "Hello");
  ASSERT_TRUE(made.contains("bounds")) << made.dump();
  EXPECT_GT(made["bounds"]["width"].get<double>(), 0);
  const std::string svg = source(id);
  // Each attribute is searched for on its own, so their order in the SVG is free. `italic` false
  // must be written out as "normal", not left off.
  for (const char* written : {"font-family=\"DejaVu Sans\"", "font-size=\"36.5\"", "fill=\"#00ff80\"",
                              "font-weight=\"bold\"", "font-style=\"normal\"", "text-anchor=\"start\"",
                              "letter-spacing=\"0.25\""}) {
    EXPECT_NE(svg.find(written), std::string::npos) << written << "\n" << svg;
  }

  // With no `id` the edit goes to the active layer, the one just made. The id is read again from
  // this reply and not assumed to be the earlier one.
  const json edited = one_step("Type", [&] { return text({{"action", "Edit"}, {"text", "Bye"}, {"letter_spacing", 1e-7}}); });
  const std::uint64_t after = edited.at("layer_id").get<std::uint64_t>();
  // The reply carries two names: one_step has checked that `step` is "Type" for an edit as well,
  // while `undo_label` tells the edit apart.
  EXPECT_EQ(edited["undo_label"], "Edit Type");
  const std::string changed = source(after);
  EXPECT_NE(changed.find(">Bye</text>"), std::string::npos) << changed;
  // A number this small shows the formatting: six fixed decimals would give 0.000000, and the
  // usual short form 1e-07.
  EXPECT_NE(changed.find("letter-spacing=\"0.0000001\""), std::string::npos) << "plain decimals, no exponent\n"
                                                                                << changed;
}

TEST_F(TextTool, refusals_say_their_sentence_and_change_nothing) {
  struct Case {
    json args;
    std::string error;
  };
  // Some cases fix the order of the checks. The first has a bad colour and a bad anchor, and the
  // colour is reported; an edit with nothing to change is refused before its layer is looked at.
  // Empty text counts as missing, and so does an `x` given as a string. 'Middle' fails because
  // anchors are matched by case, while the action 'Move' is lower-cased.
  const Case cases[] = {
      {{{"text", "a"}, {"x", 1}, {"y", 1}, {"color", "#12345"}, {"anchor", "left"}},
       "bq_text: '#12345' is not a #rrggbb colour."},
      {{{"text", "a"}, {"x", 1}, {"y", 1}, {"anchor", "Middle"}}, "bq_text: anchor must be start | middle | end."},
      {{{"x", 1}, {"y", 1}}, "bq_text create: `text` is required."},
      {{{"text", ""}, {"x", 1}, {"y", 1}}, "bq_text create: `text` is required."},
      {{{"text", "a"}, {"x", "1"}, {"y", 1}}, "bq_text create: `x` and `y` (the baseline, document px) are required."},
      {{{"action", "edit"}}, "bq_text edit: nothing to change: pass text and/or attributes."},
      {{{"action", "edit"}, {"text", "b"}}, "bq_text edit: this layer is not an editable type layer (or it is locked)."},
      {{{"action", "Move"}}, "bq_text: unknown action 'move'."},
  };
  for (const Case& c : cases) {
    // The checks run inside `refused`, which does not know the case, so the trace adds the
    // arguments to a failure.
    SCOPED_TRACE(c.args.dump());
    refused(c.error, [&] { return text(c.args); });
  }
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

// What a text item reads: a type layer in bq_text's own words; for any other
// layer whether it may become one (a layer with no pixel that shows).
TEST_F(TextTool, a_layer_reads_in_bq_texts_words_and_says_whether_it_is_empty) {
  // `italic` is left out on purpose: the record read back below must not contain it.
  const json made = text({{"text", "Hello"}, {"x", 20}, {"y", 60}, {"size", 36.5}, {"color", "#00ff80"}, {"bold", true},
                          {"anchor", "middle"}, {"letter_spacing", 0.25}, {"font_family", "DejaVu Sans"}});
  const std::uint64_t id = made.at("layer_id").get<std::uint64_t>();
  // The whole object is compared, so an extra member fails as surely as a missing or changed one.
  EXPECT_EQ(mcp_type_layer_text(*model, {{"id", id}}),
            (json{{"ok", true}, {"type_layer", true}, {"text", "Hello"}, {"x", 20}, {"y", 60}, {"area", false},
                  {"color", "#00ff80"}, {"font_family", "DejaVu Sans"}, {"size", 36.5}, {"bold", true},
                  {"anchor", "middle"}, {"letter_spacing", 0.25}}));
  // The first root is the background the document was created with. It shows pixels, so it is
  // neither a type layer nor empty.
  const std::uint64_t background = model->divuzDocument()->layers.roots.front()->id;
  EXPECT_EQ(mcp_type_layer_text(*model, {{"id", background}}), (json{{"ok", true}, {"type_layer", false}, {"empty", false}}));
  std::string error;
  const std::uint64_t fresh = model->layers().newLayer("Fresh", "normal", 255, &error);
  ASSERT_NE(fresh, 0u) << error;
  // No id is passed, so this reads the active layer, which is the one just added and has no pixels
  // yet.
  EXPECT_EQ(mcp_type_layer_text(*model, {}), (json{{"ok", true}, {"type_layer", false}, {"empty", true}}));
  EXPECT_EQ(mcp_type_layer_text(*model, {{"id", 999}}), mcp_refusal("textItem: no layer has the id 999."));
}

}  // namespace
}  // namespace brenlow
