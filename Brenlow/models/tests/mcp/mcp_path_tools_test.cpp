// "bq_paths" on a real raster model: paths made from SVG data, the list
// after each action, fills and strokes drawn as one step, and the
// refusals.

#include <gtest/gtest.h>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_path_tools.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/paths_job.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Drives the path tool through all its actions on a raster model, with arguments and replies as
// JSON. Most tests begin with a square made from SVG data, whose id is then passed on or left out
// to use the current path. Drawing is checked by reading pixels, list changes by the returned
// paths, and refusals by their full text. Several steps build on the one before, such as tracing
// the selection that a path has just made.
class PathsTool : public testing::MCPToolFixture {
 protected:
  json paths(const json& args) { return mcp_paths_tool(*model, args, window); }
  std::string make_square() {
    const json made = paths({{"action", "create"}, {"d", "M 5 5 L 15 5 L 15 15 L 5 15 Z"}, {"name", "Square"}});
    // ASSERT cannot be used in a function that returns a value, so a failed create is only
    // recorded and the id comes back empty.
    EXPECT_EQ(made["ok"], true) << made.dump();
    return made.value("path_id", std::string());
  }
};

TEST_F(PathsTool, paths_are_made_listed_and_edited_one_step_each) {
  // Action names ignore case, and a document without paths gives an empty array, not null.
  EXPECT_EQ(paths({{"action", "LIST"}})["paths"], json::array());
  const std::string id = make_square();
  // Leaving out the action lists the paths, and a path created without a `kind` counts as saved.
  const json listed = paths(json::object());
  ASSERT_EQ(listed["paths"].size(), 1u);
  EXPECT_EQ(listed["paths"][0]["name"], "Square");
  EXPECT_EQ(listed["paths"][0]["saved"], true);

  const json work = one_step("Make Path", [&] { return paths({{"action", "create"}, {"d", "M 0 0 L 4 4"}, {"kind", "WORK"}}); });
  EXPECT_EQ(work["paths"].size(), 2u);
  const json copy = one_step("Duplicate Path", [&] { return paths({{"action", "duplicate"}, {"id", id}}); });
  EXPECT_NE(copy["path_id"], id);
  one_step("Delete Path", [&] { return paths({{"action", "delete"}, {"id", copy["path_id"]}}); });
  const json renamed = paths({{"action", "rename"}, {"id", id}, {"name", "Box"}});
  EXPECT_EQ(renamed["name"], "Box");
  // The next action passes no id, so it works on the path selected here.
  paths({{"action", "select"}, {"id", id}});
  EXPECT_EQ(model->pathsJob().activePathId(), id);

  const json selection = one_step("Make Selection", [&] { return paths({{"action", "to_selection"}, {"anti_alias", false}}); });
  // The square runs from 5 to 15 on both axes, hence a 10 by 10 selection at (5, 5).
  EXPECT_EQ(selection["selection_bounds"], mcp_rect_result(5, 5, 10, 10));
  // Tracing needs the selection made just above; without one the tool refuses.
  const json traced = paths({{"action", "from_selection"}});
  EXPECT_EQ(traced["step"], "Make Work Path") << traced.dump();
  const json clipped = paths({{"action", "clipping"}, {"id", id}, {"flatness", 2}});
  EXPECT_EQ(clipped["clipping_flatness"], 2.0);
  EXPECT_FALSE(clipped["clipping_path"].get<std::string>().empty());
  // The id "None" takes the clipping path away again and is not looked up as a path.
  EXPECT_EQ(paths({{"action", "clipping"}, {"id", "None"}})["clipping_path"], "");
}

TEST_F(PathsTool, fills_and_strokes_draw_through_the_path) {
  const std::string id = make_square();
  foreground = 0x0000FF;
  // No id is given, so the fill uses the square just created; (10, 10) lies inside it and (3, 3)
  // outside.
  one_step("Fill Path", [&] { return paths({{"action", "fill"}, {"anti_alias", false}}); });
  EXPECT_EQ(pixel(10, 10), 0x0000FFu);
  EXPECT_EQ(pixel(3, 3), 0xFFFFFFu);
  // Back to white, so the next fill cannot pass on the colour left by this one.
  ASSERT_TRUE(model->undo());
  // An explicit colour wins over `use`, as it does for the plain fill tool.
  one_step("Fill Path", [&] { return paths({{"action", "fill"}, {"use", "white"}, {"color", "#00ff00"}, {"anti_alias", false}}); });
  EXPECT_EQ(pixel(10, 10), 0x00FF00u);
  ASSERT_TRUE(model->undo());
  const json stroke = one_step("Stroke Path", [&] { return paths({{"action", "stroke"}, {"id", id}, {"color", "#ff0000"}}); });
  // Without a `width` the stroke is 13 px wide, enough to cover (5, 10) on the square's left edge.
  EXPECT_EQ(stroke["width"], 13.0);
  EXPECT_EQ(stroke["path_id"], id);
  EXPECT_EQ(pixel(5, 10), 0xFF0000u) << std::hex << pixel(5, 10);
}

