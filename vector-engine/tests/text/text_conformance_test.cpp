// The text fixtures of tests/data/text/conformance, each showing one rule of
// SVG or CSS text, drawn by the renderer with the fonts beside them and
// compared with the peer that draws the file as the rule asks: rsvg-convert
// for font and white-space rules, Inkscape for text on a path (which this
// rsvg-convert leaves out). The peers are given the same fonts alone; the
// files of system-fonts/ are drawn with the machine's own font configuration
// by both sides.

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/tests/ink_support.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/text_support.h"
#include "korvi_build_paths.h"

namespace svgscene {
namespace {

using testing::Rendered;

const std::filesystem::path kDir = std::filesystem::path(KORVI_TEST_DATA_DIR) / "text" / "conformance";

// A fontconfig file naming the fixtures' fonts folder alone, made once.
const std::filesystem::path& fixture_fonts_conf() {
  static korvi::testing::TempDir dir;
  static const std::filesystem::path conf = [] {
    const std::filesystem::path path = dir / "fonts.conf";
    EXPECT_TRUE(platform::write_file_atomically(
        path, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" +
                  (kDir / "fonts").string() + "</dir><cachedir>" + (dir / "cache").string() +
                  "</cachedir></fontconfig>\n"));
    return path;
  }();
  return conf;
}

// The peers' environment: the fixtures' fonts, or the machine's own
// configuration when `system_fonts` is set.
std::vector<std::string> peer_environment(const korvi::testing::TempDir& home, bool system_fonts) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = {std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
                                  "HOME=" + home.path().string(), "LANG=C.UTF-8", "LANGUAGE=en"};
  if (!system_fonts) env.push_back("FONTCONFIG_FILE=" + fixture_fonts_conf().string());
  return env;
}

enum class Peer { rsvg, inkscape };

ImageRef peer_picture(Peer peer, const std::filesystem::path& svg, bool system_fonts = false) {
  korvi::testing::TempDir home;
  const std::filesystem::path png = home / "peer.png";
  const std::vector<std::string> argv =
      peer == Peer::rsvg ? std::vector<std::string>{"rsvg-convert", "-o", png.string(), svg.string()}
                         : std::vector<std::string>{"inkscape", "--export-type=png", "--export-filename=" + png.string(),
                                                    "--export-background-opacity=0", svg.string()};
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program(argv, peer_environment(home, system_fonts), &error)) << error;
  return adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
}

// Ours at the peer picture's size; the fixtures' fonts are added to the
// renderer's engine unless `system_fonts` is set.
Rendered our_picture(const std::filesystem::path& svg, cairo_surface_t* like, bool system_fonts = false) {
  std::string text;
  EXPECT_TRUE(platform::read_file(svg, &text));
  Scene scene(parse_svg(text));
  Rendered r = testing::render_scene(scene, cairo_image_surface_get_width(like), cairo_image_surface_get_height(like),
                                     [&](SceneRenderer& renderer) {
                                       if (system_fonts) return;
                                       TextEngine& engine = renderer.text_engine.get();
                                       for (const auto& entry : std::filesystem::directory_iterator(kDir / "fonts")) {
                                         if (entry.path().extension() == ".ttf") {
                                           engine.font_mgr->add_font_file(entry.path().string());
                                         }
                                       }
                                     });
  if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
    const std::string stem = std::string(keep) + "/" + svg.stem().string();
    cairo_surface_write_to_png(r.surface.get(), (stem + "_korvi.png").c_str());
    cairo_surface_write_to_png(like, (stem + "_peer.png").c_str());
  }
  return r;
}

// Rows [y, y + height) of the picture, as a picture of their own.
ImageRef band(cairo_surface_t* s, int y, int height) {
  const int w = cairo_image_surface_get_width(s);
  ImageRef out = adopt_surface(cairo_image_surface_create(cairo_image_surface_get_format(s), w, height));
  const cairo::Context cr(cairo_create(out.get()));
  cairo_set_source_surface(cr.get(), s, 0, -y);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  cairo_surface_flush(out.get());
  return out;
}

// How alike the fixture's two lines, `apart` rows from each other, are
// drawn (their shared ink over all ink).
double line_likeness(cairo_surface_t* s, int top, int height, int apart) {
  const ImageRef first = band(s, top, height);
  const ImageRef second = band(s, top + apart, height);
  const double likeness = testing::coverage_iou(first.get(), second.get());
  std::cout << "the two lines share " << likeness << " of their ink\n";
  return likeness;
}

// How much of the ink ours and the peer's share.
double shared_ink(const Rendered& ours, cairo_surface_t* theirs) {
  const double shared = testing::coverage_iou(ours.surface.get(), theirs);
  std::cout << "ours and the peer's share " << shared << " of the ink\n";
  return shared;
}

#define KORVI_REQUIRE_PEERS()              \
  KORVI_REQUIRE_PROGRAM("rsvg-convert");   \
  KORVI_REQUIRE_PROGRAM("inkscape")

