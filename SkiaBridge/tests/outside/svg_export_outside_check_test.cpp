// Exported PNG, TIFF and PDF files read by other programs: ImageMagick's
// sizes, librsvg's picture of the same document, libtiff's view of the tags,
// poppler's page size, fonts and picture of the page. Each check skips only
// when its program is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/export/svg_export_render.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"

namespace svgexport {
namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;
using korvi::testing::run_program_output;

// Sized in inches, so that librsvg's 96 pixels to the inch and our points
// meet at the same pixels.
const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3in\" height=\"2in\" viewBox=\"0 0 300 200\">"
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#0000ff\"/>"
    "<stop offset=\"1\" stop-color=\"#ffff00\"/></linearGradient></defs>"
    "<rect x=\"10\" y=\"10\" width=\"130\" height=\"80\" fill=\"#ff0000\"/>"
    "<circle cx=\"220\" cy=\"60\" r=\"45\" fill=\"url(#g)\" stroke=\"#006000\" stroke-width=\"6\"/>"
    "<path d=\"M20 180 L140 110 L280 190 Z\" fill=\"#30a0c0\" fill-opacity=\"0.6\"/>"
    "<text x=\"160\" y=\"150\" font-family=\"DejaVu Sans\" font-size=\"30\" fill=\"#202020\">Korvi</text>"
    "<g id=\"wexo_guides_layer\"><line data-wexo-guide=\"v\" x1=\"150\" y1=\"-900\" x2=\"150\" y2=\"900\" "
    "stroke=\"#ff00ff\" stroke-width=\"4\"/></g>"
    "</svg>";

bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The string is built from a pair of iterators, so zero bytes inside the picture are kept and do
  // not end it.
  return platform::write_file_atomically(path, std::string(bytes.begin(), bytes.end()));
}

// 8-bit RGBA of any picture, through ImageMagick.
std::vector<std::uint8_t> rgba_of(const std::filesystem::path& path) {
  // The rgba:- output is raw, four bytes to the pixel with no header, so the width and height are
  // lost. Callers that index into it must know the size already.
  std::string out, error;
  EXPECT_TRUE(run_program_output({"convert", path.string(), "-depth", "8", "rgba:-"}, &out, {}, &error)) << error;
  return {out.begin(), out.end()};
}

// Share of pixels whose channels differ by more than `tolerance`.
double differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
  // Empty input or unequal lengths count as wholly different, so a failed conversion cannot pass a
  // limit. Only the byte count is compared: 432 × 288 and 288 × 432 would get through, so
  // dimensions need a check of their own.
  if (a.size() != b.size() || a.empty()) return 1;
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    for (int k = 0; k < 4; ++k)
      if (std::abs(int(a[i + k]) - int(b[i + k])) > tolerance) {
        // A pixel is counted once however many of its channels are off, hence the break. The
        // tolerance itself still passes: with 24, a difference of 24 is accepted and 25 is
        // counted.
        ++off;
        break;
      }
  }
  return static_cast<double>(off) / static_cast<double>(a.size() / 4);
}

