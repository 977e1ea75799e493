// The vector PDF page as poppler reads it: which pictures it holds and at
// what resolution (pdfimages), its fonts (pdffonts), its words (pdftotext)
// and its picture (pdftocairo) against our own drawing of the same document.
// Each check skips only when its program is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace svgexport {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

bool have_poppler() {
  return program_on_path("pdftocairo") && program_on_path("pdfimages") && program_on_path("pdffonts") &&
         program_on_path("pdftotext");
}

std::filesystem::path write_pdf(const korvi::testing::TempDir& dir, const std::string& svg, const char* name) {
  std::vector<std::uint8_t> pdf;
  std::string error;
  EXPECT_TRUE(render_pdf(svg, {}, false, true, &pdf, nullptr, nullptr, nullptr, nullptr, &error)) << error;
  const std::filesystem::path path = dir / name;
  EXPECT_TRUE(platform::write_file_atomically(path, std::string(pdf.begin(), pdf.end())));
  return path;
}

// 8-bit RGBA of the page on white at `dpi`, through pdftocairo and its PNG.
std::vector<std::uint8_t> page_rgba(const std::filesystem::path& pdf, int dpi) {
  const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
  std::string error;
  EXPECT_TRUE(run_program({"pdftocairo", "-png", "-singlefile", "-r", std::to_string(dpi), pdf.string(), stem.string()},
                          {}, &error))
      << error;
  std::string out;
  EXPECT_TRUE(run_program_output({"convert", stem.string() + ".png", "-depth", "8", "rgba:-"}, &out, {}, &error))
      << error;
  return {out.begin(), out.end()};
}

// Our own drawing of the document at `dpi`, flattened on white.
std::vector<std::uint8_t> our_rgba(const std::string& svg, double dpi) {
  RenderOptions options;
  options.dpi = dpi;
  options.white_background = true;
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(render_rgba(svg, {}, options, &rgba, &w, &h, nullptr, nullptr, &error)) << error;
  return rgba;
}

// Share of pixels whose channels differ by more than `tolerance`.
double differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
  if (a.size() != b.size() || a.empty()) return 1;
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    for (int k = 0; k < 3; ++k) {
      if (std::abs(int(a[i + k]) - int(b[i + k])) > tolerance) {
        ++off;
        break;
      }
    }
  }
  return static_cast<double>(off) / static_cast<double>(a.size() / 4);
}

struct ListedImage {
  std::string type;  // "image" or "smask"
  double x_ppi = 0, y_ppi = 0;
};

// The rows of `pdfimages -list` after its two header lines.
std::vector<ListedImage> listed_images(const std::filesystem::path& pdf) {
  std::string out, error;
  EXPECT_TRUE(run_program_output({"pdfimages", "-list", pdf.string()}, &out, {}, &error)) << error;
  std::vector<ListedImage> images;
  std::istringstream lines(out);
  std::string line;
  int row = 0;
  while (std::getline(lines, line)) {
    if (row++ < 2 || line.empty()) continue;
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 14) continue;
    images.push_back({f[2], korvi::testing::leading_number(f[12]), korvi::testing::leading_number(f[13])});
  }
  return images;
}

const char* kEffects =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"216\" height=\"144\">"
    "<defs><filter id=\"b\" x=\"-0.3\" y=\"-0.3\" width=\"1.6\" height=\"1.6\">"
    "<feGaussianBlur stdDeviation=\"4\"/></filter>"
    "<linearGradient id=\"fade\"><stop offset=\"0\" stop-color=\"#fff\"/>"
    "<stop offset=\"1\" stop-color=\"#000\"/></linearGradient>"
    "<mask id=\"m\"><rect x=\"110\" y=\"10\" width=\"80\" height=\"50\" fill=\"url(#fade)\"/></mask></defs>"
    "<rect x=\"20\" y=\"20\" width=\"60\" height=\"40\" fill=\"#c02020\" filter=\"url(#b)\"/>"
    "<rect x=\"110\" y=\"10\" width=\"80\" height=\"50\" fill=\"#2040c0\" mask=\"url(#m)\"/>"
    "<rect x=\"20\" y=\"75\" width=\"170\" height=\"35\" fill=\"#208040\"/>"
    "</svg>";

// Filter results and masks are pixels in a PDF; they carry the print's
// resolution, not one pixel a point, and the page then prints as we draw.
TEST(PdfExportOutside, filter_results_and_masks_are_pictures_at_print_resolution) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, kEffects, "effects.pdf");
  const std::vector<ListedImage> images = listed_images(pdf);
  ASSERT_FALSE(images.empty());
  for (const ListedImage& image : images) {
    EXPECT_GE(image.x_ppi, kPdfPixelDpi - 1) << image.type;
    EXPECT_GE(image.y_ppi, kPdfPixelDpi - 1) << image.type;
  }
  EXPECT_LT(differing(page_rgba(pdf, 300), our_rgba(kEffects, 300), 16), 0.01);
}

