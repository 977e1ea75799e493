// Rasterize in the vector facade: the plan's standalone document draws only
// the selection, with its ancestors' transforms, on a page that is its
// painted box; the image that replaces it lands in document units also
// under a transformed layer, as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {
namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

TEST(VectorRasterize, the_plan_draws_only_the_selection_on_its_painted_box) {
  ModelFixture f("<g id=\"L1\" transform=\"translate(100 0)\"><title>Layer 1</title>"
                 "<rect id=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"10\" stroke=\"#000\" stroke-width=\"2\"/>"
                 "<rect id=\"b\" x=\"50\" y=\"50\" width=\"5\" height=\"5\"/></g>");
  f.model.masterSeedUnmarkedNids();
  const std::optional<VectorStructure::RasterizePlan> plan = f.model.structure().rasterizePlan({f.nid("a")});
  ASSERT_TRUE(plan);
  EXPECT_DOUBLE_EQ(plan->x, 109);
  EXPECT_DOUBLE_EQ(plan->y, 19);
  EXPECT_DOUBLE_EQ(plan->width, 32);
  EXPECT_DOUBLE_EQ(plan->height, 12);
  EXPECT_NE(plan->svg.find("viewBox=\"109 19 32 12\""), std::string::npos) << plan->svg;
  EXPECT_NE(plan->svg.find("width=\"32pt\""), std::string::npos) << plan->svg;
  EXPECT_NE(plan->svg.find("translate(100 0)"), std::string::npos) << "the layer's transform comes along";
  EXPECT_EQ(plan->svg.find("id=\"b\""), std::string::npos) << plan->svg;
  EXPECT_EQ(plan->svg.find("data-wexo-nid"), std::string::npos) << plan->svg;

  EXPECT_FALSE(f.model.structure().rasterizePlan({}));
  EXPECT_FALSE(f.model.structure().rasterizePlan({"no such nid"}));
}

TEST(VectorRasterize, the_image_takes_the_place_of_the_top_most_element_in_one_step) {
  ModelFixture f("<g id=\"L1\" transform=\"translate(100 0)\"><title>Layer 1</title>"
                 "<rect id=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"10\"/>"
                 "<rect id=\"b\" x=\"50\" y=\"50\" width=\"5\" height=\"5\"/>"
                 "<rect id=\"c\" x=\"60\" y=\"60\" width=\"5\" height=\"5\"/></g>");
  f.model.masterSeedUnmarkedNids();
  const std::string before = *f.model.serializeMaster();
  const std::vector<std::string> image =
      f.model.structure().replaceWithImage({f.nid("b"), f.nid("a")}, "data:image/png;base64,AAAA", 110, 20, 45, 35);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_EQ(f.model.undoLabel(), "Rasterize");
  EXPECT_FALSE(f.node("a"));
  EXPECT_FALSE(f.node("b"));
  const svgscene::Node* layer = f.node("L1");
  ASSERT_TRUE(layer);
  std::vector<std::string> order;
  const svgscene::Node* placed = nullptr;
  for (const svgscene::Node& child : layer->children) {
    if (child.type != svgscene::NodeType::element) continue;
    order.push_back(std::string(svgscene::local_name(child.tag)));
    if (child.attr("data-wexo-nid") == image[0]) placed = &child;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"title", "image", "rect"}));
  ASSERT_TRUE(placed);
  // The box is in document units: the layer's shift is undone on the image.
  const svgscene::Mat3 world = svgscene::world_transform(f.scene(), placed->id);
  const svgscene::Point corner = world.apply({placed->num_attr("x", 0), placed->num_attr("y", 0)});
  EXPECT_NEAR(corner.x, 110, 1e-9);
  EXPECT_NEAR(corner.y, 20, 1e-9);
  EXPECT_EQ(placed->attr("preserveAspectRatio"), "none");
  EXPECT_EQ(f.model.masterSelectionNids(), image);
  ASSERT_TRUE(f.model.undo());
  EXPECT_EQ(*f.model.serializeMaster(), before);

  EXPECT_TRUE(f.model.structure().replaceWithImage({f.nid("a")}, "", 0, 0, 1, 1).empty());
  EXPECT_TRUE(f.model.structure().replaceWithImage({f.nid("a")}, "data:x", 0, 0, 0, 1).empty());
  EXPECT_EQ(f.model.undoCursor(), 0);
}

TEST(VectorRasterize, a_document_without_the_xlink_prefix_gets_it_declared) {
  ModelFixture f(in_layer("<rect id=\"a\" width=\"5\" height=\"5\"/>"));
  f.model.masterSeedUnmarkedNids();
  svgscene::Node* svg = f.scene().svg_root();
  std::erase_if(svg->attrs, [](const svgscene::Attr& a) { return a.qname == "xmlns:xlink"; });
  ASSERT_EQ(f.model.structure().replaceWithImage({f.nid("a")}, "data:x", 0, 0, 5, 5).size(), 1u);
  EXPECT_EQ(f.scene().svg_root()->attr("xlink"), "http://www.w3.org/1999/xlink");
}

}  // namespace
}  // namespace skiabridge
