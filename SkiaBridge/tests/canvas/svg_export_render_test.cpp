// SVG text to PNG, TIFF and PDF bytes: the page model (sizes from lengths in
// any absolute unit, the viewBox, or US Letter), the centred viewBox fit and
// its clip, style sheets, relative pictures from the document's folder only,
// and the refusals.
#include "SkiaBridge/export/svg_export_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaExport.h"
#include "platform/atomic_file.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/comma_locale.h"

namespace svgexport {
namespace {

// Both arguments are pasted in as raw markup, so quotes and special characters must already be
// valid XML. Empty root attributes still give a well-formed root that has no size of its own,
// which the US Letter cases rely on.
std::string svg_with(const std::string& root_attrs, const std::string& body = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attrs + ">" + body + "</svg>";
}

// Straight RGBA in four bytes a pixel, rows from the top with no padding between them, so a pixel
// starts at (y * width + x) * 4.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  std::int32_t width = 0, height = 0;
  // Red lands in the highest byte and alpha in the lowest: opaque red reads 0xFF0000FF, `>> 8`
  // leaves the colour and `& 0xFF` the alpha. The coordinates are not checked, so they must lie
  // inside the picture. The cast widens y before the multiplication.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
};

// At the default 72 dpi one point is one pixel, and a plain number counts as a point, so
// width="100" gives 100 pixels and tests can name pixels by their SVG coordinates. EXPECT_TRUE is
// used because the fatal ASSERT macros need a function returning void; a failure is recorded with
// the renderer's message.
Pixels render(const std::string& svg, double dpi = 72, const std::string& base = {}, bool css = true) {
  RenderOptions options;
  options.dpi = dpi;
  options.flatten_css = css;
  Pixels out;
  std::string error;
  EXPECT_TRUE(render_rgba(svg, base, options, &out.rgba, &out.width, &out.height, nullptr, nullptr, &error)) << error;
  return out;
}

TEST(SvgExportPage, sizes_come_from_lengths_then_the_viewbox_then_letter) {
  // Held to the end of the test, so the lengths below are parsed with it in place. C functions
  // such as strtod follow the locale's decimal sign and, where that is a comma, stop at the point
  // in 8.5in.
  const svgscene::testing::CommaLocale comma;
  struct Case {
    const char* root;
    double page_w, page_h;  // points
    std::int32_t px_w, px_h;  // at 144 dpi
  };
  // Pages are rounded to whole points before the resolution is applied: 210mm is 595.28 pt,
  // becomes 595 and gives 1190 pixels at 144 dpi, where scaling first would give 1191. One
  // unusable length drops both: width -10 with height 50 takes the viewBox's 40 × 20. A viewBox
  // with three numbers or a zero width counts as none, which leaves 612 × 792.
  const Case cases[] = {
      {"width=\"210mm\" height=\"297mm\"", 595, 842, 1190, 1684},
      {"width=\"8.5in\" height=\"11in\"", 612, 792, 1224, 1584},
      {"width=\"72pt\" height=\"1.5pc\"", 72, 18, 144, 36},
      {"width=\"2.54cm\" height=\"100.4\"", 72, 100, 144, 200},
      {"width=\"100\" height=\"50\" viewBox=\"0 0 200 200\"", 100, 50, 200, 100},
      {"viewBox=\"0,0,300,150\"", 300, 150, 600, 300},
      {"viewBox=\"0 0 300\"", 612, 792, 1224, 1584},
      {"width=\"-10\" height=\"50\" viewBox=\"0 0 40 20\"", 40, 20, 80, 40},
      {"width=\"auto\" height=\"auto\" viewBox=\"5 5 40 20\"", 40, 20, 80, 40},
      {"width=\"100%\" height=\"100%\" viewBox=\"0 0 80 60\"", 80, 60, 160, 120},
      {"viewBox=\"0 0 0 20\"", 612, 792, 1224, 1584},
      {"", 612, 792, 1224, 1584},
      {"width=\"0.2\" height=\"0.2\"", 1, 1, 2, 2},
  };
  for (const Case& c : cases) {
    const std::string svg = svg_with(c.root);
    std::vector<std::uint8_t> pdf, png;
    double w = 0, h = 0;
    std::string error;
    // The PDF call reports the page in points, while the PNG call further down reports pixels, so
    // one root checks both against the same page model.
    ASSERT_TRUE(render_pdf(svg, {}, false, true, &pdf, nullptr, &w, &h, nullptr, &error)) << c.root << error;
    // Exact comparison of doubles works here because page sizes are whole numbers by this stage.
    EXPECT_EQ(w, c.page_w) << c.root;
    EXPECT_EQ(h, c.page_h) << c.root;
    RenderOptions options;
    options.dpi = 144;
    std::int32_t pw = 0, ph = 0;
    ASSERT_TRUE(render_png(svg, {}, options, &png, nullptr, &pw, &ph, &error)) << c.root << error;
    EXPECT_EQ(pw, c.px_w) << c.root;
    EXPECT_EQ(ph, c.px_h) << c.root;
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so width sits at byte 16 and height at byte 20. At least 24 bytes must exist before they are
    // read.
    ASSERT_GT(png.size(), 24u);
    // The PNG's own header says the same size.
    const auto be32 = [&](std::size_t at) {
      // PNG stores integers with the highest byte first, whatever the machine's own byte order.
      return std::int32_t(png[at]) << 24 | std::int32_t(png[at + 1]) << 16 | std::int32_t(png[at + 2]) << 8 |
             std::int32_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), c.px_w) << c.root;
    EXPECT_EQ(be32(20), c.px_h) << c.root;
  }
  // A tiny page never gives an empty picture.
  EXPECT_EQ(render(svg_with("width=\"0.2\" height=\"0.2\"")).width, 1);
  // The first svg element in document order is the root.
  const Pixels nested = render("<doc><svg width=\"30\" height=\"20\"/><svg width=\"5\" height=\"5\"/></doc>");
  // The outermost element is not an svg, and two svg elements follow as siblings; 30 × 20 shows
  // that the earlier one sets the page and the later one does not.
  EXPECT_EQ(nested.width, 30);
  EXPECT_EQ(nested.height, 20);
}