// font-optical-sizing is auto: opsz follows the used size unless
// font-variation-settings sets it, so the line with opsz 36 written out
// draws as the line without.
TEST(TextConformance, optical_size_follows_the_font_size) {
  KORVI_REQUIRE_PEERS();
  const std::filesystem::path svg = kDir / "font-optical-sizing.svg";
  const ImageRef theirs = peer_picture(Peer::rsvg, svg);
  ASSERT_TRUE(theirs);
  const Rendered ours = our_picture(svg, theirs.get());
  EXPECT_GT(line_likeness(ours.surface.get(), 0, 50, 48), 0.97);
  EXPECT_GT(shared_ink(ours, theirs.get()), 0.95);
  testing::expect_same_glyph_places(ours.surface.get(), theirs.get(), 0.5);
}

// The blank before </text> collapses at the line's end: it is neither
// underlined nor counted in the centring.
TEST(TextConformance, a_blank_at_the_line_end_is_dropped) {
  KORVI_REQUIRE_PEERS();
  const std::filesystem::path svg = kDir / "text-trailing-space.svg";
  const ImageRef theirs = peer_picture(Peer::rsvg, svg);
  ASSERT_TRUE(theirs);
  const Rendered ours = our_picture(svg, theirs.get());
  EXPECT_GT(line_likeness(ours.surface.get(), 10, 45, 45), 0.97);
  EXPECT_GT(shared_ink(ours, theirs.get()), 0.95);
  testing::expect_same_glyph_places(ours.surface.get(), theirs.get(), 0.5);
}

// The text's rotate turns each glyph on a path on top of the path's
// direction, as it turns it on a line.
TEST(TextConformance, rotations_add_to_the_path_direction) {
  KORVI_REQUIRE_PEERS();
  const std::filesystem::path svg = kDir / "textPath-rotate.svg";
  const ImageRef theirs = peer_picture(Peer::inkscape, svg);
  ASSERT_TRUE(theirs);
  const Rendered ours = our_picture(svg, theirs.get());
  // The turned glyphs hang below the baselines at 40 and 85.
  EXPECT_GT(line_likeness(ours.surface.get(), 35, 20, 45), 0.97);
  EXPECT_GT(shared_ink(ours, theirs.get()), 0.95);
}

// On a curve a spaced glyph's middle is taken over its own advance, the
// letter spacing after it left out.
TEST(TextConformance, spaced_glyphs_sit_on_a_curve_by_their_own_advance) {
  KORVI_REQUIRE_PEERS();
  const std::filesystem::path svg = kDir / "textPath-letter-spacing.svg";
  const ImageRef theirs = peer_picture(Peer::inkscape, svg);
  ASSERT_TRUE(theirs);
  const Rendered ours = our_picture(svg, theirs.get());
  EXPECT_GT(shared_ink(ours, theirs.get()), 0.95);
}

// The lowest row of columns [x0, x1) with ink, the rows [skip0, skip1) of
// the fixture's guide line left out; -1 without ink.
int ink_bottom(cairo_surface_t* s, int x0, int x1, int skip0, int skip1) {
  cairo_surface_flush(s);
  for (int y = cairo_image_surface_get_height(s) - 1; y >= 0; --y) {
    if (y >= skip0 && y < skip1) continue;
    for (int x = x0; x < x1; ++x) {
      if (testing::ink_alpha(s, x, y) > 128) return y;
    }
  }
  return -1;
}

// A text's own baseline-shift raises its characters, as the Character
// palette's Superscript writes it on the text and both peers draw it: the
// renderer keeps that rule rather than SVG 1.1's, which gives the property
// to spans only.
TEST(TextConformance, a_texts_own_baseline_shift_raises_its_characters) {
  KORVI_REQUIRE_PEERS();
  const std::filesystem::path svg = kDir / "baseline-shift-on-text.svg";
  for (Peer peer : {Peer::rsvg, Peer::inkscape}) {
    const ImageRef theirs = peer_picture(peer, svg);
    ASSERT_TRUE(theirs);
    const Rendered ours = our_picture(svg, theirs.get());
    for (cairo_surface_t* s : {ours.surface.get(), theirs.get()}) {
      // The descender of p: below the baseline at 70 on the right, raised
      // above it on the left.
      const int raised = ink_bottom(s, 0, 110, 68, 72);
      const int plain = ink_bottom(s, 120, 240, 68, 72);
      EXPECT_GT(plain, 72);
      EXPECT_LT(raised, 68);
    }
  }
}

// A family that is not installed takes the face the machine's font
// configuration puts in its place (its serif substitute for Georgia), as
// both peers draw it, before the default face.
TEST(TextConformance, a_missing_family_takes_the_configurations_substitute) {
  KORVI_REQUIRE_PEERS();
  KORVI_REQUIRE_PROGRAM("fc-match");
  std::string family;
  ASSERT_TRUE(korvi::testing::run_program_output({"fc-match", "-f", "%{family}", "Georgia"}, &family));
  if (family.rfind("Georgia", 0) == 0) GTEST_SKIP() << "Georgia is installed";

  const std::filesystem::path svg = kDir / "system-fonts" / "font-fallback-serif-alias.svg";
  const ImageRef theirs = peer_picture(Peer::rsvg, svg, true);
  ASSERT_TRUE(theirs);
  const Rendered ours = our_picture(svg, theirs.get(), true);
  EXPECT_GT(shared_ink(ours, theirs.get()), 0.95);
}