// A sweep gradient has no PDF shading: its picture has the print's
// resolution too.
TEST(PdfExportOutside, sweep_gradients_are_pictures_at_print_resolution) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"144\" height=\"72\">"
      "<defs><linearGradient id=\"s\" data-wexo-gradient-type=\"sweep\" data-wexo-sweep=\"0.5 0.5 0 360\">"
      "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"0.5\" stop-color=\"#0f0\"/>"
      "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient></defs>"
      "<rect x=\"10\" y=\"10\" width=\"124\" height=\"52\" fill=\"url(#s)\"/></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "sweep.pdf");
  const std::vector<ListedImage> images = listed_images(pdf);
  ASSERT_FALSE(images.empty());
  for (const ListedImage& image : images) {
    EXPECT_GE(image.x_ppi, kPdfPixelDpi - 1) << image.type;
    EXPECT_GE(image.y_ppi, kPdfPixelDpi - 1) << image.type;
  }
  EXPECT_LT(differing(page_rgba(pdf, 300), our_rgba(svg, 300), 24), 0.02);
}

// An alpha mask is drawing the PDF can hold as it is: no picture, the same
// fade.
TEST(PdfExportOutside, alpha_masks_stay_vector) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<defs><linearGradient id=\"fade\"><stop offset=\"0\" stop-opacity=\"1\"/>"
      "<stop offset=\"1\" stop-opacity=\"0\"/></linearGradient>"
      "<mask id=\"m\" style=\"mask-type:alpha\"><circle cx=\"100\" cy=\"50\" r=\"45\" fill=\"url(#fade)\"/>"
      "</mask></defs>"
      "<rect width=\"200\" height=\"100\" fill=\"#1060c0\" mask=\"url(#m)\"/></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "alpha.pdf");
  EXPECT_TRUE(listed_images(pdf).empty());
  EXPECT_LT(differing(page_rgba(pdf, 144), our_rgba(svg, 144), 16), 0.01);
}

// A pattern tile of shapes and text stays vector: no picture, and its text
// is in its embedded font.
TEST(PdfExportOutside, pattern_tiles_stay_vector) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
      "<defs><pattern id=\"p\" width=\"25\" height=\"20\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(20)\">"
      "<rect width=\"12.5\" height=\"10\" fill=\"#c03000\"/><circle cx=\"18\" cy=\"15\" r=\"4\" fill=\"#0030c0\"/>"
      "</pattern><pattern id=\"t\" width=\"200\" height=\"40\" patternUnits=\"userSpaceOnUse\">"
      "<text x=\"5\" y=\"30\" font-family=\"DejaVu Sans\" font-size=\"24\" fill=\"#000\">Tiled</text></pattern></defs>"
      "<rect width=\"200\" height=\"60\" fill=\"url(#p)\"/>"
      "<rect y=\"60\" width=\"200\" height=\"40\" fill=\"url(#t)\"/></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "pattern.pdf");
  EXPECT_TRUE(listed_images(pdf).empty());
  std::string fonts, error;
  ASSERT_TRUE(run_program_output({"pdffonts", pdf.string()}, &fonts, {}, &error)) << error;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_LT(differing(page_rgba(pdf, 144), our_rgba(svg, 144), 40), 0.02);
}