// The scale is the smaller of 100/200 and 50/200, so 0.25. The 200-unit square becomes 50 pixels
// wide and is centred with 25 pixels free on each side, covering x from 25 to 75.
TEST(SvgExportPage, the_viewbox_is_fitted_centred_and_clips_the_drawing) {
  // Larger than the viewBox on purpose: at scale 0.25 it would run from x = 25 - 25 = 0 to 25 + 75
  // = 100 and fill the page. Only the clip to the viewBox can leave the sides transparent.
  const std::string rect = "<rect x=\"-100\" y=\"-100\" width=\"400\" height=\"400\" fill=\"#ff0000\"/>";
  const Pixels fitted = render(svg_with("width=\"100\" height=\"50\" viewBox=\"0 0 200 200\"", rect));
  ASSERT_EQ(fitted.width, 100);
  ASSERT_EQ(fitted.height, 50);
  EXPECT_EQ(fitted.at(10, 25), 0u);           // left of the fitted square
  EXPECT_EQ(fitted.at(50, 25), 0xFF0000FFu);  // inside it
  EXPECT_EQ(fitted.at(90, 25), 0u);           // right of it
  // A page in millimetres without a viewBox shows its extent in CSS pixels:
  // half the width in pixels covers half the page.
  const Pixels mm = render(svg_with("width=\"100mm\" height=\"10mm\"",
                                    "<rect width=\"188.98\" height=\"37.8\" fill=\"#0000ff\"/>"));
  // 100mm is 283.46 pt, rounded to 283. The same width is 377.95 CSS pixels, so the rectangle's
  // 188.98 units end near x = 141: column 100 is inside and column 180 outside. Row 14 is the
  // middle of the 28-pixel height.
  ASSERT_EQ(mm.width, 283);
  EXPECT_EQ(mm.at(100, 14), 0x0000FFFFu);
  EXPECT_EQ(mm.at(180, 14), 0u);
}

