// Checks the vector facade's Pathfinder and clipboard from outside: each
// operation's result, drawn by rsvg-convert, against Inkscape's own
// path-union, path-difference, path-intersection, path-exclusion and
// path-division of the same document; and copied SVG that xmllint accepts
// and Inkscape draws as rsvg-convert does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/png_diff.h"

namespace skiabridge {

namespace {

// Unpainted shapes: Inkscape's results keep the style attribute only, so
// both sides draw them black and the outlines alone are compared.
constexpr const char* kOverlap = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="100" viewBox="0 0 120 100">
<rect id="a" x="10" y="10" width="60" height="50"/>
<path id="b" d="M70 25 C86.6 25 100 38.4 100 55 C100 71.6 86.6 85 70 85 C53.4 85 40 71.6 40 55 C40 38.4 53.4 25 70 25 Z"/>
</svg>
)~";
// Division: Inkscape cuts the bottom object by the top one and drops the
// top's own outside, so the top lies inside for the two to draw alike.
constexpr const char* kInside = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="100" viewBox="0 0 120 100">
<rect id="a" x="10" y="10" width="90" height="80"/>
<rect id="b" x="30" y="30" width="30" height="20" transform="rotate(10 45 40)"/>
</svg>
)~";

// One row pairs the facade's name for an operation with the matching Inkscape action and the
// document both are applied to. The inkscape name also serves as the stem of the input, result and
// PNG files, so it has to be unique within the table.
struct Operation {
  const char* ours;
  const char* inkscape;
  const char* source;
};

// Adding a row is enough to cover another operation, provided its source has elements with the ids
// a and b, since both the Inkscape action list and the facade call select by those ids.
const Operation kOperations[] = {
    {"unite", "path-union", kOverlap},
    {"subtract", "path-difference", kOverlap},
    {"intersect", "path-intersection", kOverlap},
    {"exclude", "path-exclusion", kOverlap},
    {"divide", "path-division", kInside},
};

// A file that cannot be opened gives an empty string and no error, so callers have to test for
// emptiness.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

// The search resumes one character after a hit, so overlapping matches would count separately. The
// text it is used for here, "<path", cannot overlap itself.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Zoom 2 turns a 120 × 100 page into 240 × 200 pixels, which makes small outline differences
// easier to see. The result is both recorded and returned, so a caller can stop before comparing a
// PNG that was never written.
bool render(const std::filesystem::path& svg, const std::filesystem::path& png) {
  std::string error;
  const bool ok = korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", png.string(), svg.string()}, {}, &error);
  EXPECT_TRUE(ok) << "rsvg-convert failed on " << svg << ": " << error;
  return ok;
}

// Inkscape's result of every operation, made once per run.
std::filesystem::path inkscape_results() {
  // The digest is taken over the action names and the source documents in table order. Editing,
  // adding or reordering rows therefore leads to another folder and not to results made from older
  // input.
  std::string version;
  for (const Operation& op : kOperations) version += std::string(op.inkscape) + op.source;
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder(
      "pathfinder-inkscape", korvi::testing::fixture_digest(version));
  std::string why;
  // The callback reports the first failure through reason and stops there. Results are accepted
  // only as a complete set, because the test afterwards expects a file for each row.
  const bool made = korvi::testing::make_fixture_once(
      folder, "results",
      [&](std::string* reason) {
        for (const Operation& op : kOperations) {
          const std::filesystem::path in = folder / (std::string(op.inkscape) + "-in.svg");
          const std::filesystem::path out = folder / (std::string(op.inkscape) + ".svg");
          if (!platform::write_file_atomically(in, op.source)) {
            *reason = "cannot write " + in.string();
            return false;
          }
          // Inkscape runs the actions from left to right, so the order matters: select, combine,
          // set the export options, then export. For the first row this reads
          // select-by-id:a,b;path-union;export-plain-svg;export-filename: with the output path,
          // and last export-do, which writes the file.
          const std::string actions = std::string("select-by-id:a,b;") + op.inkscape +
                                      ";export-plain-svg;export-filename:" + out.string() + ";export-do";
          // HOME is the fixture folder, so the user's own Inkscape preferences do not influence
          // the results.
          if (!korvi::testing::run_program({"inkscape", "--actions=" + actions, in.string()},
                                           {"HOME=" + folder.string(), "PATH=/usr/bin:/bin"}, reason)) {
            return false;
          }
        }
        return true;
      },
      &why);
  EXPECT_TRUE(made) << "Inkscape could not run the Pathfinder: " << why;
  // An empty path tells the caller that there is nothing to compare with. Returning the folder
  // regardless would make the test fail later on missing files and hide the real cause.
  return made ? folder : std::filesystem::path();
}

