// Layers of the vector facade, addressed by name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;

// Builds bodies of named layers and checks how the facade lists, creates, reorders, merges and
// restyles them. A layer is a group with a title, and the tests address it by that title. The
// document holds layers from bottom to top, while the listing returns them top first, so the first
// layer in a body is the last record. The name goes into the markup as it is, so a caller has to
// write special characters escaped.
std::string layer(const char* id, const char* name, const char* extra = "") {
  return std::string("<g id=\"") + id + "\"" + extra + "><title>" + name +
         "</title><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></g>";
}

// Returns the layer names top first, read from the same listing the facade gives out. It needs a
// loaded master, since the optional text is used unchecked.
std::vector<std::string> names(WexoSkiaModel& model) {
  std::vector<std::string> out;
  for (const auto& record : nlohmann::json::parse(*model.masterLayersJSONWithCurrentLayer(""))) {
    out.push_back(record["name"]);
  }
  return out;
}

TEST(SkiaModelLayers, records_list_layers_top_first_with_default_colours_and_skip_guides) {
  std::string body;
  // Ten layers are enough to make the default colours repeat. The guides group comes last in the
  // document and so lies on top.
  for (int i = 1; i <= 10; ++i)
    body += layer(("L" + std::to_string(i)).c_str(), ("Layer " + std::to_string(i)).c_str());
  body += "<g id=\"wexo_guides_layer\"><title>Guides</title></g>";
  ModelFixture f(body);
  const std::string json = *f.model.masterLayersJSONWithCurrentLayer("Layer 2");
  const nlohmann::json records = nlohmann::json::parse(json);
  ASSERT_EQ(records.size(), 10u);
  // The text is searched before parsing, because parsed records would hide the order of the keys.
  // Position 1 is right after the opening bracket, so this is the first record.
  EXPECT_EQ(json.find("{\"name\":\"Layer 10\",\"visible\":true,\"locked\":false,\"current\":false,\"color\":"), 1u);
  EXPECT_EQ(records[9]["name"], "Layer 1");
  // Default colours are counted from the bottom, so Layer 1 has the first one although its record
  // is the last.
  EXPECT_EQ(records[9]["color"], "#4F80FF");
  EXPECT_EQ(records[8]["color"], "#E03B3B");
  EXPECT_EQ(records[8]["current"], true);
  EXPECT_EQ(records[0]["color"], "#4F80FF");  // the tenth from the bottom wraps
  // With both names empty the guides layer on top is passed over.
  EXPECT_EQ(f.model.masterCurrentLayerName(), "Layer 10");
  // The master does not count here: this listing belongs to a separate document and has no value
  // until one is ingested.
  EXPECT_FALSE(f.model.layersJSONWithCurrentLayer("").has_value());
  // The title is escaped in the markup, and the listing must give the plain character.
  ASSERT_TRUE(f.model.ingestSVG(korvi::testing::svg_document(layer("x", "Side &amp; Doc"))));
  EXPECT_EQ(nlohmann::json::parse(*f.model.layersJSONWithCurrentLayer(""))[0]["name"], "Side & Doc");
}

TEST(SkiaModelLayers, create_delete_rename_and_current_layer) {
  ModelFixture f(layer("L1", "Layer 1") + layer("L3", "Layer 3"));
  // An empty name asks for a generated one. Layer 1 and Layer 3 are taken, so the new layer fills
  // the gap as Layer 2, and it becomes current.
  ASSERT_TRUE(f.model.masterLayerCreate(""));
  EXPECT_EQ(f.model.currentLayer(), "Layer 2");
  EXPECT_EQ(f.model.undoLabel(), "Create Layer");
  EXPECT_FALSE(f.model.masterSetCurrentLayer("Nope"));
  EXPECT_EQ(f.model.currentLayer(), "Layer 2");
  // Layers are addressed by name, so renaming to a name already in use is refused.
  EXPECT_FALSE(f.model.masterLayerRename("Layer 2", "Layer 1"));
  ASSERT_TRUE(f.model.masterLayerRename("Layer 2", "Top & Co"));
  EXPECT_EQ(f.model.currentLayer(), "Top & Co");
  EXPECT_EQ(names(f.model), (std::vector<std::string>{"Top & Co", "Layer 3", "Layer 1"}));
  // The current layer is deleted, and the one below it takes its place as current.
  ASSERT_TRUE(f.model.masterLayerDelete("Top & Co"));
  EXPECT_EQ(f.model.currentLayer(), "Layer 3");
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(names(f.model).size(), 3u);
}