// Text on the page is text: its fonts embedded as subsets, its words found,
// its picture what we draw. Shaped runs, runs laid out glyph by glyph
// (spacing, turned glyphs), ligatures and right-to-left text all come out,
// and what follows them still draws.
TEST(PdfExportOutside, text_is_text_in_embedded_subset_fonts) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"216\" height=\"144\">"
      "<g font-family=\"DejaVu Sans\" font-size=\"16\">"
      "<text x=\"10\" y=\"24\" fill=\"#202020\">Korvi exports words</text>"
      "<text x=\"10\" y=\"48\" font-family=\"DejaVu Serif\" font-weight=\"bold\" fill=\"#a02020\">"
      "office flow</text>"
      "<text x=\"10\" y=\"72\" letter-spacing=\"1\" fill=\"#2020a0\">Spaced</text>"
      "<text x=\"110\" y=\"72\" rotate=\"15\" fill=\"#208020\">Turned</text>"
      "<text x=\"200\" y=\"96\" fill=\"#000\" direction=\"rtl\">"
      "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</text>"
      "<text x=\"10\" y=\"128\" fill=\"#004080\" font-size=\"20\">Last line</text>"
      "</g></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "text.pdf");
  std::string fonts, text, error;
  ASSERT_TRUE(run_program_output({"pdffonts", pdf.string()}, &fonts, {}, &error)) << error;
  std::istringstream lines(fonts);
  std::string line;
  int row = 0, listed = 0;
  while (std::getline(lines, line)) {
    if (row++ < 2 || line.empty()) continue;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    ASSERT_GE(f.size(), 7u) << line;
    // ... emb sub uni object generation
    EXPECT_EQ(f[f.size() - 5], "yes") << line;
    EXPECT_EQ(f[f.size() - 4], "yes") << line;
    EXPECT_EQ(f[f.size() - 3], "yes") << line;
    ++listed;
  }
  EXPECT_GE(listed, 2) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSerif-Bold"), std::string::npos) << fonts;
  ASSERT_TRUE(run_program_output({"pdftotext", pdf.string(), "-"}, &text, {}, &error)) << error;
  for (const char* words : {"Korvi exports words", "office flow", "Spaced", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                            "Last line"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words << " in " << text;
  }
  EXPECT_LT(differing(page_rgba(pdf, 144), our_rgba(svg, 144), 40), 0.02);
  if (!program_on_path("inkscape")) GTEST_SKIP() << "Inkscape is not installed";
  // Inkscape imports the page's text as text in its family.
  const std::filesystem::path imported = dir / "imported.svg";
  ASSERT_TRUE(run_program({"inkscape", pdf.string(), "--export-plain-svg", "--export-filename=" + imported.string()},
                          {}, &error))
      << error;
  std::string svg_text;
  ASSERT_TRUE(platform::read_file(imported, &svg_text));
  EXPECT_NE(svg_text.find(">Korvi exports words</tspan>"), std::string::npos) << svg_text;
  EXPECT_NE(svg_text.find("font-family:'DejaVu Sans'"), std::string::npos) << svg_text;
}

// Glyphs set along a path are text too, each placed and turned where the
// path puts it.
TEST(PdfExportOutside, text_on_a_path_is_text) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"216\" "
      "height=\"144\"><defs><path id=\"line\" d=\"M10 40 L206 40\"/>"
      "<path id=\"arc\" d=\"M20 130 Q108 60 196 130\"/></defs>"
      "<g font-family=\"DejaVu Sans\" font-size=\"18\" fill=\"#203080\">"
      "<text><textPath xlink:href=\"#line\">Along the line</textPath></text>"
      "<text><textPath xlink:href=\"#arc\" startOffset=\"10\">Over the arc</textPath></text></g></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "path-text.pdf");
  std::string fonts, text, error;
  ASSERT_TRUE(run_program_output({"pdffonts", pdf.string()}, &fonts, {}, &error)) << error;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  ASSERT_TRUE(run_program_output({"pdftotext", pdf.string(), "-"}, &text, {}, &error)) << error;
  EXPECT_NE(text.find("Along the line"), std::string::npos) << text;
  EXPECT_LT(differing(page_rgba(pdf, 144), our_rgba(svg, 144), 40), 0.01);
}

// Instances of a variable font and synthetic styles print with the shapes
// we draw: the page's text is the instance's, not the font's default.
TEST(PdfExportOutside, variable_and_synthetic_faces_print_as_drawn) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"216\" height=\"144\">"
      "<text x=\"10\" y=\"40\" font-family=\"Inter\" font-size=\"30\" font-weight=\"900\">Heavy</text>"
      "<text x=\"10\" y=\"80\" font-family=\"Inter\" font-size=\"30\" "
      "style=\"font-variation-settings:'wght' 150\">Thin</text>"
      "<text x=\"10\" y=\"120\" font-family=\"DejaVu Sans Mono\" font-size=\"30\" font-style=\"italic\" "
      "font-weight=\"bold\">Lean</text></svg>";
  korvi::testing::TempDir dir;
  const std::filesystem::path pdf = write_pdf(dir, svg, "faces.pdf");
  std::string text, error;
  ASSERT_TRUE(run_program_output({"pdftotext", pdf.string(), "-"}, &text, {}, &error)) << error;
  for (const char* word : {"Heavy", "Thin", "Lean"}) EXPECT_NE(text.find(word), std::string::npos) << text;
  EXPECT_LT(differing(page_rgba(pdf, 144), our_rgba(svg, 144), 48), 0.01);
}

