// Checks the vector facade's arrangement and paint from outside: Align,
// Distribute, fill and opacity on a document, drawn by rsvg-convert, against
// Inkscape's object-align, object-distribute and object-set-property on the
// same document; gradients the paint job writes drawn alike by rsvg-convert
// and our renderer; and the JSON queries as jq reads them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/arrangement.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/swatches.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

// The shapes differ in size and spacing, so each arrangement has something to move. Across, they
// span 10 to 40, 70 to 90 and 145 to 175, with gaps of 30 and 55; equal gaps are (165 - 80) / 2 =
// 42.5, which puts b at 82.5. Their middles lie at heights 20, 65 and 70, so spreading those
// evenly puts b's at 45.
constexpr const char* kShapes = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
<rect id="a" x="10" y="10" width="30" height="20" fill="#3366cc"/>
<rect id="b" x="70" y="40" width="20" height="50" fill="#cc6633"/>
<circle id="c" cx="160" cy="70" r="15" fill="#33aa55"/>
</svg>
)~";

// Pairs an Inkscape action with the facade call that should have the same effect on the same three
// shapes. The name also becomes the file name of each result, so it must be unique and fit for a
// path.
struct Case {
  const char* name;
  const char* inkscape;  // actions after the selection
  std::function<bool(WexoSkiaModel&, const std::vector<std::string>&)> ours;
};

// The two sides use different units and codes for one operation: opacity is 0.5 for Inkscape and
// 50 percent for the facade, and "hg" stands beside hgap.
const Case kCases[] = {
    {"align-left", "object-align:left selection",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().align(nids, "l", "selected"); }},
    {"align-top", "object-align:top selection",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().align(nids, "t", "selected"); }},
    {"align-page-centre", "object-align:hcenter page",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().align(nids, "c", "page"); }},
    {"align-bottom", "object-align:bottom selection",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().align(nids, "b", "selected"); }},
    {"distribute-gaps", "object-distribute:hgap",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().distribute(nids, "hg"); }},
    {"distribute-middles", "object-distribute:vcenter",
     [](WexoSkiaModel& m, const auto& nids) { return m.arrangement().distribute(nids, "vm"); }},
    {"fill", "object-set-property:fill,#ff0000",
     [](WexoSkiaModel& m, const auto& nids) { return m.paint().setColor(nids, "fill", "#ff0000"); }},
    {"opacity", "object-set-property:opacity,0.5",
     [](WexoSkiaModel& m, const auto& nids) { return m.attributes().setOpacity(nids, 50); }},
};

// Draws at zoom 2, so the 200 by 120 page becomes 400 by 240 pixels. A failure is reported here
// and also returned, because a fatal gtest assertion can't be used in a function that returns a
// value; callers wrap the call in their own ASSERT_TRUE.
bool rsvg(const std::filesystem::path& svg, const std::filesystem::path& png) {
  std::string error;
  const bool ok = korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", png.string(), svg.string()}, {}, &error);
  EXPECT_TRUE(ok) << "rsvg-convert failed on " << svg << ": " << error;
  return ok;
}

// Inkscape's result of every case, made once per run.
std::filesystem::path inkscape_results() {
  // The folder's digest covers the shapes and every action string, so changing either leads to a
  // new folder with fresh results rather than the stored ones.
  std::string version = kShapes;
  for (const Case& c : kCases) version += c.inkscape;
  const std::filesystem::path folder =
      korvi::testing::shared_fixture_folder("arrangement-inkscape", korvi::testing::fixture_digest(version));
  std::string why;
  // The callback writes the input and runs Inkscape once for each case. It stops at the first
  // failure and passes the reason out through its argument, to be shown below.
  const bool made = korvi::testing::make_fixture_once(
      folder, "results",
      [&](std::string* reason) {
        const std::filesystem::path in = folder / "in.svg";
        if (!platform::write_file_atomically(in, kShapes)) {
          *reason = "cannot write " + in.string();
          return false;
        }
        for (const Case& c : kCases) {
          // Inkscape runs the actions in order, split by semicolons: select the three shapes,
          // apply the case's action, then set the plain SVG format and the file name before
          // export-do writes it. An action placed after export-do would not be in the file.
          const std::string actions = std::string("select-by-id:a,b,c;") + c.inkscape +
                                      ";export-plain-svg;export-filename:" +
                                      (folder / (std::string(c.name) + ".svg")).string() + ";export-do";
          if (!korvi::testing::run_program({"inkscape", "--actions=" + actions, in.string()},
                                           {"HOME=" + folder.string(), "PATH=/usr/bin:/bin"}, reason)) {
            return false;
          }
        }
        return true;
      },
      &why);
  EXPECT_TRUE(made) << "Inkscape could not run: " << why;
  // An empty path stands for failure, and the test that calls this stops on it.
  return made ? folder : std::filesystem::path();
}

