// Checks the path tool's edits from outside: edits that keep the geometry
// must render, through rsvg-convert, exactly like the path they were made
// from, on path data as drawing programs write it (relative commands, arcs,
// shorthand curves).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/anchor_edits.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/subpath_edits.h"
#include "vector-engine/tests/png_diff.h"

namespace svgscene {
namespace {

constexpr const char* kFilled = R"(fill="#333" stroke="#f80" stroke-width="3")";
constexpr const char* kStroked = R"(fill="none" stroke="#222" stroke-width="6" stroke-linecap="round" stroke-linejoin="round")";

const char* const kDrawings[] = {
    "m 20,30 c 20,-20 60,-20 80,0 s 60,20 80,0 l 0,60 h -160 z m 20,10 v 20 h 20 z",
    "m 40,40 a 50,30 -20 1 0 100,20 l 0,60 q -40,20 -80,0 t -40,-40 z",
    "M10 80 Q 52.5 10, 95 80 T 180 80 V 120 H 10 Z",
    "M 30,150 C 30,120 70,120 70,150 S 110,180 110,150 A 20,20 0 0 1 150,150 L 170,170",
    "m 100,20 60,0 0,40 -60,0 z m 10,10 h 20 v 20 h -20 z",
};

std::string svg_of(const std::string& d, const char* style) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 200 200"><path d=")" +
         d + "\" " + style + "/></svg>";
}

class PathEditRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  }

  // The PNG of one drawing at `zoom`, rendered once; empty when rendering failed.
  std::filesystem::path render(const std::string& d, const char* style, int zoom) {
    const std::string svg = svg_of(d, style);
    const std::string key = std::to_string(zoom) + svg;
    if (auto it = rendered_.find(key); it != rendered_.end()) return it->second;
    const std::string name = "drawing" + std::to_string(rendered_.size());
    const auto svg_path = dir_ / (name + ".svg");
    const auto png_path = dir_ / (name + ".png");
    if (!platform::write_file_atomically(svg_path, svg) ||
        !korvi::testing::run_program(
            {"rsvg-convert", "-z", std::to_string(zoom), "-o", png_path.string(), svg_path.string()})) {
      return {};
    }
    return rendered_[key] = png_path;
  }

  svgscene::testing::PixelDiff compare(const std::string& original, const std::string& edited, const char* style,
                                       int block) {
    const std::filesystem::path a = render(original, style, block);
    const std::filesystem::path b = render(edited, style, block);
    if (a.empty() || b.empty()) return {};
    return svgscene::testing::compare_png(a, b, block);
  }

  // Exact: the same pixels. Otherwise the renderings are made at 4× and
  // compared in 4 × 4 averages: cairo flattens curves and round caps to
  // 0.1 device pixel, so pieces of one curve split elsewhere, or a cap where
  // the stroke ran on, move edges by that much. Averaged, that noise stays
  // under 8 levels, while an edge moved by a tenth of a unit shows about 25.
  void expect_same(const std::string& original, const std::string& edited, const char* style, bool exact) {
    ASSERT_FALSE(edited.empty()) << original;
    const svgscene::testing::PixelDiff diff = compare(original, edited, style, exact ? 1 : 4);
    ASSERT_GE(diff.max_channel, 0) << "rendering failed";
    EXPECT_LE(diff.max_channel, exact ? 0 : kNoise)
        << diff.pixels << " pixels differ by up to " << diff.max_channel << "\n" << original << "\n" << edited;
  }

  static constexpr int kNoise = 8;
  korvi::testing::TempDir dir_;
  std::map<std::string, std::filesystem::path> rendered_;
};

std::vector<int> all_indices(const std::string& d) {
  std::vector<int> out;
  for (std::size_t i = 0; i < parse_path_cmds(d).size(); ++i) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> line_indices(const std::string& d) {
  std::vector<int> out;
  const PathCmds cmds = parse_path_cmds(d);
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (cmds[i].cmd == 'L') out.push_back(static_cast<int>(i));
  }
  return out;
}

TEST_F(PathEditRender, the_comparison_sees_an_edge_moved_by_a_tenth_of_a_unit) {
  const svgscene::testing::PixelDiff diff = compare("M20,20 L180,20 L180,180 Z", "M20,20.1 L180,20.1 L180,180 Z", kFilled, 4);
  EXPECT_GT(diff.max_channel, 2 * kNoise);
}

TEST_F(PathEditRender, added_midpoints_subdivisions_and_curved_lines_draw_the_same_path) {
  for (const char* d : kDrawings) {
    SCOPED_TRACE(d);
    // Halving a cubic is the renderer's own first subdivision: exact.
    expect_same(d, add_midpoint_anchors(d, all_indices(d)), kFilled, true);
    expect_same(d, subdivide_path_data(d), kFilled, false);
    expect_same(d, set_segment_type(d, line_indices(d), kSegmentCurve), kFilled, false);
  }
}

TEST_F(PathEditRender, joins_of_meeting_ends_draw_the_same_stroke) {
  struct Case {
    const char* d;
    int a, b;
  } cases[] = {
      {"M 20,20 C 40,0 60,40 80,20 M 80,20 Q 100,0 120,20 T 160,20", 1, 2},
      {"M 80,100 C 60,120 40,80 20,100 M 80,100 S 120,140 140,100", 0, 2},
      {"M 80,100 c -20,20 -40,-20 -60,0 m 120,0 s -40,40 -60,0", 0, 3},
      {"M 30,160 L 100,160 L 60,190 L 30,160", 0, 3},
      {"M 20,60 a 20,10 0 1 0 40,0 M 100,60 L 130,60 M 130,60 q 20,10 30,10 t 10,20", 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    expect_same(c.d, join_anchors(c.d, c.a, c.b), kStroked, false);
  }
}

TEST_F(PathEditRender, the_halves_of_a_cut_stroke_like_the_original) {
  for (const char* d : kDrawings) {
    const int count = static_cast<int>(parse_path_cmds(d).size());
    for (int index = 1; index < count; ++index) {
      const double t = index % 2 == 0 ? 0.3 : 0.75;
      const PathCut cut = cut_path_data(d, index, t, 1e5);
      if (!cut.ok) continue;  // a move
      SCOPED_TRACE(std::string(d) + " @" + std::to_string(index));
      expect_same(d, cut.first + cut.second, kStroked, false);
    }
  }
}

}  // namespace
}  // namespace svgscene
