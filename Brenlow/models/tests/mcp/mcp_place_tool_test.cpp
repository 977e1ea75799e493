// "bq_place" on a real raster model: a bitmap as a pixel layer and an SVG
// as a smart object, each one History step; a placement the document
// refuses, then one that works; the refusals word for word.

#include <gtest/gtest.h>

#include <fstream>

#include "Brenlow/models/mcp/mcp_geometry_tools.h"
#include "Brenlow/models/mcp/mcp_place_tool.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

class PlaceTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    // A 4 x 2 red PPM and a small SVG square.
    std::ofstream(dir / "red.ppm", std::ios::binary) << "P6\n4 2\n255\n" << std::string("\xff\0\0\xff\0\0\xff\0\0\xff\0\0\xff\0\0\xff\0\0\xff\0\0\xff\0\0", 24);
    std::ofstream(dir / "square.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                         "<rect width=\"10\" height=\"10\" fill=\"#00f\"/></svg>";
  }
  json place(const json& args) { return mcp_bq_place(*model, args); }
  korvi::testing::TempDir dir;
};

TEST_F(PlaceTool, bitmaps_become_pixel_layers_and_vectors_smart_objects) {
  const json pixels = one_step("Place", [&] { return place({{"path", (dir / "red.ppm").string()}, {"name", "Chip"}}); });
  EXPECT_EQ(pixels["kind"], "pixel");
  EXPECT_EQ(pixels["smart_object"], false);
  EXPECT_EQ(pixels["name"], "Chip");
  EXPECT_EQ(pixels["bounds"]["width"], 4.0) << pixels.dump();
  EXPECT_EQ(pixel(20, 15), 0xFF0000u) << "placed at the centre";
  const json vector = one_step("Place", [&] { return place({{"path", (dir / "square.svg").string()}, {"name", ""}}); });
  EXPECT_EQ(vector["kind"], "smart_object") << vector.dump();
  EXPECT_EQ(vector["smart_object"], true);
  EXPECT_NE(vector["name"], "") << "an empty name keeps the facade's";
  EXPECT_EQ(model->layerCount(), 3);
}

TEST_F(PlaceTool, a_refused_placement_leaves_nothing_pending_and_the_next_one_works) {
  // Indexed Color holds a single flat Background: the facade refuses.
  ASSERT_EQ(mcp_mode_tool(*model, {{"target", "indexed"}}, window)["ok"], true);
  const json refused_reply = place({{"path", (dir / "square.svg").string()}});
  EXPECT_EQ(refused_reply["ok"], false);
  EXPECT_EQ(refused_reply["error"].get<std::string>().rfind("bq_place: ", 0), 0u);
  ASSERT_EQ(mcp_mode_tool(*model, {{"target", "rgb"}}, window)["ok"], true);
  one_step("Place", [&] { return place({{"path", (dir / "square.svg").string()}}); });
  one_step("Place", [&] { return place({{"path", (dir / "red.ppm").string()}}); });
}

TEST_F(PlaceTool, refusals_say_what_was_wrong) {
  refused("bq_place: `path` is required.", [&] { return place(json::object()); });
  refused("bq_place: no file at " + (dir / "none.png").string(), [&] { return place({{"path", (dir / "none.png").string()}}); });
  refused("bq_place: no file at " + dir.path().string(), [&] { return place({{"path", dir.path().string()}}); });
}

}  // namespace
}  // namespace brenlow