// Returns the nids in the order of the ids asked for, whatever their order in the document. An id
// that is not found adds nothing, so the result can be shorter than the request. Elements need
// their data-wexo-nid before this is called, or the attribute read here is empty.
std::vector<std::string> nids_of(WexoSkiaModel& model, std::initializer_list<const char*> ids) {
  std::vector<std::string> nids;
  for (const char* id : ids) {
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* node = stack.back();
      stack.pop_back();
      if (node->type == svgscene::NodeType::element && node->attr("id") == id) nids.push_back(node->attr("data-wexo-nid"));
      for (const svgscene::Node& child : node->children) stack.push_back(&child);
    }
  }
  return nids;
}

// Each operation starts from a freshly loaded model, so the result of one cannot become the input
// of the next. The number of pieces is compared first and then the drawing, since a wrong split
// can still paint the same area.
TEST(VectorPathfinderOutsideCheck, results_draw_as_inkscapes_pathfinder_draws) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path theirs = inkscape_results();
  ASSERT_FALSE(theirs.empty());
  korvi::testing::TempDir dir;
  for (const Operation& op : kOperations) {
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(op.source));
    // The source documents carry no data-wexo-nid, and the facade addresses shapes by it, so the
    // nids have to be given out before the operands are looked up.
    model.masterSeedUnmarkedNids();
    const std::vector<std::string> operands = nids_of(model, {"a", "b"});
    // Guards against an id that was not found, which would hand the operation a single operand.
    ASSERT_EQ(operands.size(), 2u);
    // Divide goes through pathfinderEx and the other four through pathfinder; both take the
    // operands and the operation name and return the nids of the result.
    const std::vector<std::string> result = std::string(op.ours) == "divide"
                                                ? model.pathfinder().pathfinderEx(operands, op.ours)
                                                : model.pathfinder().pathfinder(operands, op.ours);
    ASSERT_FALSE(result.empty()) << op.ours;
    const std::string saved = *model.serializeMasterForSave();
    const std::string inkscape = read_text(theirs / (std::string(op.inkscape) + ".svg"));
    // Catches a result file that is missing or empty, which read_text reports as an empty string.
    ASSERT_FALSE(inkscape.empty()) << op.inkscape;
    // Counts the start tags in Inkscape's file, where the operands have been replaced by the
    // result. A union has to give one path on both sides.
    EXPECT_EQ(result.size(), count_of(inkscape, "<path")) << op.ours << ": as many result paths\n" << inkscape;

    const auto ours_svg = dir / (std::string(op.ours) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(ours_svg, saved));
    const auto ours_png = dir / (std::string(op.ours) + ".png");
    const auto theirs_png = dir / (std::string(op.inkscape) + ".png");
    ASSERT_TRUE(render(ours_svg, ours_png));
    // Both drawings come from rsvg-convert, Inkscape's result as well, so differences between
    // renderers cannot be mistaken for differences between outlines.
    ASSERT_TRUE(render(theirs / (std::string(op.inkscape) + ".svg"), theirs_png));
    // Both sides fit curves to the booleans' output: edges may differ by
    // antialiasing, never by a missing or extra piece.
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs_png, ours_png, 2, 24);
    // The limit on over_noise would also hold with nothing compared, as 0 <= 0 / 500, so the
    // comparison has to show separately that it produced a value.
    EXPECT_GE(diff.max_channel, 0) << op.ours;
    // With all 240 × 200 = 48000 pixels compared, the allowance is 96 pixels.
    EXPECT_LE(diff.over_noise, diff.compared / 500) << op.ours << "\nours: " << saved << "\nInkscape: " << inkscape;
  }
}

