// Brush strokes checked from outside: a stroke group and its Expand draw
// alike in rsvg-convert (ImageMagick's `compare -metric AE`, no fuzz), as do
// Inkscape's symbol libraries with every use expanded and art painted with
// Inkscape's stock patterns; copied markup with its definitions draws like
// the document it came from; stamp origins sit at the arc lengths that
// svgelements measures along the spine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/effects/arc_sampler.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/effects/copied_definitions.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/rsvg_compare.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The counter sits behind a shared pointer, so copies of the returned function go on counting
// together: stroke1, stroke2 and so on. Each call of counting_ids starts again at 1.
IdSource counting_ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "stroke" + std::to_string(++*n); };
}

// Holds what the comparisons share: building a stroke into a scene, expanding it and counting the
// pixels that differ. A test takes the scene's text before it calls expanded, because expanding
// changes the scene itself.
class BrushStrokesOutsideCheck : public ::testing::Test {
 protected:
  // A skip raised here also keeps the test body from running, so the tests below need no check of
  // their own for these two programs.
  void SetUp() override {
    if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
    if (!korvi::testing::program_on_path("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  }

  // Pixels that differ at all.
  long long differing_pixels(const std::string& name, const std::string& before, const std::string& after) {
    return testing::rsvg_differing_pixels(dir_.path(), name, before, after);
  }

  // Inserts a stroke group built along the spine as the last child of the
  // document's svg element.
  static void add_stroke(Scene& scene, const std::string& spine, const std::string& markup, const ArtBox& box,
                         double spacing) {
    // The ASSERT macros return from the function they stand in, so this helper has to be void, and
    // a failure here ends the helper but not the test that called it.
    BrushDef def;
    def.markup = markup;
    def.spacing = spacing;
    const std::unique_ptr<ArcSampler> sampler = ArcSampler::from_path_data(spine);
    ASSERT_TRUE(sampler);
    const BrushStrokeInfo info{spine, "b", "{}", ""};
    BrushStrokeBuild build = build_brush_stroke(*sampler, box, def, counting_ids(), &info, nullptr, nullptr);
    ASSERT_TRUE(build.ok) << build.error;
    Node* svg = scene.svg_root();
    ASSERT_NE(svg, nullptr);
    Transaction tx = scene.begin("Brush");
    // The child count as the index puts the group after the last child, so it is painted on top of
    // the rest. The group is moved out of build, which must not be read for it afterwards.
    ASSERT_NE(tx.insert(svg->id, svg->children.size(), std::move(build.group)), 0u);
    scene.commit(tx);
  }

  // The stroke groups of the scene expanded; the scene's text after.
  static std::string expanded(Scene& scene, std::int32_t* uses) {
    std::vector<std::uint64_t> groups;
    collect_brush_strokes(scene.root, groups);
    const ExpandBrushResult result = expand_brush_strokes(scene, groups, "");
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(result.ok) << result.error;
    *uses = result.uses;
    return scene.to_xml();
  }

  // GoogleTest makes a new fixture object for each test, so no two tests share this directory.
  korvi::testing::TempDir dir_;
};

// The leaf is drawn through a viewBox of 10 units shown at 20, so the expansion has to reproduce a
// scale of 2 as well as the gradient reference.
TEST_F(BrushStrokesOutsideCheck, a_stroke_group_of_symbol_uses_draws_as_its_expansion) {
  Scene scene(parse_svg(R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="240" height="120">
  <rect width="240" height="120" fill="#fff"/>
  <defs><symbol id="leaf" viewBox="0 0 10 10"><path d="M0 5Q5 0 10 5Q5 10 0 5Z" fill="#2a7"/><circle cx="5" cy="5" r="1" fill="#fff"/></symbol>
  <linearGradient id="shade"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient></defs>
</svg>)~"));
  add_stroke(scene, "M20 60C60 0 120 120 220 60",
             "<use xlink:href='#leaf' width='20' height='20'/><rect x='8' y='8' width='4' height='4' fill='url(#shade)'/>",
             ArtBox{0, 0, 20, 20}, 20);
  const std::string before = scene.to_xml();
  std::int32_t uses = 0;
  const std::string after = expanded(scene, &uses);
  // The spine's ends are 200 apart and the spacing is 20, which leaves room for about ten stamps.
  // A count above 5 shows that the comparison covers a whole row of them.
  EXPECT_GT(uses, 5);
  // Equal pixels would prove nothing if the uses were still there, so their absence is checked
  // first.
  EXPECT_EQ(after.find("<use"), std::string::npos);
  EXPECT_EQ(differing_pixels("leaf", before, after), 0);
}

TEST_F(BrushStrokesOutsideCheck, inkscape_symbol_libraries_draw_the_same_with_every_use_expanded) {
  const std::filesystem::path folder = "/usr/share/inkscape/symbols";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "Inkscape's symbol libraries are not installed";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".svg") continue;
    ++files;
    std::string text = read_text(entry.path());
    // Every symbol placed once in a grid inside one stroke group.
    Scene probe(parse_svg(text));
    std::vector<std::string> ids;
    // Walks the tree with a stack of pointers into probe, which has to stay alive and unchanged
    // until the stack is empty. The ids are copied out as strings, and their order only decides
    // the place in the grid.
    std::vector<const Node*> stack{&probe.root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      // A symbol without an id cannot be the target of a use, so it is left out.
      if (n->type == NodeType::element && local_name(n->tag) == "symbol" && !n->attr("id").empty()) {
        ids.push_back(n->attr("id"));
      }
      for (const Node& child : n->children) stack.push_back(&child);
    }
    ASSERT_FALSE(ids.empty()) << entry.path();
    // The group is written by hand with the class and spine attribute of a stroke group, so that
    // the library's symbols go straight into the expansion without a brush being laid out.
    std::string uses = "<g class=\"wexo-brush-stroke\" data-wexo-brush-spine=\"M0 0H10\">";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Fifteen columns at a pitch of 60, with symbols 50 wide, leave gaps of 10. Index 17 gives
      // column 2 and row 1, so x is 120 and y is 60.
      uses += "<use xlink:href=\"#" + ids[i] + "\" x=\"" + std::to_string(60 * (i % 15)) + "\" y=\"" +
              std::to_string(60 * (i / 15)) + "\" width=\"50\" height=\"50\"/>";
    }
    uses += "</g>";
    // The last closing tag is the root's own, even when the library holds nested svg elements.
    const std::size_t end = text.rfind("</svg>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, uses);
    Scene scene(parse_svg(text));
    // Taken from the parsed scene and not from the file's text, so that both pictures come from
    // the same writer and differ by the expansion alone.
    const std::string before = scene.to_xml();
    std::int32_t replaced = 0;
    const std::string after = expanded(scene, &replaced);
    // The count may be higher than the number of ids, since a symbol can hold uses of its own.
    EXPECT_GE(replaced, static_cast<std::int32_t>(ids.size())) << entry.path();
    EXPECT_EQ(differing_pixels(entry.path().stem().string(), before, after), 0) << entry.path();
  }
  // Without this a folder that holds no SVG file would pass with nothing compared.
  EXPECT_GT(files, 0);
}

TEST_F(BrushStrokesOutsideCheck, art_painted_with_inkscape_patterns_draws_as_its_expansion) {
  const std::filesystem::path file = "/usr/share/inkscape/paint/patterns.svg";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "Inkscape's patterns are not installed";
  std::string text = read_text(file);
  // The library's own drawing is covered; only the stroke shows.
  const std::size_t end = text.rfind("</svg>");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>");
  Scene scene(parse_svg(text));
  for (const char* id : {"Strips1_1", "Ermine"}) {
    if (testing::by_element_id(scene.root, id) == nullptr) GTEST_SKIP() << "pattern " << id << " is missing";
  }
  // The art is 30 wide and the stamps are 40 apart. It fills one shape from each pattern and holds
  // no use element, so the number of uses is not checked below.
  add_stroke(scene, "M40 300C200 100 400 500 600 300",
             "<rect width='30' height='30' fill='url(#Strips1_1)' stroke='#000'/>"
             "<circle cx='15' cy='15' r='8' fill='url(#Ermine)'/>",
             ArtBox{0, 0, 30, 30}, 40);
  const std::string before = scene.to_xml();
  std::int32_t uses = 0;
  const std::string after = expanded(scene, &uses);
  EXPECT_EQ(differing_pixels("patterns", before, after), 0);

  // The stroke copied out with its definitions draws like the document.
  std::vector<std::uint64_t> groups;
  // The scene above is already expanded, so the stroke group is looked for in a new parse of the
  // text saved before that.
  Scene again(parse_svg(before));
  std::vector<const Node*> stack{&again.root};
  const Node* stroke = nullptr;
  // The search ends at the first stroke group it meets. The pointer it leaves points into the tree
  // of again.
  while (!stack.empty() && stroke == nullptr) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::element && is_brush_stroke(*n)) stroke = n;
    for (const Node& child : n->children) stack.push_back(&child);
  }
  ASSERT_NE(stroke, nullptr);
  const std::string markup = to_xml(*stroke);
  const std::string defs = defs_markup_for(again.root, markup, 262144);
  // The markup only names the two patterns, so finding them here shows that their definitions were
  // gathered from the document.
  EXPECT_NE(defs.find("Strips1_1"), std::string::npos);
  EXPECT_NE(defs.find("Ermine"), std::string::npos);
  const Node* svg = again.svg_root();
  // The copy declares the document's prefixes, which its definitions use.
  std::string open = "<svg";
  for (const Attr& attr : svg->attrs) {
    // A find from the end limited to position 0 tests for a prefix. Width, height and viewBox are
    // kept so that both pictures have the same size and the same mapping of units.
    if (attr.qname == "xmlns" || attr.qname.rfind("xmlns:", 0) == 0 || attr.qname == "width" ||
        attr.qname == "height" || attr.qname == "viewBox") {
      open += " " + attr.qname + "=\"" + attr.value + "\"";
    }
  }
  open += ">";
  // The white rectangle takes the place of the cover that the document has over the library's
  // drawing. The stroke follows it and is painted on top.
  const std::string copied = open + "<defs>" + defs + "</defs><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" +
                             markup + "</svg>";
  EXPECT_EQ(differing_pixels("copied", before, copied), 0);
}