// Turns SVG ids into the data-wexo-nid values that the facade calls take, in the order given. The
// test documents carry no such attribute, so masterSeedUnmarkedNids has to run first. An id that
// isn't found is left out, which makes the list shorter than the request.
std::vector<std::string> nids_of(WexoSkiaModel& model, std::initializer_list<const char*> ids) {
  std::vector<std::string> nids;
  for (const char* id : ids) {
    if (const svgscene::Node* node = svgscene::find_element_by_id(model.masterScene()->root, id)) {
      nids.push_back(node->attr("data-wexo-nid"));
    }
  }
  return nids;
}

TEST(VectorAttributesOutsideCheck, arrangement_and_paint_draw_as_inkscapes_do) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::filesystem::path theirs = inkscape_results();
  ASSERT_FALSE(theirs.empty());
  korvi::testing::TempDir dir;
  for (const Case& c : kCases) {
    // Each case starts from a fresh model, as Inkscape starts from the untouched input, so no move
    // or colour carries over to the next case.
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(kShapes));
    model.masterSeedUnmarkedNids();
    ASSERT_TRUE(c.ours(model, nids_of(model, {"a", "b", "c"}))) << c.name;
    const std::string saved = *model.serializeMasterForSave();
    const auto ours_svg = dir / (std::string(c.name) + ".svg");
    ASSERT_TRUE(platform::write_file_atomically(ours_svg, saved));
    const auto ours_png = dir / (std::string(c.name) + "-ours.png");
    const auto theirs_png = dir / (std::string(c.name) + "-inkscape.png");
    ASSERT_TRUE(rsvg(ours_svg, ours_png));
    // Both documents go through rsvg-convert, so a difference comes from what the two programs
    // wrote and not from how they render.
    ASSERT_TRUE(rsvg(theirs / (std::string(c.name) + ".svg"), theirs_png));
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs_png, ours_png, 2, 24);
    EXPECT_GE(diff.max_channel, 0) << c.name;
    // At most one compared pixel in 500 may differ by more than noise: if all 96000 pixels of the
    // 400 by 240 picture are compared, that is 192. This leaves room for edges but not for a shape
    // in the wrong place.
    EXPECT_LE(diff.over_noise, diff.compared / 500) << c.name << "\nours: " << saved;
  }
}

TEST(VectorAttributesOutsideCheck, gradients_draw_alike_in_rsvg_convert_and_ours) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  // A null spread means that none is given; it is passed on as an empty optional, so the
  // document's default applies.
  struct Gradient {
    const char* kind;
    const char* spread;
    double angle;
  } gradients[] = {{"linear", nullptr, 0}, {"linear", "reflect", 45}, {"radial", nullptr, 0}};
  korvi::testing::TempDir dir;
  int index = 0;
  for (const Gradient& g : gradients) {
    WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(kShapes));
    model.masterSeedUnmarkedNids();
    // The middle stop is partly transparent, so stop opacity is compared along with colour and
    // position.
    const std::vector<WexoGradientStopArgs> stops = {
        {0.0, "#ff0000", 1.0}, {0.5, "#ffff00", 0.6}, {1.0, "#0000ff", 1.0}};
    ASSERT_TRUE(model.paint().setGradient(nids_of(model, {"a"}), "fill", g.kind, g.angle,
                                          g.spread ? std::optional<std::string_view>(g.spread) : std::nullopt, stops,
                                          std::nullopt));
    // The first call paints one shape and this one paints two together, so the same gradient is
    // also written for several elements of different size at once.
    ASSERT_TRUE(model.paint().setGradient(nids_of(model, {"b", "c"}), "fill", g.kind, g.angle,
                                          g.spread ? std::optional<std::string_view>(g.spread) : std::nullopt, stops,
                                          std::nullopt));
    const std::string saved = *model.serializeMasterForSave();
    const auto svg = dir / ("gradient" + std::to_string(index) + ".svg");
    const auto theirs_png = dir / ("gradient" + std::to_string(index) + "-rsvg.png");
    const auto ours_png = dir / ("gradient" + std::to_string(index) + "-ours.png");
    ++index;
    ASSERT_TRUE(platform::write_file_atomically(svg, saved));
    ASSERT_TRUE(rsvg(svg, theirs_png));
    // Our renderer parses the saved text again instead of using the live model, so both renderers
    // start from the same document.
    svgscene::Scene scene(svgscene::parse_svg(saved));
    // 400 by 240 at scale 2 matches the zoom of 2 in rsvg(), which the pixel comparison needs.
    const svgscene::testing::Rendered ours = svgscene::testing::render_scene(scene, 400, 240, {}, 2);
    ASSERT_EQ(cairo_surface_write_to_png(ours.surface.get(), ours_png.c_str()), CAIRO_STATUS_SUCCESS);
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(theirs_png, ours_png, 2, 24);
    EXPECT_GE(diff.max_channel, 0) << g.kind;
    EXPECT_LE(diff.over_noise, diff.compared / 500) << g.kind << "\n" << saved;
  }
}