TEST(VectorPathfinderOutsideCheck, copied_svg_is_well_formed_and_draws_alike_in_inkscape) {
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  WexoSkiaModel model;
  // The stops are in g0 and g1 merely refers to it, so a copy that took along just the directly
  // used gradient would lose its colours. The clip is a second kind of reference, and the
  // ampersand and quotes in the text test the escaping.
  ASSERT_TRUE(model.loadMasterSVG(
      R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="120" height="100">)~"
      R"~(<defs><linearGradient id="g0"><stop offset="0" stop-color="#fc0"/><stop offset="1" stop-color="#a0f"/>)~"
      R"~(</linearGradient><linearGradient id="g1" xlink:href="#g0" x2="0" y2="1"/><clipPath id="c">)~"
      R"~(<circle cx="60" cy="50" r="35"/></clipPath></defs><g id="L1"><title>Layer 1</title>)~"
      R"~(<rect id="r" x="10" y="10" width="100" height="80" fill="url(#g1)" clip-path="url(#c)"/>)~"
      R"~(<text id="t" x="20" y="90" font-size="12" font-family="DejaVu Sans">Tom &amp; "Jerry"</text></g></svg>)~"));
  model.masterSeedUnmarkedNids();
  // The rectangle and the text are copied without their layer, so what they refer to in defs has
  // to come along in the copied text.
  const std::optional<std::string> copied = model.clipboard().copySelectionSVG(nids_of(model, {"r", "t"}));
  ASSERT_TRUE(copied);
  korvi::testing::TempDir dir;
  const auto svg = dir / "copied.svg";
  ASSERT_TRUE(platform::write_file_atomically(svg, *copied));
  std::string error;
  // Not fatal, so a malformed copy is reported together with its text and the drawing check is
  // still tried.
  EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", svg.string()}, {}, &error)) << error << *copied;

  // Checked this late so that the well-formedness result counts even where the two renderers are
  // missing.
  if (!korvi::testing::program_on_path("inkscape") || !korvi::testing::program_on_path("rsvg-convert")) {
    GTEST_SKIP() << "inkscape or rsvg-convert is not installed";
  }
  const auto theirs = dir / "inkscape.png";
  const auto ours = dir / "rsvg.png";
  // The copy has no size of its own: both draw its content's box alike only
  // when told the same page, so the page is fixed here.
  const auto sized = dir / "sized.svg";
  std::string with_size = *copied;
  // Offset 4 is just behind "<svg", so the copy has to begin with that tag, without an XML
  // declaration in front. It must not have a width or height yet either, because a repeated
  // attribute is not well-formed.
  with_size.insert(4, " width=\"120\" height=\"100\"");
  ASSERT_TRUE(platform::write_file_atomically(sized, with_size));
  // At 96 dpi one user unit is one pixel, so 192 dpi doubles the page to 240 × 200, the same size
  // render() gets with its zoom of 2. Change the two together, or the images no longer match in
  // size.
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", "--export-type=png", "--export-dpi=192",
                                           "--export-filename=" + theirs.string(), sized.string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  ASSERT_TRUE(render(sized, ours));
  const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs, ours, 2, 24);
  EXPECT_GE(diff.max_channel, 0);
  // Text is shaped by two different engines; the gradient and clip must match.
  EXPECT_LE(diff.over_noise, diff.compared / 200) << with_size;
}

}  // namespace

}  // namespace skiabridge