TEST(SvgExportPage, style_sheets_apply_unless_switched_off_and_the_background_is_chosen) {
  // The fill is given only by the style sheet, so the colour of the left half tells whether the
  // sheet was applied. The right half stays undrawn and shows the background.
  const std::string svg = svg_with("width=\"10\" height=\"10\"",
                                   "<style>.g{fill:#00ff00}</style><rect class=\"g\" width=\"5\" height=\"10\"/>");
  EXPECT_EQ(render(svg).at(2, 5), 0x00FF00FFu);
  // Without the sheet the class has no effect and the rectangle falls back to SVG's initial fill,
  // opaque black.
  EXPECT_EQ(render(svg, 72, {}, false).at(2, 5), 0x000000FFu);
  EXPECT_EQ(render(svg).at(8, 5), 0u);
  // The render helper has no parameter for the background, so this case calls render_rgba itself
  // and leaves its trailing arguments at their defaults.
  RenderOptions white;
  white.white_background = true;
  Pixels out;
  ASSERT_TRUE(render_rgba(svg, {}, white, &out.rgba, &out.width, &out.height));
  EXPECT_EQ(out.at(8, 5), 0xFFFFFFFFu);
  // Half-covered pixels come back unpremultiplied.
  const Pixels half = render(svg_with("width=\"4\" height=\"4\"",
                                      "<rect width=\"4\" height=\"4\" fill=\"#204080\" fill-opacity=\"0.5\"/>"));
  // Premultiplied storage at half alpha would hold about 0x102040; getting 0x204080 back means the
  // colour was divided by alpha again.
  EXPECT_EQ(half.at(1, 1) >> 8, 0x204080u);
  // Half of 255 is 127.5, so either rounding is accepted.
  EXPECT_NEAR(static_cast<int>(half.at(1, 1) & 0xFF), 128, 1);
}

TEST(SvgExportPage, relative_pictures_resolve_in_the_documents_folder_only) {
  korvi::testing::TempDir dir;
  // Four opaque red pixels, two rows of two, 16 bytes in all.
  const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  std::vector<std::uint8_t> png;
  // The sizes go in as height, then width, then channels, then bytes per row: 8 is 2 pixels of 4
  // bytes. The square picture hides the order, so keep it in mind when changing the size.
  ASSERT_TRUE(photodoc::encode_png(red.data(), 2, 2, 4, 8, photodoc::PngOptions{}, &png));
  ASSERT_TRUE(platform::write_file_atomically(dir / "dot.png", std::string(png.begin(), png.end())));
  const std::string svg =
      svg_with("width=\"8\" height=\"8\"", "<image href=\"dot.png\" width=\"8\" height=\"8\"/>");
  // The base argument is the folder that the relative href is resolved against; the 2 × 2 picture
  // is stretched over the page, so the centre pixel is red.
  EXPECT_EQ(render(svg, 72, dir.path().string()).at(4, 4), 0xFF0000FFu);
  // With no folder given the name resolves to nothing. The render still succeeds, and the
  // picture's place stays transparent.
  EXPECT_EQ(render(svg, 72, {}).at(4, 4), 0u);
  // A folder is no picture.
  std::filesystem::create_directory(dir / "sub.png");
  // The name ends in .png but belongs to a directory, so a test for mere existence would not be
  // enough. The drawing must come out without the picture instead of failing.
  const std::string folder =
      svg_with("width=\"8\" height=\"8\"", "<image href=\"sub.png\" width=\"8\" height=\"8\"/>");
  EXPECT_EQ(render(folder, 72, dir.path().string()).at(4, 4), 0u);
}

