// The layers job of the vector facade, driven through its own interface: the
// current layer it keeps across the layer commands, and the side document it
// lists apart from the master.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/transform.h"

namespace skiabridge {

namespace {

using korvi::testing::ModelFixture;
using korvi::testing::svg_document;

// Builds layers from text and checks which layer is current after each command. The id passed in
// becomes the group's id and also the nid of the rect inside it, so "1" names a layer as a node
// but its rect as a nid, and the title supplies the layer name the commands use. The first test is
// a chain in which each row starts from the layers and current name the row before left, so its
// rows cannot be reordered freely. The second opens a move preview between layer commands and then
// discards the master to show what survives.
std::string layer(const char* id, const char* name) {
  return std::string("<g id=\"") + id + "\"><title>" + name +
         "</title><rect id=\"r" + id + "\" data-wexo-nid=\"" + id + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></g>";
}

TEST(VectorLayers, the_current_layer_follows_the_commands_that_name_it) {
  ModelFixture f(layer("1", "A") + layer("2", "B") + layer("3", "C"));
  VectorLayers& layers = f.model.layers();
  EXPECT_EQ(layers.currentLayer(), "");
  EXPECT_EQ(layers.currentLayerName(), "C") << "no current name resolves to the top layer";
  // Here ok is the expected return value and current the expected name afterwards. A failed
  // command leaves the name alone, and a rename changes it only when the current layer is the one
  // renamed. Merging "Bee" down makes the layer that receives it, "Ay", current, although "Layer
  // 1" was current before.
  struct Step {
    const char* what;
    std::function<bool(VectorLayers&)> run;
    bool ok;
    const char* current;
  } steps[] = {
      {"set B", [](VectorLayers& l) { return l.setCurrentLayer("B"); }, true, "B"},
      {"set a missing name", [](VectorLayers& l) { return l.setCurrentLayer("Z"); }, false, "B"},
      {"rename the current", [](VectorLayers& l) { return l.rename("B", "Bee"); }, true, "Bee"},
      {"rename another", [](VectorLayers& l) { return l.rename("A", "Ay"); }, true, "Bee"},
      {"create unnamed", [](VectorLayers& l) { return l.create(""); }, true, "Layer 1"},
      {"merge down", [](VectorLayers& l) { return l.mergeDown("Bee"); }, true, "Ay"},
      {"clone", [](VectorLayers& l) { return l.clone("Ay", "Ay copy"); }, true, "Ay copy"},
      {"options rename", [](VectorLayers& l) { return l.setOptions("Ay copy", "Copy", "#ff0000", true, false); },
       true, "Copy"},
      {"hide keeps it", [](VectorLayers& l) { return l.setVisible("Copy", false); }, true, "Copy"},
      {"delete picks the top", [](VectorLayers& l) { return l.remove("Copy"); }, true, "Layer 1"},
      {"set C", [](VectorLayers& l) { return l.setCurrentLayer("C"); }, true, "C"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.run(layers), s.ok) << s.what;
    EXPECT_EQ(layers.currentLayer(), s.current) << s.what;
  }
  // New objects go where the job says.
  const std::optional<std::string> nid = f.model.creation().createShape("rect", std::nullopt, 0, 0, 2, 2);
  ASSERT_TRUE(nid);
  // The last row made "C" current, and its group has id "3". The new shape is the last child
  // there, so it is drawn above the rest of that layer.
  EXPECT_EQ(f.node("3")->children.back().attr("data-wexo-nid"), *nid);
}

TEST(VectorLayers, commands_end_the_preview_and_the_side_document_stays_apart) {
  ModelFixture f(layer("1", "A") + layer("2", "B"));
  VectorLayers& layers = f.model.layers();
  EXPECT_FALSE(layers.sideLayersJSON(""));
  ASSERT_TRUE(layers.ingestSideDocument(svg_document(layer("9", "Side"))));
  // Refusing an absent document leaves the one already taken in place, as the next lines read it.
  EXPECT_FALSE(layers.ingestSideDocument(std::nullopt));
  const nlohmann::json side = nlohmann::json::parse(*layers.sideLayersJSON("Side"));
  ASSERT_EQ(side.size(), 1u);
  EXPECT_EQ(side[0]["name"], "Side");
  EXPECT_EQ(side[0]["current"], true);
  EXPECT_EQ(nlohmann::json::parse(*layers.masterLayersJSON("")).size(), 2u) << "the master is not the side document";

  // Nid "1" is the rect r1 inside layer "A". If locking did not end this preview first, the step
  // could record the move as well.
  ASSERT_TRUE(f.model.transforms().movePreview({"1"}, 3, 3));
  ASSERT_TRUE(layers.setLocked("A", true));
  EXPECT_FALSE(f.model.transforms().hasPreview());
  EXPECT_FALSE(f.has("r1", "transform")) << "the preview was rolled back before the step";
  ASSERT_TRUE(layers.move("A", 1));
  EXPECT_FALSE(layers.move("A", 5)) << "already in front";
  // The list begins with the front layer: "A" started at the back and is first after moving one
  // place forward.
  EXPECT_EQ(nlohmann::json::parse(*layers.masterLayersJSON(""))[0]["name"], "A");
  f.model.discardMaster();
  EXPECT_FALSE(layers.masterLayersJSON(""));
  EXPECT_TRUE(layers.sideLayersJSON("")) << "the side document outlives the master";
}

}  // namespace

}  // namespace skiabridge