// Samples the path at 20001 points and adds up the chords between them. For each distance it steps
// to the chord that contains it and interpolates: with 16 at one point and 18 at the next, 17
// falls halfway. The index j never goes back, so the distances must be given in ascending order. A
// distance beyond the end gives the last point.
constexpr const char* kArcLengthScript = R"PY(
import sys
from svgelements import Path
path = Path(sys.argv[1])
n = 20000
points = [path.point(i / n) for i in range(n + 1)]
total = [0.0]
for a, b in zip(points, points[1:]):
    total.append(total[-1] + abs(complex(b.x - a.x, b.y - a.y)))
out = []
j = 0
for d in map(float, sys.argv[2:]):
    while j < n and total[j + 1] < d:
        j += 1
    seg = total[j + 1] - total[j] if j < n else 0
    t = (d - total[j]) / seg if seg > 0 else 0
    a, b = points[j], points[min(j + 1, n)]
    out.append("%.6f %.6f" % (a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t))
print("\n".join(out))
)PY";

TEST_F(BrushStrokesOutsideCheck, stamp_origins_sit_at_the_arc_lengths_svgelements_measures) {
  if (!korvi::testing::program_on_path(kPython)) GTEST_SKIP() << "python3 is not installed";
  std::string probe;
  // Importing the module in a process of its own tells a missing package, which skips the test,
  // from a wrong measurement, which fails it.
  if (!korvi::testing::run_program_output({kPython, "-c", "import svgelements"}, &probe)) {
    GTEST_SKIP() << "python3-svgelements is not installed";
  }
  // Two joined curves and a straight line, so that the distance has to carry on across segments of
  // different kinds.
  const std::string spine = "M10 80C40 10 65 10 95 80S150 150 180 80L230 40";
  const std::unique_ptr<ArcSampler> sampler = ArcSampler::from_path_data(spine);
  ASSERT_TRUE(sampler);
  BrushDef def;
  def.markup = "<rect width='4' height='4'/>";
  def.spacing = 17;
  // With no turning along the spine and this rotation centre, the translation of a stamp is
  // expected to be the spine point itself, which is what the script prints.
  def.follow = false;
  def.rotCenterX = 0;
  def.rotCenterY = 100;
  const std::vector<BrushStamp> stamps = brush_stamp_layout(*sampler, ArtBox{0, 0, 4, 4}, def, nullptr);
  // The ends of the spine are about 224 apart, so steps of 17 give at least 14 stamps.
  ASSERT_GT(stamps.size(), 10u);
  std::vector<std::string> argv = {kPython, "-c", kArcLengthScript, spine};
  // Stamp i is expected at 17 times i, so this factor must match the spacing set above. The list
  // ascends, as the script requires.
  for (std::size_t i = 0; i < stamps.size(); ++i) argv.push_back(std::to_string(17.0 * static_cast<double>(i)));
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(argv, &output));
  std::istringstream lines(output);
  // The script prints one pair for each distance in the order given, so reading pair by pair keeps
  // step with the stamps.
  for (const BrushStamp& stamp : stamps) {
    double want_x = 0;
    double want_y = 0;
    ASSERT_TRUE(lines >> want_x >> want_y) << output;
    const std::string_view transform = stamp.transform;
    const std::size_t comma = transform.find(',');
    ASSERT_TRUE(transform.starts_with("translate(") && comma != std::string_view::npos) << stamp.transform;
    // The word translate and its bracket take 10 characters, so x starts at index 10 and y right
    // after the comma.
    const double x = korvi::testing::leading_number(transform.substr(10));
    const double y = korvi::testing::leading_number(transform.substr(comma + 1));
    // The script measures short chords and not the curve itself, so the match is to within 0.01
    // and not exact.
    EXPECT_NEAR(x, want_x, 0.01) << stamp.transform;
    EXPECT_NEAR(y, want_y, 0.01) << stamp.transform;
  }
}

}  // namespace
}  // namespace svgscene