// The outputs start with a marker byte, so a function that clears or part-fills its buffer before
// refusing would be caught.
TEST(SvgExportPage, failures_say_why_and_leave_the_output_alone) {
  struct Case {
    std::string svg;
    double dpi;
    const char* error;
  };
  // The messages are compared in full, so a change of wording in the renderer has to be made here
  // too. The size refusal names the pixel dimensions: 100000 points at 72 dpi is 100000 pixels.
  const Case cases[] = {
      {"", 72, "no <svg> root"},
      {"<html><body/></html>", 72, "no <svg> root"},
      {svg_with("width=\"100000\" height=\"100000\""), 72, "the picture would be too large (100000 × 100000 pixels)"},
      {svg_with("width=\"10\" height=\"10\""), 0, "the resolution must be above 0"},
  };
  for (const Case& c : cases) {
    // Made anew for each case. The TIFF call reuses it after the PNG call, which works because a
    // refused PNG must have left the 7 in place.
    std::vector<std::uint8_t> out = {7};
    std::string error;
    RenderOptions options;
    options.dpi = c.dpi;
    EXPECT_FALSE(render_png(c.svg, {}, options, &out, nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out, std::vector<std::uint8_t>{7});
    EXPECT_FALSE(render_tiff(c.svg, {}, options, &out, nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(out, std::vector<std::uint8_t>{7});
  }
  std::vector<std::uint8_t> out = {7};
  std::string error;
  // PDF output takes no resolution, so the missing root is the refusal checked for it, with the
  // same message as the pixel formats.
  EXPECT_FALSE(render_pdf("<p/>", {}, false, true, &out, nullptr, nullptr, nullptr, nullptr, &error));
  EXPECT_EQ(error, "no <svg> root");
  EXPECT_EQ(out, std::vector<std::uint8_t>{7});
}

// The whole page is drawn once as the reference and once cropped. Each pixel in the window must
// equal the reference, and each pixel outside must be transparent there, so a window one pixel too
// small fails when it cuts off part of an edge.
TEST(SvgExportPage, the_drawings_window_holds_every_pixel_the_whole_picture_draws) {
  struct Case {
    const char* name;
    std::string svg;
    double dpi;
    bool whole_page;  // the box cannot be trusted, so the window is the page
  };
  const std::string page = "width=\"120\" height=\"90\"";
  // The cases stretch the box in different ways. In the fitted one the scale is 2 with 50 pixels
  // free at the left, so the circle's centre lands at x = (30 - 10) * 2 + 50 = 90 and its edges
  // near 75 and 105. In the cut one only x from 100 to 120 and y from 0 to 30 are on the page.
  const Case cases[] = {
      {"mitred stroke", svg_with(page, "<path d=\"M20 40 L60 42 L20 44\" fill=\"none\" stroke=\"#000\" "
                                       "stroke-width=\"6\" stroke-miterlimit=\"20\"/>"), 150, false},
      {"transformed group", svg_with(page, "<g transform=\"rotate(30 60 45) translate(5 3)\"><rect x=\"40\" "
                                           "y=\"30\" width=\"25\" height=\"9\" fill=\"#c00\"/></g>"), 96, false},
      {"fitted viewBox", svg_with("width=\"200\" height=\"100\" viewBox=\"10 10 50 50\"",
                                  "<circle cx=\"30\" cy=\"30\" r=\"7.3\" fill=\"#06c\"/>"), 72, false},
      {"cut by the page", svg_with(page, "<rect x=\"100\" y=\"-20\" width=\"60\" height=\"50\"/>"), 72, false},
      {"text", svg_with(page, "<text x=\"10\" y=\"50\" font-size=\"20\">Wave</text>"), 100, false},
      {"blurred", svg_with(page, "<defs><filter id=\"b\"><feGaussianBlur stdDeviation=\"6\"/></filter></defs>"
                                 "<rect x=\"50\" y=\"40\" width=\"8\" height=\"8\" filter=\"url(#b)\"/>"), 72, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels full = render(c.svg, c.dpi);
    RenderOptions options;
    options.dpi = c.dpi;
    options.crop_to_drawing = true;
    std::vector<std::uint8_t> rgba;
    PixelBox box;
    std::int32_t w = 0, h = 0;
    std::string error;
    // The box receives the window's place and size, while w and h still receive the size of the
    // whole page, as the next checks require.
    ASSERT_TRUE(render_rgba_window(c.svg, {}, options, &rgba, &box, &w, &h, &error)) << error;
    ASSERT_EQ(w, full.width);
    ASSERT_EQ(h, full.height);
    ASSERT_FALSE(box.empty());
    // Rows in the window are packed to the box's width, not the page's, so its pixels need an
    // index of their own.
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(box.width) * box.height * 4);
    // The four comparisons make one answer, so a case marked false also fails if the window
    // needlessly grows to the full page.
    EXPECT_EQ(box.x == 0 && box.y == 0 && box.width == w && box.height == h, c.whole_page);
    // Results are gathered in two flags, so a mismatch gives one failure for the case instead of
    // one for each of its many pixels.
    bool same = true, nothing_outside = true;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
        if (!inside) {
          // Only alpha matters here: outside the window the reference must be fully transparent,
          // whatever its colour bytes hold.
          nothing_outside = nothing_outside && (full.at(x, y) & 0xFF) == 0;
          continue;
        }
        // The window's origin is taken off first, so page pixel (box.x, box.y) is the first one in
        // the buffer.
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y - box.y) * box.width + (x - box.x)) * 4];
        const std::uint32_t v = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        same = same && v == full.at(x, y);
      }
    EXPECT_TRUE(same);
    EXPECT_TRUE(nothing_outside);
  }
  // Nothing drawn: an empty window and no rows.
  RenderOptions options;
  options.crop_to_drawing = true;
  // The buffer and the box start with contents, so empty results show that the call reset them and
  // did not merely leave them untouched.
  std::vector<std::uint8_t> rgba{1, 2, 3};
  PixelBox box{1, 1, 1, 1};
  std::int32_t w = 0, h = 0;
  // The rectangle starts at x = 500 on a page 120 wide, so there is an element but no visible
  // pixel. This counts as success, not as an error.
  ASSERT_TRUE(render_rgba_window(svg_with(page, "<rect x=\"500\" width=\"5\" height=\"5\"/>"), {}, options,
                                 &rgba, &box, &w, &h));
  EXPECT_TRUE(box.empty());
  EXPECT_TRUE(rgba.empty());
  EXPECT_EQ(w, 120);
}