TEST_F(PathsTool, vector_masks_are_added_switched_and_deleted) {
  std::string error;
  const std::uint64_t layer = model->layers().newLayer("L", "normal", 255, &error);
  const std::string id = make_square();
  // The mask lands on the layer just added, which the returned layer id confirms.
  const json added = one_step("Add Vector Mask", [&] { return paths({{"action", "vector_mask"}, {"id", id}}); });
  EXPECT_EQ(added["layer_id"], layer);
  // One action does three jobs: an id adds the mask, `enabled` alone switches it, and neither of
  // them deletes it. The calls must keep this order, as the later two need a mask to work on.
  const json off = paths({{"action", "vector_mask"}, {"enabled", false}});
  EXPECT_EQ(off["enabled"], false) << off.dump();
  const json gone = paths({{"action", "vector_mask"}});
  EXPECT_EQ(gone["step"], "Delete Vector Mask") << gone.dump();
}

TEST_F(PathsTool, refusals_come_in_their_order) {
  skiabridge::SelectionJob::clearPattern();
  struct Case {
    json args;
    std::string error;
  };
  // Rows with two mistakes fix which one is reported: a missing `d` comes before a bad `kind`, and
  // a missing `name` before an unknown id. In the relative path 30000 + 3000 = 33000 passes the
  // bound of 32767, though neither number does so alone. The arc is refused for its radius while
  // its end point is small.
  const Case cases[] = {
      {{{"action", "create"}, {"kind", "odd"}}, "bq_paths create: `d` (SVG path data in document pixels) is required."},
      {{{"action", "create"}, {"d", "M 0 0 L 1 1"}, {"kind", "odd"}},
       "bq_paths create: `kind` must be 'work' (the single Work Path) or 'saved'."},
      {{{"action", "create"}, {"d", "M 0 0 L 1e308 1"}},
       "bq_paths create: `d` holds a number beyond \u00b132767 document pixels."},
      // Relative steps add up past the bound.
      {{{"action", "create"}, {"d", "M 30000 0 l 3000 0"}, {"kind", "work"}},
       "bq_paths create: `d` holds a number beyond \u00b132767 document pixels."},
      {{{"action", "create"}, {"d", "M 0 0 A 1e300 5 0 0 1 10 10"}},
       "bq_paths create: `d` holds a number beyond \u00b132767 document pixels."},
      {{{"action", "select"}}, "bq_paths select: unknown path id ''."},
      {{{"action", "rename"}, {"id", "nope"}}, "bq_paths rename: `name` is required."},
      {{{"action", "delete"}, {"id", "nope"}}, "bq_paths delete: unknown path id 'nope'."},
      {{{"action", "from_selection"}}, "bq_paths from_selection: Make Work Path needs a selection."},
      {{{"action", "clipping"}, {"id", "nope"}}, "bq_paths clipping: unknown path id 'nope'."},
      {{{"action", "trace"}},
       "bq_paths: unknown action 'trace' \u2014 list, create, select, save, duplicate, rename, delete, to_selection, "
       "from_selection, fill, stroke, clipping or vector_mask."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return paths(c.args); });
  const std::string id = make_square();
  // Unlike the white fill, a pattern fill is not overruled by a colour, so the missing pattern is
  // still reported.
  refused("bq_paths fill: no pattern has been defined in this session (bq_define_pattern / Edit \u25b8 Define Pattern).",
          [&] { return paths({{"action", "fill"}, {"use", "pattern"}, {"color", "#000000"}}); });
  refused("bq_paths stroke: `width` must be > 0 px.", [&] { return paths({{"action", "stroke"}, {"width", 0}}); });
  refused("bq_paths stroke: 'blue' is not a #rrggbb colour.", [&] { return paths({{"action", "stroke"}, {"color", "blue"}}); });
  (void)id;
}

}  // namespace
}  // namespace brenlow
