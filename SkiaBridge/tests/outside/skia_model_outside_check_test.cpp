// Checks the vector facade from outside: documents that Inkscape wrote load
// and save back byte-stable, and what the facade saves after editing renders
// in rsvg-convert as the master renders.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/comma_locale.h"
#include "vector-engine/tests/png_diff.h"
#include "vector-engine/tests/render_support.h"

namespace skiabridge {

namespace {

// Drawn by hand, then written by Inkscape: layers, nested transforms, a
// gradient, a clip path, paths in Inkscape's relative form.
constexpr const char* kSource = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160" viewBox="0 0 240 160">
  <defs>
    <linearGradient id="grad"><stop offset="0" stop-color="#fc0"/><stop offset="1" stop-color="#a0f"/></linearGradient>
    <clipPath id="clip"><circle cx="200" cy="40" r="25"/></clipPath>
  </defs>
  <g id="back" transform="translate(10,5)">
    <rect x="5" y="5" width="40" height="30" fill="#f00" stroke="#000" stroke-width="2"/>
    <g transform="rotate(15,60,40)" fill="#00f" opacity="0.8">
      <circle cx="60" cy="40" r="12"/>
      <path d="M 80 30 C 85 25 95 25 100 30 L 100 50 L 80 50 Z" stroke="#0a0" stroke-width="3"/>
    </g>
  </g>
  <g id="front">
    <ellipse cx="150" cy="100" rx="30" ry="15" fill="url(#grad)"/>
    <rect x="170" y="10" width="60" height="60" fill="#f80" clip-path="url(#clip)"/>
    <polygon points="20,120 60,110 50,150" fill="#333"/>
  </g>
</svg>
)~";

// The source as Inkscape writes it with its everyday settings; made once per
// run. Empty, with the reason printed, when Inkscape is not there or failed.
const std::string& inkscape_document() {
  // The lambda runs once, on the first call. Later calls get the same string, so a failed Inkscape
  // run is remembered as an empty text and not tried again.
  static const std::string text = [] {
    if (!korvi::testing::program_on_path("inkscape")) {
      std::printf("inkscape is not installed: the round trip and render checks are skipped\n");
      return std::string();
    }
    static korvi::testing::TempDir dir;
    const auto in = dir / "source.svg";
    const auto out = dir / "inkscape.svg";
    std::string error;
    // HOME points into the temporary directory, so preferences kept in a developer's home do not
    // shape the document. The || stops at the first failure: Inkscape is not started when its
    // input could not be written.
    if (!platform::write_file_atomically(in, kSource) ||
        !korvi::testing::run_program({"inkscape", "--export-type=svg", "--export-filename=" + out.string(), in.string()},
                                     {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error)) {
      std::printf("inkscape could not write the document: %s\n", error.c_str());
      return std::string();
    }
    // Binary mode keeps the bytes exactly as Inkscape wrote them. The round trip test compares
    // whole strings, so a translated line ending would already count as a difference.
    std::ifstream file(out, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
  }();
  // Installed, an Inkscape that cannot write the document fails each test that needs it.
  if (text.empty() && korvi::testing::program_on_path("inkscape")) ADD_FAILURE() << "inkscape could not write the document";
  return text;
}

// Two separate promises are checked. The direct round trip must give back Inkscape's own bytes;
// the path through a loaded and seeded model must settle, so that saving, loading and saving again
// gives the same text twice.
TEST(SkiaModelOutsideCheck, inkscape_documents_round_trip_byte_stable) {
  const std::string& original = inkscape_document();
  if (original.empty()) GTEST_SKIP() << "no Inkscape document";
  EXPECT_EQ(WexoSkiaModel::roundTripSVG(original), original);

  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(original));
  // Seeding comes before the save on purpose: it gives the save ids to strip, and the search below
  // then shows that none of them reached the text.
  model.masterSeedUnmarkedNids();
  const std::string first = *model.serializeMasterForSave();
  EXPECT_EQ(first.find("data-wexo-nid"), std::string::npos);
  // The model's first save becomes the input of a second load, seed and save. Equality here means
  // the saved form is a fixed point, so repeated saving cannot make a document drift.
  ASSERT_TRUE(model.loadMasterSVG(first));
  model.masterSeedUnmarkedNids();
  EXPECT_EQ(*model.serializeMasterForSave(), first);
}

// rsvg-convert's drawing of the saved text against the master's own drawing,
// compared over 2 × 2 blocks of a 2× image; max_channel -1 when either failed.
svgscene::testing::PixelDiff saved_against_master(WexoSkiaModel& model, const std::string& name) {
  // The directory is shared by the calls in one run, and the file names come from name alone. Each
  // call therefore needs its own name, as "loaded" and "edited" have, or it overwrites the earlier
  // pictures.
  static korvi::testing::TempDir dir;
  const std::string saved = *model.serializeMasterForSave();
  const auto svg = dir / (name + ".svg");
  const auto theirs = dir / (name + "_rsvg.png");
  const auto ours = dir / (name + "_master.png");
  std::string error;
  if (!platform::write_file_atomically(svg, saved) ||
      !korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", theirs.string(), svg.string()}, {}, &error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The 240 × 160 document is drawn at scale 2 into 480 × 320 pixels, which is the size
  // rsvg-convert reaches with -z 2. Change the zoom, the size and the scale together, or the
  // pictures no longer line up.
  svgscene::testing::Rendered master = svgscene::testing::render_scene(*model.masterScene(), 480, 320, {}, 2);
  if (cairo_surface_write_to_png(master.surface.get(), ours.c_str()) != CAIRO_STATUS_SUCCESS) return {};
  return svgscene::testing::compare_png(theirs, ours, 2, 8);
}

// The document is compared twice with the same helper: once as loaded, then after a chain of
// edits. A failure in the first comparison points at loading or saving, a failure in the second
// alone at the edits.
TEST(SkiaModelOutsideCheck, edited_documents_render_in_rsvg_as_the_master_renders) {
  const std::string& original = inkscape_document();
  if (original.empty()) GTEST_SKIP() << "no Inkscape document";
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(original));
  // The selection below is built from the data-wexo-nid attributes, so the loaded nodes need their
  // ids before any edit.
  model.masterSeedUnmarkedNids();
  const svgscene::testing::PixelDiff loaded = saved_against_master(model, "loaded");
  // The lower bound is not idle. A comparison that could not be made reports -1, which would pass
  // the upper bound of 8 by itself.
  EXPECT_GE(loaded.max_channel, 0);
  EXPECT_LE(loaded.max_channel, 8);

  const std::optional<std::string> star = model.masterCreateStar(std::nullopt, 120, 40, 20, 8, 6, 0.3);
  const std::optional<std::string> box = model.masterCreateShape("roundedrect", std::nullopt, 90, 110, 50, 30);
  ASSERT_TRUE(star && box);
  // The list is taken after the star and the box were created, so they can be part of it, and
  // before the star is duplicated, so the copy is not. The walk uses its own stack, and its node
  // pointers hold because nothing edits the scene meanwhile.
  const std::vector<std::string> everything = [&] {
    std::vector<std::string> nids;
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      // Groups are not listed themselves, but their children are still pushed, so nested shapes
      // are found. Selecting a group together with its contents would move the contents twice.
      if (n->type == svgscene::NodeType::element && (n->tag == "rect" || n->tag == "ellipse" || n->tag == "path" ||
                                                     n->tag == "polygon" || n->tag == "circle")) {
        nids.push_back(n->attr("data-wexo-nid"));
      }
      // Skipping the children here keeps the circle of the clip path out of the selection,
      // although its tag is one of those accepted above.
      if (n->tag == "defs") continue;  // definitions are not artwork to select
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return nids;
  }();
  // The edits build on one another without a reload, so the final save carries the sum of them.
  // Each result is asserted, since an edit that did nothing would leave a picture that still
  // matches and prove nothing.
  ASSERT_TRUE(model.masterNudgeSelection(everything, 3, -2));
  ASSERT_FALSE(model.masterDuplicateSelection({*star}, 15, 10).empty());
  ASSERT_FALSE(model.masterTransformCommit({*box}, "rotate", 100, 100, 30, std::nullopt, 4, true, "Rotate").empty());
  ASSERT_FALSE(model.masterTransformCommit(everything, "scale", 80, 120, 0, std::nullopt, 0, false, "Resize").empty());
  ASSERT_FALSE(model.masterTransformEach(everything, 90, 90, 0, 0, 10, false, false).empty());
  // The two rasterisers differ only along rotated edges.
  const svgscene::testing::PixelDiff edited = saved_against_master(model, "edited");
  EXPECT_GE(edited.max_channel, 0);
  EXPECT_LE(edited.max_channel, 32);
  // Up to 1/200 of what was compared, half a percent, may lie above the noise level. The saved
  // document is printed on failure so that the case can be replayed by hand.
  EXPECT_LE(edited.over_noise, edited.compared / 200) << *model.serializeMasterForSave();
}

// Numbers the facade writes, saved and pasted, under a comma-decimal locale:
// plain decimals that xmllint reads and rsvg-convert draws where they say.
TEST(SkiaModelOutsideCheck, saved_and_pasted_numbers_are_plain_decimals) {
  const bool xmllint = korvi::testing::program_on_path("xmllint");
  const bool rsvg = korvi::testing::program_on_path("rsvg-convert");
  if (!xmllint && !rsvg) GTEST_SKIP() << "xmllint and rsvg-convert are not installed";
  // This object looks unused, but its lifetime is what puts the comma locale in force. It has to
  // exist before the model writes a number and stay until the saving is done.
  const svgscene::testing::CommaLocale comma;
  WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                  "<g id=\"L1\"><title>Layer 1</title></g></svg>"));
  model.masterSeedUnmarkedNids();
  ASSERT_TRUE(model.masterCreateShape("", std::nullopt, 10, 20, 100, 50));
  ASSERT_TRUE(model.masterCreateShape("ellipse", std::nullopt, 120, 10, 60, 80));
  // The pasted viewBox starts at 10,20, so its content has to be moved back by that much. This is
  // where the translate(-10,-20) searched for below comes from.
  ASSERT_FALSE(model.clipboard()
                   .pasteSVG("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10 20 100 100\">"
                             "<rect x=\"10\" y=\"20\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>",
                             std::nullopt, "top", std::nullopt, std::nullopt, std::string_view("Paste"))
                   .empty());
  const std::string saved = *model.serializeMasterForSave();
  // The whole text is searched, not just the numbers. A bare "e-" would also match inside
  // "stroke-width", so the negative exponent is looked for with its leading zero, as in 1e-05.
  for (const char* exponent : {"e+", "e-0", "E+"}) EXPECT_EQ(saved.find(exponent), std::string::npos) << saved;
  EXPECT_NE(saved.find("x=\"10\" y=\"20\" width=\"100\" height=\"50\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("translate(-10,-20)"), std::string::npos) << saved;
  korvi::testing::TempDir dir;
  const auto file = dir / "saved.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, saved));
  std::string error;
  if (xmllint) {
    EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) << error;
  }
  // With xmllint alone the test ends here as passed, since the text checks and the parse have
  // already run.
  if (!rsvg) return;
  const auto png = dir / "saved.png";
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}, {}, &error)) << error;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // Cairo reports an unreadable PNG through the status of the surface it returns, so the status
  // must be good before the pixel data is touched.
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const auto alpha_at = [&](int x, int y) {
    // Rows are stepped by the stride in bytes, which may exceed four times the width. Each pixel
    // is then read as one native 32-bit word with alpha in its top byte, so the shift works in
    // either byte order.
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
  };
  EXPECT_EQ(cairo_image_surface_get_width(s), 200);
  EXPECT_EQ(alpha_at(60, 45), 255u);  // inside the rectangle at 10, 20, 100 × 50
  // This point is left of the rectangle, which begins at x 10, and below its bottom edge at y 70.
  // Nothing is painted there, so alpha stays 0.
  EXPECT_EQ(alpha_at(5, 80), 0u);
  EXPECT_EQ(alpha_at(150, 50), 255u);  // the ellipse's centre
  cairo_surface_destroy(s);
}

}  // namespace

}  // namespace skiabridge
