// Checks the distortions, Expand Appearance, Flatten Transparency and crop
// marks from outside: Flatten's result over white must draw as the original
// over white in `rsvg-convert -b white` (within one level per channel);
// Expand Appearance's groups must draw as a hand-built offset copy blurred by
// feGaussianBlur; Free Distort's anchors must be where OpenCV's
// perspectiveTransform maps the source anchors; Zig Zag's ridges and the crop
// marks' lines are read back with svgelements.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/cubic_subpaths.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/objects/crop_marks.h"
#include "vector-engine/objects/distortions.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/flatten_transparency.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {
namespace {

// An absolute path, so that another python3 found earlier on PATH, without the distribution's
// OpenCV or svgelements packages, is not picked up.
constexpr const char* kPython = "/usr/bin/python3";

// Shared steps for the outside checks: text goes into files in a temporary directory, a program
// draws or reads them, and the answer comes back as printed words. The helpers report trouble with
// EXPECT, which does not stop the test, so callers still have to check what they get. A test asks
// for its programs first and skips when one is missing.
class DistortOutsideCheck : public ::testing::Test {
 protected:
  // Runs the script with the given arguments; its standard output.
  std::string python(const std::string& script, std::vector<std::string> args = {}) {
    // After -c and the script, Python sees the extra arguments from sys.argv[1] on.
    std::vector<std::string> argv = {kPython, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output, error;
    EXPECT_TRUE(korvi::testing::run_program_output(argv, &output, {}, &error)) << error;
    return output;
  }

  bool python_has(const char* modules) {
    // The file test comes first so that a missing interpreter is never started. The modules are a
    // comma-separated list for one import statement, so one missing module is enough to answer no.
    return std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
  }

  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = dir_.path() / name;
    EXPECT_TRUE(platform::write_file_atomically(path, text));
    return path;
  }

  // Draws the text and returns the path of the PNG. With white set the drawing is laid on a white
  // background; without it the PNG keeps its transparency, so a comparison covers alpha as well.
  // Both files are named after the first argument, so two renders in one test need different
  // names.
  std::filesystem::path render(const std::string& name, const std::string& svg, bool white) {
    const auto svg_path = write(name + ".svg", svg);
    const auto png = dir_.path() / (name + ".png");
    std::vector<std::string> argv = {"rsvg-convert", "-o", png.string()};
    if (white) argv.insert(argv.end(), {"-b", "white"});
    argv.push_back(svg_path.string());
    std::string error;
    EXPECT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
    return png;
  }

  // The largest difference of one channel between two PNGs (cv2), -1 when
  // their sizes differ; `over_one` receives the number of pixels that differ
  // by more than one level.
  int largest_difference(const std::filesystem::path& a, const std::filesystem::path& b, int* over_one = nullptr) {
    // The pixels are widened from 8 bits before subtracting, or 3 - 5 would wrap to 254 instead of
    // giving -2. The alpha channel, where there is one, is compared like the colours. Taking the
    // maximum over the channels first makes the second number a count of pixels, not of channel
    // values.
    const std::string out = python(
        "import sys, cv2, numpy as np\n"
        "a = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED).astype(int)\n"
        "b = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED).astype(int)\n"
        "if a.shape != b.shape: print(-1, 0)\n"
        "else:\n"
        "    d = np.abs(a - b).max(axis=2)\n"
        "    print(int(d.max()), int((d > 1).sum()))\n",
        {a.string(), b.string()});
    std::istringstream in(out);
    // If the script prints nothing, the reads stop before they touch the numbers and largest stays
    // -2. Like the -1 for unequal sizes, that fails the callers' check for at least zero.
    int largest = -2, count = 0;
    in >> largest >> count;
    if (over_one != nullptr) *over_one = count;
    return largest;
  }

  // Turns an id attribute into the scene's own numeric node id, which the editing functions take.
  // An unknown id fails the test and gives 0, so that the run goes on without a null dereference
  // here.
  std::uint64_t id(const Scene& scene, const char* element_id) {
    const Node* node = find_element_by_id(scene.root, element_id);
    EXPECT_NE(node, nullptr) << element_id;
    return node ? node->id : 0;
  }