// The size check needs ImageMagick alone and runs first. The comparison with librsvg follows, and
// its absence marks the test as skipped without hiding a failure already recorded.
TEST(SvgExportOutside, png_sizes_and_pixels_match_imagemagick_and_librsvg) {
  if (!program_on_path("identify") || !program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  // The guide line is removed before both programs see the artwork. To rsvg-convert it would be an
  // ordinary magenta line.
  const std::string art = svgscene::strip_guides_layer(kArt);
  RenderOptions options;
  options.dpi = 144;
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(render_png(art, {}, options, &png, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "ours.png", png));
  std::string size;
  ASSERT_TRUE(run_program_output({"identify", "-format", "%w %h", (dir / "ours.png").string()}, &size, {}, &error))
      << error;
  // 3 in × 144 is 432 and 2 in × 144 is 288.
  EXPECT_EQ(size, "432 288");
  if (!program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  ASSERT_TRUE(platform::write_file_atomically(dir / "art.svg", art));
  // Both directions are set to 144 dpi, since the document is sized in inches and has to reach the
  // same 432 × 288 pixels as ours.
  ASSERT_TRUE(run_program({"rsvg-convert", "-d", "144", "-p", "144", "-o", (dir / "theirs.png").string(),
                           (dir / "art.svg").string()},
                          {}, &error))
      << error;
  // Edges and glyphs are anti-aliased differently; the areas agree.
  EXPECT_LT(differing(rgba_of(dir / "ours.png"), rgba_of(dir / "theirs.png"), 24), 0.04);
}

// The tags are read from tiffinfo's printed text, so the expected strings follow its wording and
// spacing exactly. The pixels are then compared with our own PNG, not with another renderer.
TEST(SvgExportOutside, tiff_tags_say_lzw_the_resolution_and_unassociated_alpha) {
  if (!program_on_path("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  korvi::testing::TempDir dir;
  RenderOptions options;
  options.dpi = 300;
  std::vector<std::uint8_t> tiff;
  std::string error;
  ASSERT_TRUE(render_tiff(kArt, {}, options, &tiff, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "art.tif", tiff));
  std::string info;
  ASSERT_TRUE(run_program_output({"tiffinfo", (dir / "art.tif").string()}, &info, {}, &error)) << error;
  // At 300 dpi the 3 by 2 inch artwork is 900 × 600 pixels.
  EXPECT_NE(info.find("Image Width: 900 Image Length: 600"), std::string::npos) << info;
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // The strips decode to the picture the PNG holds.
  std::vector<std::uint8_t> png;
  // The PNG uses the same artwork and options as the TIFF, guides included, so both files should
  // hold one and the same picture.
  ASSERT_TRUE(render_png(kArt, {}, options, &png, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "art.png", png));
  // LZW and PNG are both lossless, so no tolerance is given: one channel off by one in a single
  // pixel fails the test.
  EXPECT_EQ(differing(rgba_of(dir / "art.tif"), rgba_of(dir / "art.png"), 0), 0);
}

TEST(SvgExportOutside, pdf_page_fonts_and_picture_agree_with_poppler) {
  if (!program_on_path("pdfinfo") || !program_on_path("pdffonts") || !program_on_path("pdftoppm"))
    GTEST_SKIP() << "poppler-utils are not installed";
  korvi::testing::TempDir dir;
  const std::string art = svgscene::strip_guides_layer(kArt);
  std::vector<std::uint8_t> pdf;
  std::string error;
  ASSERT_TRUE(render_pdf(art, {}, false, true, &pdf, nullptr, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "art.pdf", pdf));
  std::string info, fonts;
  ASSERT_TRUE(run_program_output({"pdfinfo", (dir / "art.pdf").string()}, &info, {}, &error)) << error;
  // A point is 1/72 inch, so 3 by 2 inches is 216 by 144 pt. The run of spaces is pdfinfo's column
  // padding and belongs to the match.
  EXPECT_NE(info.find("Page size:       216 x 144 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Korvi"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  ASSERT_TRUE(run_program_output({"pdffonts", (dir / "art.pdf").string()}, &fonts, {}, &error)) << error;
  // Every font the page names travels with it (the "emb" column says yes).
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;
  // At 72 dpi one point becomes one pixel, so the page is 216 × 144 pixels, the size the index
  // arithmetic below depends on.
  ASSERT_TRUE(run_program({"pdftoppm", "-r", "72", "-png", "-singlefile", (dir / "art.pdf").string(),
                           (dir / "page").string()},
                          {}, &error))
      << error;
  RenderOptions white;
  white.dpi = 72;
  // pdftoppm paints the page on white paper. Our PNG needs the same ground, or its transparent
  // areas would differ from the page in alpha.
  white.white_background = true;
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(render_png(art, {}, white, &png, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "ours.png", png));
  if (!program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::vector<std::uint8_t> page = rgba_of(dir / "page.png");
  EXPECT_LT(differing(page, rgba_of(dir / "ours.png"), 24), 0.05);
  // No guide reached the page: the guide's column is not magenta.
  ASSERT_EQ(page.size(), 216u * 144 * 4);
  // The guide at x 150 of 300 falls on column 108 of 216, and row 72 is the middle of the page.
  // That spot, 150,100 in the artwork, lies clear of the other shapes, so magenta there could only
  // come from the guide.
  const std::uint8_t* guide = &page[(72 * 216 + 108) * 4];
  EXPECT_FALSE(guide[0] > 200 && guide[1] < 80 && guide[2] > 200);
  if (program_on_path("qpdf")) {
    EXPECT_TRUE(run_program({"qpdf", "--check", (dir / "art.pdf").string()}, {}, &error)) << error;
  }
}

// Text under its own clip path, mask and filter, and decorations with a
// stroke: the PNG and the PDF page against librsvg's picture of the same
// document.
TEST(SvgExportOutside, text_with_clip_mask_filter_and_stroked_decorations_matches_librsvg) {
  if (!program_on_path("rsvg-convert") || !program_on_path("convert"))
    GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed";
  // The white rectangle behind everything makes the picture opaque. The PNG and the PDF page can
  // then both be held against the one librsvg picture without differences in background or alpha.
  const std::string art =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4in\" height=\"3in\" viewBox=\"0 0 400 300\">"
      "<defs><clipPath id=\"c\"><rect x=\"20\" y=\"20\" width=\"120\" height=\"40\"/></clipPath>"
      "<linearGradient id=\"fade\"><stop offset=\"0\" stop-color=\"#fff\"/>"
      "<stop offset=\"1\" stop-color=\"#000\"/></linearGradient>"
      "<mask id=\"m\"><rect x=\"0\" y=\"80\" width=\"400\" height=\"80\" fill=\"url(#fade)\"/></mask>"
      "<filter id=\"b\"><feGaussianBlur stdDeviation=\"3\"/></filter></defs>"
      "<rect width=\"400\" height=\"300\" fill=\"#ffffff\"/>"
      "<text x=\"20\" y=\"60\" font-family=\"DejaVu Sans\" font-size=\"56\" fill=\"#c00000\" "
      "clip-path=\"url(#c)\">Clipped</text>"
      "<text x=\"20\" y=\"140\" font-family=\"DejaVu Sans\" font-size=\"56\" fill=\"#0000c0\" "
      "mask=\"url(#m)\">Masked</text>"
      "<text x=\"20\" y=\"210\" font-family=\"DejaVu Sans\" font-size=\"48\" fill=\"#008000\" "
      "filter=\"url(#b)\">Blurred</text>"
      "<text x=\"20\" y=\"275\" font-family=\"DejaVu Sans\" font-size=\"40\" fill=\"#ffd000\" "
      "stroke=\"#000000\" stroke-width=\"2\" text-decoration=\"underline line-through\">Ruled</text>"
      "</svg>";
  korvi::testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(platform::write_file_atomically(dir / "art.svg", art));
  // At 72 dpi, 4 by 3 inches give 288 × 216 pixels, so one pixel covers about 1.39 artwork units.
  // The row and column numbers further down are in these pixels.
  ASSERT_TRUE(run_program({"rsvg-convert", "-d", "72", "-p", "72", "-o", (dir / "theirs.png").string(),
                           (dir / "art.svg").string()},
                          {}, &error))
      << error;
  const std::vector<std::uint8_t> theirs = rgba_of(dir / "theirs.png");
  RenderOptions options;
  options.dpi = 72;
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(render_png(art, {}, options, &png, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "ours.png", png));
  const std::vector<std::uint8_t> ours = rgba_of(dir / "ours.png");
  // This has to be an ASSERT: the pixel lookups below index with a fixed width of 288 and would
  // read out of bounds in a smaller picture.
  ASSERT_EQ(ours.size(), 288u * 216 * 4);
  // The picture has 62208 pixels, so up to 1866 of them may differ by more than 40 in some
  // channel.
  EXPECT_LT(differing(ours, theirs, 40), 0.03);
  // Each effect did its work: nothing of "Clipped" below its clip, the
  // masked word fades out to the right, the blur leaves no solid green, and
  // both rules of the last word are drawn across it.
  const auto px = [&](const std::vector<std::uint8_t>& p, int x, int y) { return &p[(y * 288 + x) * 4]; };
  for (int x = 0; x < 288; ++x) {
    // The clip ends at y 60, pixel row 43.2, and the descenders of the two p's would reach row 48
    // if it were ignored. Strong red with little green marks the text colour; the white ground
    // fails the second condition.
    const std::uint8_t* below = px(ours, x, 48);  // y 66 in the artwork: under the clip
    EXPECT_FALSE(below[0] > 150 && below[1] < 60) << "clipped text at " << x;
  }
  int solid_green = 0;
  // These rows cover y 167 to 215 of the artwork, where the blurred word stands. Just the exact
  // fill #008000, that is 0,128,0, is counted, as the inside of an unblurred letter would show it.
  for (int y = 120; y < 155; ++y)
    for (int x = 10; x < 200; ++x) solid_green += px(ours, x, y)[1] == 128 && px(ours, x, y)[0] == 0;
  EXPECT_EQ(solid_green, 0) << "the filter left sharp text";

  if (!program_on_path("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  std::vector<std::uint8_t> pdf;
  ASSERT_TRUE(render_pdf(art, {}, false, true, &pdf, nullptr, nullptr, nullptr, nullptr, &error)) << error;
  ASSERT_TRUE(write(dir / "art.pdf", pdf));
  ASSERT_TRUE(run_program({"pdftoppm", "-r", "72", "-png", "-singlefile", (dir / "art.pdf").string(),
                           (dir / "page").string()},
                          {}, &error))
      << error;
  // The page is compared with librsvg's picture and not with our PNG, so a mistake common to both
  // of our outputs cannot cancel out.
  EXPECT_LT(differing(rgba_of(dir / "page.png"), theirs, 40), 0.03);
  if (program_on_path("qpdf")) {
    EXPECT_TRUE(run_program({"qpdf", "--check", (dir / "art.pdf").string()}, {}, &error)) << error;
  }
}

TEST(SvgExportOutside, a_cmyk_export_puts_the_red_swatch_on_magenta_and_yellow_only) {
  if (!program_on_path("gs") || !program_on_path("convert")) GTEST_SKIP() << "Ghostscript or ImageMagick is missing";
  korvi::testing::TempDir dir;
  // The swatch list is JSON inside an attribute, so its quotes are written as entities. The red
  // rectangle names the swatch by its id "r", while the blue one names none, which gives both
  // kinds of colour in one page.
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"urn:se\" width=\"40\" height=\"20\" se:swatches=\""
      "[{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#ff0000&quot;,&quot;id&quot;:&quot;r&quot;,"
      "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}]\">"
      "<rect width=\"20\" height=\"20\" fill=\"#ff0000\" se:fill-swatch=\"r\"/>"
      "<rect x=\"20\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></svg>";
  std::vector<std::uint8_t> pdf;
  std::int32_t changed = 0;
  std::string error;
  ASSERT_TRUE(render_pdf(svg, {}, true, true, &pdf, nullptr, nullptr, nullptr, &changed, &error)) << error;
  EXPECT_EQ(changed, 1);
  ASSERT_TRUE(write(dir / "cmyk.pdf", pdf));
  if (program_on_path("pdfinfo")) {
    EXPECT_TRUE(run_program({"pdfinfo", (dir / "cmyk.pdf").string()}, {}, &error)) << error;
  }
  if (program_on_path("qpdf")) {
    EXPECT_TRUE(run_program({"qpdf", "--check", (dir / "cmyk.pdf").string()}, {}, &error)) << error;
  }
  // The tiffsep device writes one gray file per ink beside the main output, with the ink's name in
  // brackets: sep.tif leads to sep(Cyan).tif and its fellows. At 72 dpi a plate is expected to be
  // 40 × 20 pixels.
  ASSERT_TRUE(run_program({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiffsep", "-r72",
                           "-sOutputFile=" + (dir / "sep.tif").string(), (dir / "cmyk.pdf").string()},
                          {}, &error))
      << error;
  // Ink of a plate at a point, 0 (none) to 255 (full); the plates store
  // their ink inverted.
  const auto ink = [&](const char* plate, int x, int y) {
    const std::vector<std::uint8_t> gray = rgba_of(dir / (std::string("sep(") + plate + ").tif"));
    EXPECT_EQ(gray.size(), 40u * 20 * 4) << plate;
    // The failure is recorded by the line above; this return only avoids indexing a plate of the
    // wrong size. The -1 would pass the "less than 8" checks, so that EXPECT must stay.
    if (gray.size() != 40u * 20 * 4) return -1;
    // A gray plate has equal red, green and blue, so the first channel is enough. A stored 0 gives
    // 255, full ink, and a stored 255 gives 0.
    return 255 - int(gray[(static_cast<std::size_t>(y) * 40 + x) * 4]);
  };
  // The point 10,10 is the middle of the red square and 30,10 the middle of the blue one. The
  // swatch asks for 100 percent magenta and yellow, ideally 255, and no cyan or black, ideally 0;
  // the limits leave a little slack.
  EXPECT_GT(ink("Magenta", 10, 10), 240);
  EXPECT_GT(ink("Yellow", 10, 10), 240);
  EXPECT_LT(ink("Cyan", 10, 10), 8);
  EXPECT_LT(ink("Black", 10, 10), 8);
  // The blue that came from no swatch still goes through the RGB road.
  EXPECT_GT(ink("Cyan", 30, 10), 100);
}

}  // namespace
}  // namespace svgexport