TEST(SkiaModelLayers, deleting_never_makes_the_guides_layer_current) {
  // The guides lie directly above Layer 2, so picking the neighbour above after the deletion would
  // choose them.
  ModelFixture f(layer("L1", "Layer 1") + layer("L2", "Layer 2") +
                 "<g id=\"wexo_guides_layer\"><title>Guides</title></g>");
  ASSERT_TRUE(f.model.masterSetCurrentLayer("Layer 2"));
  ASSERT_TRUE(f.model.masterLayerDelete("Layer 2"));
  EXPECT_EQ(f.model.currentLayer(), "Layer 1");
  EXPECT_FALSE(f.model.masterLayerDelete("Layer 1"));  // the last artwork layer stays
}

TEST(SkiaModelLayers, move_merge_clone_and_same_names) {
  ModelFixture f(layer("L1", "A") + layer("L2", "B") + layer("L3", "C"));
  // Positions count from the bottom. Position 5 is past the end of three layers and is taken as
  // the top.
  ASSERT_TRUE(f.model.masterLayerMove("B", 5));
  EXPECT_EQ(names(f.model), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_FALSE(f.model.masterLayerMove("A", -1));
  // A is already at the bottom, so a move to position 0 changes nothing and is reported as such,
  // like the negative position before it.
  EXPECT_FALSE(f.model.masterLayerMove("A", 0));
  // The largest integer must be limited like any other position past the end, without overflowing
  // on the way.
  EXPECT_TRUE(f.model.masterLayerMove("A", std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(names(f.model).front(), "A");

  ASSERT_TRUE(f.model.masterLayerClone("C", "C copy"));
  EXPECT_EQ(f.model.currentLayer(), "C copy");
  EXPECT_EQ(f.model.undoLabel(), "Duplicate Layer");

  // Read before merging, since the bottom layer is the one whose name survives when all are
  // merged.
  const std::string bottom = names(f.model).back();
  EXPECT_FALSE(f.model.masterLayerMergeDown(bottom));
  // The clone lies directly above its source, so merging it down ends in C, which becomes current.
  ASSERT_TRUE(f.model.masterLayerMergeDown("C copy"));
  EXPECT_EQ(f.model.currentLayer(), "C");
  ASSERT_TRUE(f.model.masterLayerMergeAll());
  EXPECT_EQ(f.model.currentLayer(), bottom);
  EXPECT_EQ(names(f.model).size(), 1u);
}

TEST(SkiaModelLayers, visibility_lock_colour_and_options_act_on_the_bottom_most_of_equal_names) {
  // The first group in the document is the lower one, and a shared name has to lead to it in every
  // call below.
  ModelFixture f(layer("low", "Same") + layer("high", "Same"));
  ASSERT_TRUE(f.model.masterLayerSetVisible("Same", false));
  EXPECT_EQ(f.attr("low", "display"), "none");
  EXPECT_FALSE(f.has("high", "display"));
  ASSERT_TRUE(f.model.masterLayerSetLocked("Same", true));
  EXPECT_EQ(f.attr("low", "data-wexo-locked"), "true");
  ASSERT_TRUE(f.model.masterLayerSetColor("Same", "#123456"));
  EXPECT_EQ(f.attr("low", "data-wexo-color"), "#123456");
  ASSERT_TRUE(f.model.masterSetCurrentLayer("Same"));
  // The layer is found by its old name and renamed in the same call, and the current layer has to
  // follow the new name.
  ASSERT_TRUE(f.model.masterLayerSetOptions("Same", "Renamed", "", true, false));
  EXPECT_EQ(f.model.currentLayer(), "Renamed");
  // Showing the layer again writes "inline" over "none" instead of removing the attribute.
  EXPECT_EQ(f.attr("low", "display"), "inline");
  EXPECT_FALSE(f.model.masterLayerSetVisible("Missing", true));
  ASSERT_TRUE(f.model.masterLayersReverse());
  EXPECT_EQ(f.model.undoLabel(), "Reverse Layer Order");
}

}  // namespace

}  // namespace skiabridge