// The ink of a pixel: its alpha on a transparent picture, its darkness on
// an opaque one.
int ink_of(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
  if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) return static_cast<int>(p >> 24);
  return 255 - static_cast<int>(((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3);
}

// Shared ink over all ink of the two pictures.
double shared_ink_of(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
  const int h = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
  double shared = 0, total = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int ia = ink_of(a, x, y), ib = ink_of(b, x, y);
      shared += std::min(ia, ib);
      total += std::max(ia, ib);
    }
  }
  const double share = total > 0 ? shared / total : 1;
  std::cout << "the pictures share " << share << " of their ink\n";
  return share;
}

// A family whose regular face alone is there prints its synthetic italic
// and bold as the picture draws them: leant and struck twice, with the same
// advances, from the regular face embedded as itself; a bold word followed
// by an italic span keeps its place.
TEST(TextConformance, synthetic_styles_print_in_a_pdf_as_drawn) {
  KORVI_REQUIRE_PROGRAM("pdffonts");
  KORVI_REQUIRE_PROGRAM("pdftotext");
  KORVI_REQUIRE_PROGRAM("pdftoppm");
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='168' font-family='Noto Serif' font-size='28'>"
      "<text x='10' y='36'>Regular face</text>"
      "<text x='10' y='74' font-style='italic'>Italic lean</text>"
      "<text x='10' y='112' font-weight='bold'>Bold strike</text>"
      "<text x='10' y='150'><tspan font-weight='bold'>Bold</tspan><tspan font-style='italic'>italic</tspan> "
      "end</text></svg>";
  const auto with_fixture_fonts = [](SceneRenderer& renderer) {
    TextEngine& engine = renderer.text_engine.get();
    for (const char* name : {"NotoSerif-Regular.ttf", "NotoSans-Regular.ttf"}) {
      engine.font_mgr->add_font_file((kDir / "fonts" / name).string());
    }
  };
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = dir / "synthetic.pdf";
  {
    Scene scene(parse_svg(svg));
    const cairo::Surface surface(cairo_pdf_surface_create(pdf.c_str(), 300, 168));
    const cairo::Context cr(cairo_create(surface.get()));
    SceneRenderer renderer(scene);
    with_fixture_fonts(renderer);
    renderer.vector_output = true;
    renderer.vector_pixel_scale = 300.0 / 72;
    renderer.render(cr.get(), Rect{0, 0, 300, 168});
    cairo_surface_finish(surface.get());
  }
  std::string fonts, words;
  ASSERT_TRUE(korvi::testing::run_program_output({"pdffonts", pdf.string()}, &fonts));
  EXPECT_NE(fonts.find("NotoSerif"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
  ASSERT_TRUE(korvi::testing::run_program_output({"pdftotext", pdf.string(), "-"}, &words));
  for (const char* line : {"Italic lean", "Bold strike", "Bolditalic end"}) {
    EXPECT_NE(words.find(line), std::string::npos) << line << " in " << words;
  }
  const std::filesystem::path page = dir / "page";
  ASSERT_TRUE(korvi::testing::run_program(
      {"pdftoppm", "-png", "-singlefile", "-r", "300", pdf.string(), page.string()}));
  const ImageRef printed = adopt_surface(cairo_image_surface_create_from_png((page.string() + ".png").c_str()));
  ASSERT_EQ(cairo_surface_status(printed.get()), CAIRO_STATUS_SUCCESS);
  Scene scene(parse_svg(svg));
  const Rendered drawn = testing::render_scene(scene, cairo_image_surface_get_width(printed.get()),
                                               cairo_image_surface_get_height(printed.get()), with_fixture_fonts,
                                               300.0 / 72);
  if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
    cairo_surface_write_to_png(drawn.surface.get(), (std::string(keep) + "/synthetic_korvi.png").c_str());
    cairo_surface_write_to_png(printed.get(), (std::string(keep) + "/synthetic_pdf.png").c_str());
  }
  // Each line of a synthetic face prints as close to our picture as the
  // regular face's line does (poppler's edges lie a little apart from ours).
  const auto line_of = [](const ImageRef& picture, int line) {
    const int height = cairo_image_surface_get_height(picture.get()) / 4;
    return band(picture.get(), line * height, height);
  };
  const double regular = shared_ink_of(line_of(drawn.surface, 0).get(), line_of(printed, 0).get());
  for (int line = 1; line < 4; ++line) {
    EXPECT_GT(shared_ink_of(line_of(drawn.surface, line).get(), line_of(printed, line).get()), regular - 0.05)
        << "line " << line;
  }
}

}  // namespace
}  // namespace svgscene