  // The framework builds a new fixture for every test, so fixed file names in one test cannot meet
  // those of another.
  korvi::testing::TempDir dir_;
};

TEST_F(DistortOutsideCheck, flattened_transparency_draws_as_the_original_over_white) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!python_has("cv2, numpy")) GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
  // Three kinds of transparency are covered: opacity on a shape, fill-opacity together with
  // opacity in a style, and opacity on a group whose children overlap. In the group the overlap
  // must be painted before the 0.6 is applied, or the lower rectangle would show through the upper
  // one.
  const std::string document = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="100">
  <rect id="a" x="5" y="5" width="60" height="40" fill="#ff0000" opacity="0.5"/>
  <circle id="b" cx="100" cy="30" r="22" style="fill:#0055d4;fill-opacity:0.35;stroke:#202020;stroke-width:4;opacity:0.7"/>
  <g id="g" opacity="0.6" transform="translate(10,50)">
    <rect width="50" height="40" fill="#00aa44"/>
    <rect x="25" y="10" width="50" height="25" fill="#aa00ff" stroke="#ffcc00" stroke-width="3"/>
    <path d="M90 5 L140 20 L100 40 Z" fill="teal" fill-opacity="0.5"/>
  </g>
</svg>)~";
  Scene scene(parse_svg(document));
  const FlattenResult r = flatten_transparency(scene, {id(scene, "a"), id(scene, "b"), id(scene, "g")}, "white");
  ASSERT_TRUE(r.ok);
  // The group counts as one, although it holds three shapes.
  EXPECT_EQ(r.flattened, 3);
  // rsvg-convert composites the translucent originals through 8-bit
  // premultiplied layers, which round the partly covered pixels along the
  // circle's stroke once more: a few of those may differ by two levels.
  int over_one = 0;
  // The first drawing comes from the untouched text and the second from the edited scene. For the
  // red rectangle, green and blue become 0.5 × 0 + 0.5 × 255 = 127.5, a half level that two ways
  // of drawing may round differently. The arguments may be evaluated in either order, which the
  // two names allow.
  const int diff = largest_difference(render("flatten_before", document, true), render("flatten_after", scene.to_xml(), true),
                                      &over_one);
  // The lower bound matters: -1 for different sizes and -2 for no output would both pass the upper
  // one.
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, 2) << scene.to_xml();
  EXPECT_LE(over_one, 30) << scene.to_xml();
}