// The PNG is made from the drawn surface's own rows; its bytes are those of
// the straight pixels encoded as before.
TEST(SvgExportPng, bytes_match_the_straight_pixels_encoded) {
  struct Case {
    std::string svg;
    double dpi;
    bool white;
  };
  // Partly transparent shapes that overlap, because that is where premultiplied rows and straight
  // pixels differ and rounding on the way back would show.
  const std::string shapes =
      "<circle cx=\"30\" cy=\"20\" r=\"18\" fill=\"rgb(200,40,90)\" fill-opacity=\"0.6\" stroke=\"#222\"/>"
      "<rect x=\"40\" y=\"5\" width=\"50\" height=\"30\" fill=\"#0a8\" opacity=\"0.3\"/>";
  const Case cases[] = {
      {svg_with("width=\"100\" height=\"40\"", shapes), 72, false},
      {svg_with("width=\"100\" height=\"40\"", shapes), 300, false},
      {svg_with("width=\"100pt\" height=\"40pt\" viewBox=\"10 0 80 40\"", shapes), 150, true},
      // Large enough for the rows to be filtered in two stripes.
      {svg_with("width=\"400\" height=\"300\"", shapes), 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.white ? " on white" : ""));
    RenderOptions options;
    options.dpi = c.dpi;
    options.white_background = c.white;
    std::vector<std::uint8_t> png, rgba;
    std::int32_t w = 0, h = 0;
    // Both calls get the same options, so the two paths differ only in how the pixels reach the
    // encoder.
    ASSERT_TRUE(render_png(c.svg, {}, options, &png, nullptr, &w, &h, nullptr));
    std::int32_t rw = 0, rh = 0;
    ASSERT_TRUE(render_rgba(c.svg, {}, options, &rgba, &rw, &rh, nullptr, nullptr, nullptr));
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    std::vector<std::uint8_t> expected;
    // Height comes before width here. The default PngOptions must match what render_png uses:
    // other filter or compression choices would change the bytes even with equal pixels.
    ASSERT_TRUE(photodoc::encode_png(rgba.data(), rh, rw, 4, static_cast<std::uint64_t>(rw) * 4, photodoc::PngOptions{},
                                     &expected, nullptr));
    EXPECT_TRUE(png == expected);
  }
}

// A scale down the page of its own, edges without antialiasing, and a PNG
// of the drawn box alone (the whole page when nothing is drawn).
TEST(SvgExportPng, scales_apart_hard_edges_and_the_drawn_box_reach_the_picture) {
  // With the vertical scale of 3 the corners fall on pixels (10,30), (60,30) and (60,90). The two
  // straight edges lie on pixel borders, so only the slope can produce partly covered pixels.
  const std::string triangle =
      svg_with("width=\"100\" height=\"40\"", "<polygon points=\"10,10 60,10 60,30\" fill=\"#00f\"/>");
  for (const bool antialias : {true, false}) {
    SCOPED_TRACE(antialias ? "antialiased" : "hard edges");
    RenderOptions options;
    // The two scales are separate: 1 across keeps the 100 columns, and 3 down turns 40 rows into
    // 120.
    options.scale = 1;
    options.scale_y = 3;
    options.antialias = antialias;
    Pixels out;
    ASSERT_TRUE(render_rgba(triangle, {}, options, &out.rgba, &out.width, &out.height, nullptr, nullptr, nullptr));
    EXPECT_EQ(out.width, 100);
    EXPECT_EQ(out.height, 120);
    // At x = 55 the slope is at 10 + 45 * 0.4 = 28 units, or row 84, so row 36 is inside.
    // Unscaled, row 36 would already be below the slope.
    EXPECT_EQ(out.at(55, 36), 0x0000FFFFu) << "inside, three times as far down";
    // At x = 15 the slope is at 12 units, or row 36, so row 75 is well below it.
    EXPECT_EQ(out.at(15, 75) & 0xFF, 0u) << "below the slope";
    bool partial = false;
    // Starting at byte 3 and stepping by 4 visits the alpha bytes alone. The fill is opaque and
    // the background clear, so values other than 0 and 255 come from antialiasing.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) partial = partial || (out.rgba[i] != 0 && out.rgba[i] != 255);
    EXPECT_EQ(partial, antialias);
  }
  RenderOptions options;
  options.scale = 1;
  options.scale_y = 3;
  options.crop_to_drawing = true;
  std::vector<std::uint8_t> png;
  std::int32_t w = 0, h = 0;
  // With cropping on, render_png reports the size of the cropped picture, unlike
  // render_rgba_window, which reports the page.
  ASSERT_TRUE(render_png(triangle, {}, options, &png, nullptr, &w, &h, nullptr));
  // The triangle's 50 × 60 pixels and two more on each side.
  EXPECT_EQ(w, 54);
  EXPECT_EQ(h, 64);
  // A PNG cannot have a width or height of zero, so an empty drawing gives the full 100 × 120 page
  // here, where the window call gives an empty box.
  ASSERT_TRUE(render_png(svg_with("width=\"100\" height=\"40\""), {}, options, &png, nullptr, &w, &h, nullptr));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 120);
}