// Runs a filter over one JSON text and returns the compact result without its final newline, ready
// to compare with a literal. Each call overwrites query.json in the folder, so calls sharing a
// folder must not overlap.
std::string jq(const std::string& filter, const std::string& json, const std::filesystem::path& folder) {
  const auto file = folder / "query.json";
  EXPECT_TRUE(platform::write_file_atomically(file, json));
  std::string out;
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-c", filter, file.string()}, &out, {}, &error)) << error << json;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(VectorAttributesOutsideCheck, jq_reads_the_json_queries_and_the_decoded_swatch_library) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><g id="L1"><title>Layer 1</title>)~"
      R"~(<rect id="r" x="5" y="5" width="10" height="20" stroke="#000" stroke-width="2" fill="#ff0000"/></g></svg>)~"));
  model.masterSeedUnmarkedNids();
  korvi::testing::TempDir dir;
  const std::vector<std::string> nids = nids_of(model, {"r"});
  // The box includes the stroke, half of whose width of 2 lies outside each edge: 5 - 1 = 4 for x
  // and y, 10 + 2 = 12 wide and 20 + 2 = 22 high.
  EXPECT_EQ(jq("[.x,.y,.w,.h]", *model.geometry().selectionPageBox(nids), dir.path()), "[4,4,12,22]");
  // The halo is how far the ink goes beyond the shape's own outline on each side, here half the
  // stroke width.
  EXPECT_EQ(jq("[.l,.t,.r,.b]", *model.geometry().selectionInkHalo(nids), dir.path()), "[1,1,1,1]");
  EXPECT_EQ(jq(".r", *model.geometry().layerBoxesJSON(), dir.path()), "[4,4,12,22]");
  // Two swatches come from the one rectangle, its red fill and its black stroke. The library gives
  // #000 back as #000000 and letters in capitals, and the filter sorts them so that their order
  // doesn't matter.
  EXPECT_EQ(model.swatches().autocreate(), 2);
  const std::string library = model.swatches().library();
  EXPECT_EQ(jq("[.[].hex]|sort", library, dir.path()), R"(["#000000","#FF0000"])") << library;
  // SVG has no conical gradient of its own, so this one is read back through the facade rather
  // than drawn by another program. The query confirms that type, spread, stop count and the second
  // stop's opacity survive the round trip.
  ASSERT_TRUE(model.paint().setGradient(nids, "fill", "conical", 30, "repeat",
                                        {{0.0, "#ff0000", 1.0}, {1.0, "#0000ff", 0.5}}, WexoGradientParams{0.1, 0.9, 0.2}));
  const auto gradient = model.paint().gradient(nids, "fill");
  ASSERT_TRUE(gradient.has_value());
  EXPECT_EQ(jq("[.type,.spreadMethod,(.stops|length),.stops[1].opacity]", gradient->json(), dir.path()),
            R"(["conical","repeat",2,0.5])");
}

}  // namespace

}  // namespace skiabridge