// Gradients whose last (or first) two stops meet at one offset: past the
// gradient's end, padding shows the final stop's colour, on the page as in
// our drawing.
TEST(PdfExportOutside, gradients_ending_on_a_hard_stop_keep_the_last_band) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  struct Case {
    const char* name;
    const char* gradient;
    int x, y;  // a point of the band, on the 200 × 100 page
    std::uint32_t rgb;
  } cases[] = {
      {"linear end", "<linearGradient id=\"g\" x2=\"0.5\"><stop offset=\"0\" stop-color=\"#f00\"/>"
                     "<stop offset=\"1\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/>"
                     "</linearGradient>",
       160, 50, 0x0000ff},
      {"linear start", "<linearGradient id=\"g\" x1=\"0.5\"><stop offset=\"0\" stop-color=\"#0f0\"/>"
                       "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#f00\"/>"
                       "</linearGradient>",
       40, 50, 0x00ff00},
      {"linear inner and end", "<linearGradient id=\"g\" x2=\"0.5\"><stop offset=\"0\" stop-color=\"#f00\"/>"
                               "<stop offset=\"0.5\" stop-color=\"#f00\"/><stop offset=\"0.5\" stop-color=\"#ff0\"/>"
                               "<stop offset=\"1\" stop-color=\"#ff0\"/><stop offset=\"1\" stop-color=\"#00f\"/>"
                               "</linearGradient>",
       180, 50, 0x0000ff},
      {"radial end", "<radialGradient id=\"g\" r=\"0.2\"><stop offset=\"0\" stop-color=\"#f00\"/>"
                     "<stop offset=\"1\" stop-color=\"#f00\"/><stop offset=\"1\" stop-color=\"#00f\"/>"
                     "</radialGradient>",
       20, 20, 0x0000ff},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                        "<defs>") +
                            c.gradient + "</defs><rect width=\"200\" height=\"100\" fill=\"url(#g)\"/></svg>";
    const std::vector<std::uint8_t> ours = our_rgba(svg, 72);
    const std::vector<std::uint8_t> page = page_rgba(write_pdf(dir, svg, "gradient.pdf"), 72);
    ASSERT_EQ(ours.size(), 200u * 100 * 4) << c.name;
    ASSERT_EQ(page.size(), ours.size()) << c.name;
    const std::size_t at = (static_cast<std::size_t>(c.y) * 200 + c.x) * 4;
    for (const auto* picture : {&ours, &page}) {
      const std::uint32_t rgb = (std::uint32_t((*picture)[at]) << 16) | (std::uint32_t((*picture)[at + 1]) << 8) |
                                (*picture)[at + 2];
      EXPECT_EQ(rgb, c.rgb) << c.name << (picture == &ours ? " drawn" : " on the page");
    }
    EXPECT_LT(differing(page, ours, 24), 0.02) << c.name;
  }
}

// The root's preserveAspectRatio places its viewBox on the page, in the PDF
// and in our pictures alike: a 100 × 100 viewBox, red, with a blue corner
// square, on a 200 × 100 page.
TEST(PdfExportOutside, the_root_aspect_ratio_places_the_view_box) {
  if (!have_poppler() || !program_on_path("convert")) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
  struct Probe {
    int x, y;
    std::uint32_t rgb;
  };
  struct Case {
    const char* aspect;
    Probe probes[3];
  } cases[] = {
      {"", {{55, 5, 0x0000ff}, {100, 50, 0xff0000}, {25, 50, 0xffffff}}},
      {"xMinYMin meet", {{5, 5, 0x0000ff}, {50, 50, 0xff0000}, {150, 50, 0xffffff}}},
      {"xMaxYMax", {{105, 5, 0x0000ff}, {150, 50, 0xff0000}, {50, 50, 0xffffff}}},
      {"none", {{15, 5, 0x0000ff}, {15, 15, 0xff0000}, {190, 90, 0xff0000}}},
      {"xMidYMid slice", {{10, 5, 0xff0000}, {190, 95, 0xff0000}, {100, 50, 0xff0000}}},
      {"xMinYMin slice", {{15, 15, 0x0000ff}, {25, 25, 0xff0000}, {190, 95, 0xff0000}}},
  };
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" "
                                        "viewBox=\"0 0 100 100\" preserveAspectRatio=\"") +
                            c.aspect +
                            "\"><rect width=\"100\" height=\"100\" fill=\"#f00\"/>"
                            "<rect width=\"10\" height=\"10\" fill=\"#00f\"/></svg>";
    const std::vector<std::uint8_t> ours = our_rgba(svg, 72);
    const std::vector<std::uint8_t> page = page_rgba(write_pdf(dir, svg, "aspect.pdf"), 72);
    ASSERT_EQ(ours.size(), 200u * 100 * 4) << c.aspect;
    ASSERT_EQ(page.size(), ours.size()) << c.aspect;
    for (const Probe& probe : c.probes) {
      const std::size_t at = (static_cast<std::size_t>(probe.y) * 200 + probe.x) * 4;
      for (const auto* picture : {&ours, &page}) {
        const std::uint32_t rgb = (std::uint32_t((*picture)[at]) << 16) |
                                  (std::uint32_t((*picture)[at + 1]) << 8) | (*picture)[at + 2];
        EXPECT_EQ(rgb, probe.rgb) << c.aspect << " at " << probe.x << "," << probe.y
                                  << (picture == &ours ? " drawn" : " on the page");
      }
    }
  }
}

}  // namespace
}  // namespace svgexport