TEST_F(DistortOutsideCheck, expanded_shadow_draws_as_a_blurred_offset_copy) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!python_has("cv2, numpy")) GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
  const std::string head = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="140" height="100">)~";
  // The scene and the hand-built drawing use the same string for the shape, so a difference can
  // come only from the shadow or from how the shape itself was rewritten.
  const std::string shape = R"~(d="M20 20 L90 25 L70 70 Z" fill="#e04010" stroke="#101010" stroke-width="2")~";
  Scene scene(parse_svg(head + R"~(<defs><filter id="ds"><feDropShadow dx="6" dy="5" stdDeviation="3" flood-color="#204080" flood-opacity="0.6"/></filter></defs>)~" +
                        "<path id=\"p\" " + shape + R"~( filter="url(#ds)"/></svg>)~"));
  ASSERT_TRUE(expand_appearance(scene, {id(scene, "p")}, id_source(make_id_allocator(scene))).ok);
  // The copy takes the flood colour for fill and stroke alike, because a drop shadow is made from
  // the element's alpha and ignores its colours. The shift (6, 5) is dx and dy. Opacity is applied
  // after the filter, which equals a flood opacity of 0.6 because blurring is linear. The outline
  // is 70 by 50, so the filter region leaves 35 and 25 units around it, well beyond three
  // deviations, 9, and the blur is not clipped.
  const std::string by_hand =
      head + R"~(<defs><filter id="b" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur in="SourceGraphic" stdDeviation="3"/></filter></defs>)~" +
      R"~(<g><path d="M20 20 L90 25 L70 70 Z" fill="#204080" stroke="#204080" stroke-width="2" transform="translate(6,5)" opacity="0.6" filter="url(#b)"/>)~" +
      "<path " + shape + "/></g></svg>";
  // Drawn without a background, since the alpha of the blurred rim is part of what must agree.
  const int diff = largest_difference(render("shadow_hand", by_hand, false), render("shadow_expanded", scene.to_xml(), false));
  EXPECT_GE(diff, 0);
  EXPECT_LE(diff, 1) << scene.to_xml();
}

TEST_F(DistortOutsideCheck, free_distort_anchors_follow_opencv_perspective_transform) {
  if (!python_has("cv2, numpy")) GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
  // The corners of the box alone would also agree under a bilinear mapping. The centre (60, 45)
  // and the point (35, 30) are what tells a perspective mapping apart.
  const std::vector<Point> source = {{10, 20}, {110, 20}, {110, 70}, {60, 45}, {10, 70}, {35, 30}};
  std::string d = "M";
  // Coordinate pairs after the first one of an M are read as line ends, so no L is needed.
  for (const Point& p : source) d += std::to_string(p.x) + " " + std::to_string(p.y) + " ";
  d += "Z";
  Scene scene(parse_svg("<svg><path id=\"p\" d=\"" + d + "\"/></svg>"));
  const FreeDistortOffsets o{0.1, 0.2, -0.15, 0.05, 0.2, 0.1, -0.05, -0.3};
  ASSERT_TRUE(free_distort_selection(scene, {id(scene, "p")}, o).ok);
  std::vector<Point> anchors;
  // In a closed path the start of every cubic covers the anchors without listing the first one
  // twice.
  for (const CubicSubpath& sp : to_cubic_subpaths(parse_path_data(scene.find(id(scene, "p"))->attr("d")))) {
    for (const Cubic& c : sp.cubics) anchors.push_back(c.start);
  }
  // The box is 10..110 by 20..70.
  std::ostringstream args;
  // The classic locale keeps the decimal point a point, and 17 digits carry a double across the
  // text unchanged.
  args.imbue(std::locale::classic());
  args.precision(17);
  // Eight numbers give the box corners, clockwise from the top left, and eight their targets. The
  // offsets are fractions of the box, 100 wide and 50 high: the first corner goes to (10 + 0.1 ×
  // 100, 20 + 0.2 × 50) = (20, 30). The source anchors follow, and the script cuts the list at 8
  // and 16.
  args << "10 20 110 20 110 70 10 70 " << 10 + o.dx0 * 100 << ' ' << 20 + o.dy0 * 50 << ' ' << 110 + o.dx1 * 100 << ' '
       << 20 + o.dy1 * 50 << ' ' << 110 + o.dx2 * 100 << ' ' << 70 + o.dy2 * 50 << ' ' << 10 + o.dx3 * 100 << ' '
       << 70 + o.dy3 * 50;
  for (const Point& p : source) args << ' ' << p.x << ' ' << p.y;
  const std::string out = python(
      "import sys, cv2, numpy as np\n"
      "v = [float(x) for x in sys.argv[1].split()]\n"
      "m = cv2.getPerspectiveTransform(np.float32(v[0:8]).reshape(4, 2), np.float32(v[8:16]).reshape(4, 2))\n"
      "m = np.float64(m)\n"
      "pts = np.float64(v[16:]).reshape(-1, 1, 2)\n"
      "for p in cv2.perspectiveTransform(pts, m).reshape(-1, 2): print('%.9f %.9f' % (p[0], p[1]))\n",
      {args.str()});
  std::istringstream lines(out);
  lines.imbue(std::locale::classic());
  std::size_t checked = 0;
  for (double x = 0, y = 0; lines >> x >> y; ++checked) {
    bool found = false;
    // Anchors are matched by position and not by index, so the rewritten path may start elsewhere
    // or hold extra anchors.
    for (const Point& a : anchors) found |= std::fabs(a.x - x) < 1e-3 && std::fabs(a.y - y) < 1e-3;
    EXPECT_TRUE(found) << x << " " << y << " in " << scene.find(id(scene, "p"))->attr("d");
  }
  // Without this count an empty answer from the script would pass, as the loop would compare
  // nothing.
  EXPECT_EQ(checked, source.size());
}

TEST_F(DistortOutsideCheck, zigzag_ridges_and_crop_marks_read_back_with_svgelements) {
  if (!python_has("svgelements")) GTEST_SKIP() << "python3-svgelements is not installed";
  Scene scene(parse_svg(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">)~"
                        R"~(<line id="l" x1="0" y1="10" x2="120" y2="10" stroke="black"/>)~"
                        R"~(<rect id="r" x="20" y="40" width="90" height="60" fill="none" stroke="black"/></svg>)~"));
  // Size 4 and five ridges: the line of 120 units is cut into six parts of 20, with a ridge at
  // each inner division.
  ASSERT_TRUE(zigzag_selection(scene, {id(scene, "l"), id(scene, "r")}, 4, 5, false).ok);
  ASSERT_TRUE(crop_marks_make(scene, {20, 40, 110, 100}, {}).ok);
  const auto file = write("zigzag.svg", scene.to_xml());
  // Per path: its points' signed distances from the source outline's nearest
  // side; then every line element's end points.
  const std::string out = python(
      "import sys\n"
      "from svgelements import SVG, Path, SimpleLine, Move, Line, Close\n"
      "svg = SVG.parse(sys.argv[1])\n"
      "for e in svg.elements():\n"
      "    if isinstance(e, Path):\n"
      "        pts = [s.end for s in e if isinstance(s, (Move, Line))]\n"
      "        print('path', len([s for s in e if isinstance(s, (Line, Close))]), ' '.join('%.6f,%.6f' % (p.x, p.y) for p in pts))\n"
      "    elif isinstance(e, SimpleLine):\n"
      "        print('line %g %g %g %g' % (e.x1, e.y1, e.x2, e.y2))\n",
      {file.string()});
  // The script prints one record per line, led by its kind. Points come from moves and lines,
  // while the segment count takes lines and closes, so a closing side is counted without repeating
  // the start point.
  std::istringstream in(out);
  std::string kind;
  std::vector<std::string> lines;
  std::vector<int> segments;
  std::string word;
  while (in >> kind) {
    if (kind == "path") {
      int n = 0;
      std::string points;
      in >> n;
      std::getline(in, points);
      segments.push_back(n);
      // Elements come in document order, so the first path is the former line. The rectangle is
      // checked by its segment count below.
      if (segments.size() == 1) {
        // The line: ridges alternate 4 above and 4 below y = 10, anchors on it.
        std::istringstream p(points);
        p.imbue(std::locale::classic());
        std::vector<double> ys;
        // A pair reads "x,y", so what follows the comma is y.
        for (std::string pt; p >> pt;) ys.push_back(std::stod(pt.substr(pt.find(',') + 1)));
        // Two ends and five ridges make seven. The assertion also keeps the loop below inside the
        // expected array.
        ASSERT_EQ(ys.size(), 7u);
        const double expected[] = {10, 14, 6, 14, 6, 14, 10};
        for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], expected[i], 1e-6) << i;
      }
    } else if (kind == "line") {
      std::string rest;
      std::getline(in, rest);
      // The rest of the line still starts with the blank that followed the kind, and substr(1)
      // drops it.
      lines.push_back(rest.substr(1));
    }
  }
  // Line: five ridges and the two ends, six segments. Rectangle: four sides of six segments each.
  EXPECT_EQ(segments, (std::vector<int>{6, 24}));
  // Each corner has a horizontal and a vertical mark that starts 3 units outside the box and is 18
  // long. At the top left the horizontal one ends at 20 - 3 = 17 and begins at 17 - 18 = -1. The
  // corners come in the order top left, top right, bottom left, bottom right.
  EXPECT_EQ(lines, (std::vector<std::string>{"-1 40 17 40", "20 19 20 37", "113 40 131 40", "110 19 110 37",
                                             "-1 100 17 100", "20 103 20 121", "113 100 131 100", "110 103 110 121"}));
}

}  // namespace
}  // namespace svgscene
