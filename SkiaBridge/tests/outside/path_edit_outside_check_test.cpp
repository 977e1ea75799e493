// Path edit commands that keep a path's shape draw the same in rsvg-convert
// before and after (compare -metric AE gives 0; curves split in two within
// a shade): a segment split at its
// middle, and a closed path started at another anchor. Skips only when
// rsvg-convert or compare is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace skiabridge {

TEST(PathEditOutside, splitting_and_reorienting_draw_unchanged_in_rsvg) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("compare")) GTEST_SKIP() << "compare is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    const char* what;
    const char* d;
    std::vector<std::int32_t> selected;
    bool reorient;
    // A curve split in two is the same curve, but the two halves are
    // flattened apart: a few edge pixels differ by a shade.
    const char* fuzz;
  };
  const Case cases[] = {
      {"a cubic split at t = 0.5", "M 20 150 C 40 20 160 20 180 150", {1}, false, "5%"},
      {"a line split at its middle", "M 20 20 L 180 180", {1}, false, ""},
      {"a closed shape split twice", "M 30 30 C 90 0 150 60 170 30 L 170 170 L 30 170 Z", {1, 2}, false, "5%"},
      {"a closed shape started at its third anchor", "M 30 30 C 90 0 150 60 170 30 L 170 170 L 30 170 Z", {2},
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                             "<rect width='200' height='200' fill='#fff'/><path id='p' fill='#9cf' stroke='#036' "
                             "stroke-width='6' stroke-linejoin='round' d='";
    const std::string before = head + c.d + "'/></svg>";
    svgscene::Scene scene(svgscene::parse_svg(before));
    PathEditSession s;
    ASSERT_TRUE(s.enterPathEditNode(scene, svgscene::find_element_by_id(scene.root, "p")->id));
    s.peSelected = c.selected;
    ASSERT_TRUE(c.reorient ? s.pathEditReorientSubpath(scene, {}) : s.pathEditCloneSelectedNodes(scene, {}));
    const std::string d = svgscene::find_element_by_id(scene.root, "p")->attr("d");
    ASSERT_NE(d, c.d) << "the command changed the data";
    const std::string after = head + d + "'/></svg>";
    EXPECT_EQ(svgscene::testing::rsvg_differing_pixels(dir.path(), "case", before, after, {}, c.fuzz), 0) << d;
  }
}

}  // namespace skiabridge