TEST(SvgExportPdf, the_version_asked_for_heads_the_file) {
  const std::string page = svg_with("width=\"100\" height=\"40\"", "<rect width=\"10\" height=\"10\"/>");
  // The number passed is the minor version: 4 gives 1.4 and 5 gives 1.5. The header is compared
  // over its first 8 characters.
  for (const auto& [version, head] : {std::pair{4, "%PDF-1.4"}, std::pair{5, "%PDF-1.5"}}) {
    std::vector<std::uint8_t> pdf;
    ASSERT_TRUE(render_pdf(page, {}, false, true, &pdf, nullptr, nullptr, nullptr, nullptr, nullptr, version));
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 8), head);
  }
}

TEST(SvgExportDoor, gives_bytes_of_each_format_or_none) {
  const std::string svg = svg_with("width=\"20\" height=\"10\"", "<rect width=\"20\" height=\"10\" fill=\"red\"/>");
  const auto png = skiabridge::WexoSkiaExport::pngDataForSVG(svg, 72);
  ASSERT_TRUE(png);
  // Byte 0 of a PNG is the non-text value 0x89; the letters follow in bytes 1 to 3.
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  const auto tiff = skiabridge::WexoSkiaExport::tiffDataForSVG(svg, 300);
  ASSERT_TRUE(tiff);
  // MM marks a TIFF whose numbers are stored with the highest byte first.
  EXPECT_EQ(std::string(tiff->begin(), tiff->begin() + 2), "MM");
  const auto pdf = skiabridge::WexoSkiaExport::pdfDataForSVG(svg, false);
  ASSERT_TRUE(pdf);
  const std::string text(pdf->begin(), pdf->end());
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
  EXPECT_NE(text.find("Korvi"), std::string::npos);  // the creator
  std::string why;
  // A refusal comes back as an empty result, and the reason goes to the optional last argument;
  // the PDF call below leaves that out.
  EXPECT_FALSE(skiabridge::WexoSkiaExport::pngDataForSVG("", 72, {}, &why));
  EXPECT_EQ(why, "no <svg> root");
  EXPECT_FALSE(skiabridge::WexoSkiaExport::pdfDataForSVG("not svg", true));
}

// An unusable text gives -1, which cannot be mistaken for a size. Blanks around the number and
// before the unit are allowed, capitals in the unit are too, and an exponent is read (1e1 is 10),
// but a leading plus or minus, a percentage and em are refused. px counts the same as a point, so
// 12.5px is 12.5.
TEST(SvgExportDimension, reads_absolute_units_as_points) {
  const svgscene::testing::CommaLocale comma;
  struct Case {
    const char* text;
    double points;
  };
  const Case cases[] = {{"210", 210},    {" 12.5px ", 12.5}, {"1in", 72},  {"2.54cm", 72}, {"25.4mm", 72},
                        {"2pc", 24},     {"10pt", 10},       {"10PT", 10}, {"100%", -1},   {"-5", -1},
                        {"+5", -1},      {"", -1},           {"auto", -1}, {"3em", -1},    {"1e1", 10},
                        {"4 mm", 4 * 72 / 25.4}};
  // Compared within a few units in the last place, because conversions such as 2.54 * 72 / 2.54
  // need not come out as exactly 72.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(parse_dimension(c.text), c.points) << c.text;
}

}  // namespace
}  // namespace svgexport
