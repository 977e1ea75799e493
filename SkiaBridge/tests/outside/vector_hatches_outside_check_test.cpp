// Hatch fills, Reset Bounding Box and Subdivide checked from outside: the
// saved hatched document is well-formed for xmllint and draws in
// rsvg-convert and Inkscape as our renderer draws it; after Reset Bounding
// Box and Subdivide rsvg-convert draws the document as before and
// Inkscape's --query-all finds the axis-aligned boxes we compute.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "SkiaBridge/vector-facade/hatches.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/tests/rsvg_compare.h"

namespace skiabridge {

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

// Has to agree with the width, height and viewBox written out in document(), since the pixel
// allowances are computed from it.
constexpr int kSide = 240;

// Puts the body into a single titled layer group. The viewBox equals the size, so one user unit is
// one pixel. The body is inserted as it stands, so it must already be valid markup.
std::string document(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"240\" viewBox=\"0 0 240 240\">"
         "<g id=\"L1\"><title>Layer 1</title>" + body + "</g></svg>";
}

// A five-pointed star around (120, 120).
std::string star_points() {
  // Even steps lie on radius 105 and odd ones on 45, 36 degrees apart, starting straight up. Step
  // 0 gives (120, 15) and step 1, at -54 degrees, about (146.45, 83.59). The trailing space after
  // the last point is allowed in a points list.
  std::string points;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 45 : 105;
    const double a = -M_PI / 2 + i * M_PI / 5;
    points += platform::format_shortest(120 + r * std::cos(a)) + "," + platform::format_shortest(120 + r * std::sin(a)) + " ";
  }
  return points;
}

// Checks that the file parses as XML, not that it is valid SVG. With --noout nothing is printed
// for a good file, and the error text is for the caller's failure message.
bool xml_well_formed(const std::filesystem::path& file, std::string* error) {
  return run_program({"xmllint", "--noout", file.string()}, {}, error);
}

// Renders with a white background because the other renderers are told to paint white as well;
// transparent pixels on one side would count as differences. A failed render or write is recorded
// and the path is still returned.
std::filesystem::path ours_png(const std::filesystem::path& dir, const std::string& name, const std::string& svg) {
  svgexport::RenderOptions options;
  options.white_background = true;
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_TRUE(svgexport::render_png(svg, {}, options, &png, nullptr, nullptr, nullptr, &error)) << error;
  const auto path = dir / (name + "_ours.png");
  EXPECT_TRUE(platform::write_file_atomically(path, std::string(png.begin(), png.end())));
  return path;
}

// HOME points into the test's folder, so Inkscape's profile does not come from or go to the user's
// own. The SVG is written as name.svg, which for "hatched" replaces the file the test wrote
// earlier with the same text.
std::filesystem::path inkscape_png(const std::filesystem::path& dir, const std::string& name, const std::string& svg) {
  const auto svg_path = dir / (name + ".svg");
  const auto png_path = dir / (name + "_inkscape.png");
  EXPECT_TRUE(platform::write_file_atomically(svg_path, svg));
  std::string error;
  EXPECT_TRUE(run_program({"inkscape", "--export-type=png", "--export-filename=" + png_path.string(),
                           "--export-background=#ffffff", "--export-background-opacity=1", svg_path.string()},
                          {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  return png_path;
}

// Prepares everything in its constructor: load, hatch, save, then derive the unclipped text from
// the saved one. The steps use EXPECT because the fatal ASSERT macros cannot return from a
// constructor, so a test still has to check what it got.
struct HatchedStar {
  WexoSkiaModel model;
  std::string saved;
  std::string unclipped;  // the same without the clip: what a missing clip would draw
  HatchedStar() {
    EXPECT_TRUE(model.loadMasterSVG(document("<polygon data-wexo-nid=\"1\" points=\"" + star_points() +
                                             "\" fill=\"#f4e3c0\" stroke=\"none\"/>")));
    // One selected shape has to yield exactly one result. The 9-unit spacing is wider than the
    // 5-unit dots, so the background shows between them, and the 30 degree angle puts a rotation
    // into the saved hatch.
    const auto made = model.hatches().applyHatchToSelection(
        {"1"}, R"~({"id":"dots","markup":"<circle cx='3' cy='3' r='2.5' fill='#1a4d8f'/>","spacing":9,"angle":30})~");
    EXPECT_TRUE(made && made->size() == 1);
    saved = *model.serializeMasterForSave();
    unclipped = saved;
    // The searched text is 17 characters long, so at + 17 is the first character of the clip's id
    // and the next quote closes the attribute. For clip-path="url(#c)" with its leading space the
    // quote is at offset 19, and 20 characters are erased. Just the first such attribute goes.
    // Without one, unclipped stays equal to saved and the missing-clip comparison in the test
    // fails.
    const auto at = unclipped.find(" clip-path=\"url(#");
    if (at != std::string::npos) unclipped.erase(at, unclipped.find('"', at + 17) + 1 - at);
  }
};

TEST(VectorHatchesOutsideCheck, saved_hatch_is_well_formed_and_draws_as_ours_in_rsvg_and_inkscape) {
  // Inkscape is not in this list, so a machine without it still runs the well-formedness and
  // rsvg-convert checks.
  for (const char* tool : {"xmllint", "rsvg-convert", "compare"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  korvi::testing::TempDir dir;
  HatchedStar star;
  // Without this, a save that lost the hatch would be drawn alike on both sides and the comparison
  // would prove nothing about hatches.
  ASSERT_NE(star.saved.find("wexo-hatch-fill"), std::string::npos);
  ASSERT_TRUE(platform::write_file_atomically(dir / "hatched.svg", star.saved));
  std::string error;
  EXPECT_TRUE(xml_well_formed(dir / "hatched.svg", &error)) << error;

  const long long pixels = static_cast<long long>(kSide) * kSide;
  const auto ours = ours_png(dir.path(), "hatched", star.saved);
  const auto rsvg = svgscene::testing::rsvg_render(dir.path(), "hatched_rsvg", star.saved, {"-b", "white"});
  const long long vs_rsvg = svgscene::testing::differing_png_pixels(ours, rsvg, "1%");
  // A negative count would satisfy the upper bound below, so it has to be ruled out first.
  ASSERT_GE(vs_rsvg, 0);
  // Edges of a few hundred dots antialias a little differently; a missing
  // or wrong clip changes far more.
  const long long missing_clip = svgscene::testing::differing_png_pixels(
      ours, svgscene::testing::rsvg_render(dir.path(), "unclipped", star.unclipped, {"-b", "white"}), "1%");
  ::testing::Test::RecordProperty("differing_from_rsvg", static_cast<int>(vs_rsvg));
  ::testing::Test::RecordProperty("differing_without_clip", static_cast<int>(missing_clip));
  // The side of 240 gives 57600 pixels, and a fiftieth of that is 1152, or two percent.
  EXPECT_LT(vs_rsvg, pixels / 50) << "of " << pixels;
  // Tests the test itself: the unclipped drawing must differ by far more than the accepted noise.
  // With 200 pixels of noise the unclipped one needs more than 600 + 1152 = 1752.
  EXPECT_GT(missing_clip, vs_rsvg * 3 + pixels / 50) << "the check could not tell a missing clip";

  // Reached after the rsvg-convert checks, so their failures are already recorded when the test
  // ends here as skipped.
  if (!program_on_path("inkscape")) GTEST_SKIP() << "Inkscape is not installed";
  const long long vs_inkscape =
      svgscene::testing::differing_png_pixels(ours, inkscape_png(dir.path(), "hatched", star.saved), "1%");
  // As with rsvg-convert, a negative count must not slip under the limit.
  ASSERT_GE(vs_inkscape, 0);
  ::testing::Test::RecordProperty("differing_from_inkscape", static_cast<int>(vs_inkscape));
  EXPECT_LT(vs_inkscape, pixels / 50) << "of " << pixels;
}

// "id,x,y,w,h" lines of Inkscape's --query-all.
std::map<std::string, svgscene::Rect> inkscape_boxes(const std::filesystem::path& dir, const std::string& svg) {
  // Returns the boxes keyed by element id, in the units Inkscape prints. Lines that do not parse
  // are passed over silently, so the caller has to check that the ids it needs are present.
  const auto path = dir / "query.svg";
  EXPECT_TRUE(platform::write_file_atomically(path, svg));
  std::string out, error;
  EXPECT_TRUE(run_program_output({"inkscape", "--query-all", path.string()}, &out, {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::map<std::string, svgscene::Rect> boxes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    std::string part;
    while (std::getline(fields, part, ',')) parts.push_back(part);
    // Drops other output mixed into the listing. An id that itself contains a comma would split
    // into more than five parts and be dropped too.
    if (parts.size() != 5) continue;
    double v[4];
    bool read = true;
    // Once one number fails, the && stops further parsing and leaves the rest of v unset, which is
    // why v is not touched unless read is still true.
    for (int i = 0; i < 4; ++i) read = read && platform::parse_double(parts[i + 1], &v[i]);
    if (!read) continue;
    svgscene::Rect r;
    // Turns position and size into two corners: a line with 10,20,30,40 becomes x0 = 10, y0 = 20,
    // x1 = 40, y1 = 60. Should an id come twice, the later line wins.
    r.add_point(v[0], v[1]);
    r.add_point(v[0] + v[2], v[1] + v[3]);
    boxes[parts[0]] = r;
  }
  return boxes;
}

// Both edits run in sequence on one model, and both results are compared with the drawing from
// before the first. The shapes carry a rotation, a general matrix and a skew, so the edits have to
// deal with more than simple moves.
TEST(VectorHatchesOutsideCheck, reset_bounding_box_and_subdivide_draw_the_same_with_inkscapes_boxes) {
  for (const char* tool : {"xmllint", "rsvg-convert", "compare"}) {
    if (!program_on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(document(
      R"~(<rect id="r" data-wexo-nid="1" x="40" y="30" width="90" height="50" transform="rotate(30 85 55)" fill="#c33"/>)~"
      R"~(<ellipse id="e" data-wexo-nid="2" cx="150" cy="160" rx="50" ry="25" transform="matrix(1,0.3,-0.4,1,40,-30)" fill="#36c"/>)~"
      R"~(<path id="p" data-wexo-nid="3" d="M20 200C40 150 90 240 110 190L60 230Z" transform="skewX(15)" fill="#393"/>)~")));
  // Must be saved before resetBoundingBox, which changes the model and would leave nothing to
  // compare with.
  const std::string before = *model.serializeMasterForSave();
  korvi::testing::TempDir dir;
  std::string error;
  ASSERT_EQ(model.structure().resetBoundingBox({"1", "2", "3"}).size(), 3u);
  const std::string reset = *model.serializeMasterForSave();
  ASSERT_TRUE(platform::write_file_atomically(dir / "reset.svg", reset));
  EXPECT_TRUE(xml_well_formed(dir / "reset.svg", &error)) << error;
  // Unchanged shapes would pass the drawing comparison as well. The absence of any transform shows
  // that the coordinates themselves took it over.
  EXPECT_EQ(reset.find("transform="), std::string::npos);
  // Up to 59 of the 57600 pixels may differ, room for edges that shift slightly when a rotation or
  // skew is worked into rounded coordinates.
  EXPECT_LT(svgscene::testing::rsvg_differing_pixels(dir.path(), "reset", before, reset, {}, "1%"), 60);

  // Subdivide gets whatever the model has selected after the reset. The count of three below
  // confirms that the selection still covers all the shapes.
  const std::vector<std::string> all = model.masterSelectionNids();
  ASSERT_EQ(model.pathEdits().subdividePaths(all).size(), 3u);
  const std::string split = *model.serializeMasterForSave();
  ASSERT_TRUE(platform::write_file_atomically(dir / "split.svg", split));
  EXPECT_TRUE(xml_well_formed(dir / "split.svg", &error)) << error;
  // Compared with the original document and not with the reset one, so errors from the two steps
  // add up against the same limit.
  EXPECT_LT(svgscene::testing::rsvg_differing_pixels(dir.path(), "split", before, split, {}, "1%"), 60);

  if (!program_on_path("inkscape")) GTEST_SKIP() << "Inkscape is not installed";
  const std::map<std::string, svgscene::Rect> theirs = inkscape_boxes(dir.path(), split);
  for (const char* id : {"r", "e", "p"}) {
    const svgscene::Node* node = nullptr;
    // Searches the tree with an explicit stack and stops at the first match. The pointers lead
    // into the model's own scene, so the model must not be edited while they are in use.
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty() && node == nullptr) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == id) node = n;
      for (const svgscene::Node& c : n->children) stack.push_back(&c);
    }
    ASSERT_NE(node, nullptr) << id;
    // Bounds taken from the path data alone equal the drawn box because no transform remains. The
    // shapes have a fill and no stroke, so the box Inkscape reports has no stroke width added
    // either.
    const svgscene::Rect ours = svgscene::path_bounds(svgscene::parse_path_data(node->attr("d")));
    // Comes before at(), which would throw for an id that Inkscape did not list.
    ASSERT_TRUE(theirs.count(id)) << id;
    const svgscene::Rect& box = theirs.at(id);
    // All four edges are compared, so a box of the right size in the wrong place fails. The 0.01
    // leaves room for number formatting and for the two ways of computing curve extremes.
    EXPECT_NEAR(box.x0, ours.x0, 0.01) << id;
    EXPECT_NEAR(box.y0, ours.y0, 0.01) << id;
    EXPECT_NEAR(box.x1, ours.x1, 0.01) << id;
    EXPECT_NEAR(box.y1, ours.y1, 0.01) << id;
  }
}

}  // namespace
}  // namespace skiabridge
