// PDF pages as pixels: the page opened for a request, its box and turn, the
// pixel size and its limits (checked before anything is drawn), the pixels'
// place, the page as a document and the embedded page image's caps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/base64.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/import/pdf_page_budget.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/pdf_fixtures.h"

namespace {

using korvi::testing::pdf_fixture;
using korvi::testing::PdfFixturePage;
using photodoc::PdfPageBitmap;

// Width and height are in PDF points, 72 to the inch, so a page drawn at 72 dpi has as many pixels
// as points. The crop box is handed on as PDF array text, for example "[10 10 110 60]" for a
// window of 100 × 50 points.
PdfFixturePage page_of(double w, double h, int rotate = 0, std::string crop = {}) {
  PdfFixturePage p;
  p.width = w;
  p.height = h;
  p.rotate = rotate;
  p.crop_box = std::move(crop);
  return p;
}

// The tail starts exactly at index `offset`. With 4091 the five characters "%PDF-" fill indexes
// 4091 to 4095, the last of the first 4096 bytes; with 4092 the dash falls on index 4096 and the
// signature must go unseen.
std::string padded(std::size_t offset, std::string_view tail) { return std::string(offset, ' ') + std::string(tail); }

TEST(PdfPageRaster, recognises_the_signature_in_the_first_4096_bytes) {
  const struct {
    std::string data;
    bool pdf;
  } cases[] = {
      {"%PDF-1.7\n", true},         {padded(4091, "%PDF-1.4"), true}, {padded(4092, "%PDF-1.4"), false},
      {"%PDF", false},              {"", false},                      {"garbage %PDF-1.3 after", true},
  };
  for (const auto& c : cases) EXPECT_EQ(photodoc::looks_like_pdf(c.data), c.pdf) << c.data.substr(0, 20).size();
}

// Each page of the file has its own size, so the pixel size tells which
// page was drawn and how it was turned.
TEST(PdfPageRaster, pixel_size_follows_the_requested_page_box_turn_and_resolution) {
  const std::string three = pdf_fixture({page_of(595, 842), page_of(300, 200), page_of(100, 50)});
  const struct {
    const char* name;
    std::string data;
    // Pages count from 1 here. A number below the range is expected to open the first page and one
    // past the end the last, so a wrong number alone does not lead to a refusal.
    int page;
    // A side in pixels is points × dpi / 72, rounded: A4's 595 × 842 points at 144 dpi double to
    // 1190 × 1684. A dpi of 0 must give the same size as 72.
    double dpi;
    int width, height;  // 0 × 0: no bitmap
  } cases[] = {
      {"A4 at 144 dpi", pdf_fixture({page_of(595, 842)}), 1, 144, 1190, 1684},
      {"dpi 0 is one pixel per point", three, 2, 0, 300, 200},
      {"page 0 opens page 1", three, 0, 72, 595, 842},
      {"a negative page opens page 1", three, -4, 72, 595, 842},
      {"page 10 of 3 opens page 3", three, 10, 72, 100, 50},
      {"rotation 90 exchanges the sides", pdf_fixture({page_of(300, 200, 90)}), 1, 72, 200, 300},
      {"rotation -90 counts as 270", pdf_fixture({page_of(300, 200, -90)}), 1, 72, 200, 300},
      {"rotation 180 keeps the sides", pdf_fixture({page_of(300, 200, 180)}), 1, 72, 300, 200},
      {"the crop box wins", pdf_fixture({page_of(300, 200, 0, "[10 10 110 60]")}), 1, 144, 200, 100},
      {"an empty crop box gives the media box", pdf_fixture({page_of(300, 200, 0, "[0 0 0 0]")}), 1, 72, 300, 200},
      {"halves round away from zero", pdf_fixture({page_of(100.5, 10.25)}), 1, 72, 101, 10},
      {"30720 wide is the widest", pdf_fixture({page_of(7680, 1)}), 1, 288, 30720, 4},
      {"30721 wide is refused", pdf_fixture({page_of(30721, 1)}), 1, 72, 0, 0},
      {"32767 high is the highest", pdf_fixture({page_of(1, 32767)}), 1, 72, 1, 32767},
      {"32768 high is refused", pdf_fixture({page_of(1, 32768)}), 1, 72, 0, 0},
      // A few bytes that ask for a billion pixels cost nothing.
      {"a vast page is refused before drawing", pdf_fixture({page_of(1e7, 1e7)}), 1, 300, 0, 0},
      {"a page without area", pdf_fixture({page_of(0, 100)}), 1, 72, 0, 0},
      {"not a PDF", "%PDF-1.4\nnothing else", 1, 72, 0, 0},
      {"no data", "", 1, 72, 0, 0},
  };
  for (const auto& c : cases) {
    const std::optional<PdfPageBitmap> bitmap = photodoc::render_pdf_page(c.data, c.page, c.dpi);
    // Refused rows carry 0 as their width. For them the optional itself must be empty, and the
    // loop moves on because the checks below read through it.
    if (c.width == 0) {
      EXPECT_FALSE(bitmap) << c.name;
      continue;
    }
    ASSERT_TRUE(bitmap) << c.name;
    EXPECT_EQ(bitmap->width, c.width) << c.name;
    EXPECT_EQ(bitmap->height, c.height) << c.name;
    // One 32-bit value for each pixel and no padding at the row ends; `pixel` below counts on this
    // layout.
    EXPECT_EQ(bitmap->argb.size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height)) << c.name;
  }
}

// Rows lie end to end from the top, so in a bitmap 300 wide the pixel (10, 190) is at 190 × 300 +
// 10 = 57010. There is no range check: x and y must lie inside the bitmap.
std::uint32_t pixel(const PdfPageBitmap& b, int x, int y) {
  return b.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)];
}

// A red square in the page's bottom-left corner (PDF's origin), the rest
// transparent: where it lands shows the page's orientation.
TEST(PdfPageRaster, draws_the_page_upright_and_turned_over_transparency) {
  const struct {
    int rotate;
    // The probes sit in opposite corners of the drawn page, 10 or more pixels from its edges.
    // Turns of 90 and 270 make the page 200 × 300, hence probes with y up to 290 there.
    int red_x, red_y, clear_x, clear_y;
  } cases[] = {
      {0, 10, 190, 250, 10},   // bottom left
      {90, 10, 10, 190, 290},  // a quarter turn clockwise: top left
      {180, 290, 10, 10, 190},
      {270, 190, 290, 10, 10},
  };
  for (const auto& c : cases) {
    PdfFixturePage p = page_of(300, 200, c.rotate);
    // At 72 dpi the square is 50 pixels on a side. Without a turn it fills columns 0 to 49 and
    // rows 150 to 199, so the probe at (10, 190) is well inside and meets no blended edge.
    p.content = "1 0 0 rg 0 0 50 50 re f";
    const std::optional<PdfPageBitmap> bitmap = photodoc::render_pdf_page(pdf_fixture({p}), 1, 72);
    ASSERT_TRUE(bitmap) << c.rotate;
    // Opaque red with alpha in the top byte, then red, green and blue. Swapped channels would show
    // as 0xFF0000FF.
    EXPECT_EQ(pixel(*bitmap, c.red_x, c.red_y), 0xFFFF0000u) << c.rotate;
    // Shifting by 24 leaves the alpha byte alone: 0 proves that no white paper was painted under
    // the page.
    EXPECT_EQ(pixel(*bitmap, c.clear_x, c.clear_y) >> 24, 0u) << c.rotate;
  }
}

// The document holds the straight samples of the drawn page, every one of
// them: edges at fractions of a pixel leave partial coverage to straighten,
// and a Letter page at 144 dpi is moved in bands on the worker pool, each
// band giving back its drawn rows as it goes.
TEST(PdfPageRaster, opens_the_page_as_a_document_of_its_straight_samples_at_the_resolution) {
  const struct {
    const char* name;
    double w, h, dpi;
  } cases[] = {
      {"small page at 144 dpi", 200, 100, 144},
      {"small page, no resolution", 200, 100, 0},
      {"Letter at 144 dpi, in bands", 612, 792, 144},
  };
  for (const auto& c : cases) {
    PdfFixturePage p = page_of(c.w, c.h);
    // At 144 dpi the rectangle's edge at 10.3 points lands on 20.6 pixels and at 72 dpi on 10.3,
    // so it cuts through pixels at both resolutions. The triangle adds slanted edges, partly over
    // the rectangle.
    p.content = "0 0 1 rg 10.3 10.3 100.4 60.45 re f 1 0 0 rg 20.2 5.1 m 190.7 90.3 l 30.1 95.9 l f";
    const std::string pdf = pdf_fixture({p});
    const std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::pdf_page_document(pdf, 1, c.dpi);
    ASSERT_TRUE(doc) << c.name;
    std::string why;
    EXPECT_TRUE(doc->validate(&why)) << c.name << ": " << why;
    // A request without a resolution is drawn at one pixel per point, and the document must then
    // record 72 rather than 0.
    const double expected = c.dpi > 0 ? c.dpi : 72;
    EXPECT_DOUBLE_EQ(doc->dpi, expected) << c.name;
    EXPECT_EQ(doc->mode, photodoc::Mode::RGB) << c.name;
    // Letter at 144 dpi gives 1224 × 1584. The size has to be settled before the loop below, which
    // uses the document's width to find its place in a separately drawn bitmap.
    ASSERT_EQ(doc->width, static_cast<std::int32_t>(std::lround(c.w * expected / 72))) << c.name;
    ASSERT_EQ(doc->height, static_cast<std::int32_t>(std::lround(c.h * expected / 72))) << c.name;
    photodoc::PixelLayer* layer = doc->single_pixel_layer();
    ASSERT_TRUE(layer) << c.name;
    EXPECT_EQ(layer->name, "Layer 1") << c.name;
    EXPECT_FALSE(layer->background) << c.name;
    // Colour and coverage are kept apart: three colour planes, and alpha as a plane of its own.
    // The loop reads all four, so a missing one ends the test here.
    ASSERT_EQ(layer->planes.size(), 3u) << c.name;
    ASSERT_TRUE(layer->alpha) << c.name;

    // A second drawing of the same page serves as the reference. It is straightened whole into a
    // copy, while the document's samples came by their own route.
    const std::optional<PdfPageBitmap> drawn = photodoc::render_pdf_page(pdf, 1, c.dpi);
    ASSERT_TRUE(drawn) << c.name;
    const std::vector<std::uint8_t> straight = photodoc::straight_rgba(*drawn);
    // Mismatches are counted and reported once; an expectation for each of Letter's 1224 × 1584
    // pixels could print close to two million messages.
    std::size_t wrong = 0, partial = 0;
    for (std::int32_t y = 0; y < doc->height; ++y)
      for (std::int32_t x = 0; x < doc->width; ++x) {
        // The reference has four bytes a pixel in the order red, green, blue, alpha, so row y
        // starts at y × width × 4.
        const std::uint8_t* s = straight.data() + (static_cast<std::size_t>(y) * doc->width + x) * 4;
        const std::uint8_t got[4] = {layer->planes[0].row(y)[x], layer->planes[1].row(y)[x],
                                     layer->planes[2].row(y)[x], layer->alpha->row(y)[x]};
        wrong += std::memcmp(got, s, 4) != 0;
        // At alpha 255 the straight and premultiplied samples are equal, and at 0 there is no
        // colour to recover. Only the values between show whether the division took place, so the
        // test insists on finding some.
        partial += s[3] != 0 && s[3] != 255;
      }
    EXPECT_EQ(wrong, 0u) << c.name;
    EXPECT_GT(partial, 0u) << c.name << ": no partial coverage to straighten";
  }
  EXPECT_FALSE(photodoc::pdf_page_document("not a pdf", 1, 72));
  // Past the widest page a document takes: refused before anything is drawn.
  EXPECT_FALSE(photodoc::pdf_page_document(pdf_fixture({page_of(14400, 100)}), 1, 300));
}

// A straight sample is the premultiplied one over its coverage, rounded to
// nearest; nothing where nothing covers.
TEST(PdfPageRaster, straight_samples_divide_by_coverage_rounding_to_nearest) {
  const struct {
    // Premultiplied, with alpha in the top byte. In 0x80400000 red is 64 under alpha 128: 64 × 255
    // / 128 = 127.5, which rounds up to 128. In 0x03010201 green is 2 × 255 / 3 = 170.
    std::uint32_t argb;
    std::uint8_t r, g, b, a;
  } cases[] = {
      {0xFF102030u, 0x10, 0x20, 0x30, 255}, {0x80400000u, 0x80, 0, 0, 128}, {0x80808080u, 255, 255, 255, 128},
      {0x01010000u, 255, 0, 0, 1},           {0x00000000u, 0, 0, 0, 0},       {0x03010201u, 85, 170, 85, 3},
  };
  PdfPageBitmap bitmap;
  // The cases form a bitmap of a single row, so the width must equal the number of samples pushed
  // below, and case i comes out at byte i × 4.
  bitmap.width = static_cast<std::int32_t>(std::size(cases));
  bitmap.height = 1;
  for (const auto& c : cases) bitmap.argb.push_back(c.argb);
  const std::vector<std::uint8_t> out = photodoc::straight_rgba(bitmap);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::uint8_t want[4] = {cases[i].r, cases[i].g, cases[i].b, cases[i].a};
    EXPECT_EQ(std::memcmp(out.data() + i * 4, want, 4), 0) << std::hex << cases[i].argb;
  }
}

TEST(PdfPageRaster, embedded_page_image_keeps_72_to_300_dpi_under_8192_pixels_and_40_megapixels) {
  const struct {
    const char* name;
    // Pixels per point. Each row lets another limit decide: for the strip 300 / 72 = 4.17 would
    // make 8333 pixels, so 8192 / 2000 = 4.096 holds; for A0 the area allows about 2.23, less than
    // the 2.43 its longer side would.
    double w, h, scale;
  } cases[] = {
      {"Letter at 300 dpi", 612, 792, 300.0 / 72},
      {"A0 by the 40-megapixel cap", 2384, 3370, std::sqrt(40e6 / (2384.0 * 3370.0))},
      {"a long strip by the 8192-pixel side", 2000, 200, 8192.0 / 2000},
      {"never below 72 dpi", 20000, 20000, 1},
  };
  for (const auto& c : cases) {
    const double m = photodoc::pdf_page_image_scale(c.w, c.h);
    EXPECT_NEAR(m, c.scale, 1e-12) << c.name;
    // The floor of 1 outranks both caps: 20000 × 20000 points stay 400 megapixels. The caps can
    // therefore be checked only where the scale is above the floor.
    if (m > 1) {
      // Rounding both sides up can pass 40 megapixels by about half the sum of the sides, some
      // 6400 pixels for A0. The extra 10,000 allows for that.
      EXPECT_LE(std::round(c.w * m) * std::round(c.h * m), 40.01e6) << c.name;
      EXPECT_LE(std::max(std::round(c.w * m), std::round(c.h * m)), 8192) << c.name;
    }
  }
}

// The PNG's own header gives the pixel size of the embedded page.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& href) {
  const std::string prefix = "data:image/png;base64,";
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // link begins with the prefix. A size of 0 × 0 stands for "no PNG" and equals no expected size.
  if (href.rfind(prefix, 0) != 0) return {0, 0};
  const std::string png = platform::base64_decode(std::string_view(href).substr(prefix.size()));
  // A PNG opens with 8 signature bytes, then the header chunk's length and type at 4 bytes each.
  // Width is thus at byte 16 and height at 20, and 24 bytes are enough. The compare skips the
  // first signature byte, which is not a letter.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  // PNG numbers are big-endian. The step through an unsigned byte matters where char is signed:
  // 2550 is stored as 00 00 09 F6, and F6 would otherwise widen to FFFFFFF6 and spoil the sum.
  const auto be = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  return {be(16), be(20)};
}

TEST(PdfPageRaster, embedded_page_image_is_a_png_of_the_turned_page) {
  const std::string file = pdf_fixture({page_of(612, 792), page_of(300, 200, 90), page_of(100, 100, 0, "[0 0 0 0]")});
  const struct {
    int page;
    double width, height;
    // Here the scale is 300 / 72 for all three pages: 200 points give 833.3 and so 833 pixels, 100
    // points give 416.7 and so 417.
    std::uint32_t px_w, px_h;
  } cases[] = {
      {1, 612, 792, 2550, 3300},
      {2, 200, 300, 833, 1250},
      {9, 100, 100, 417, 417},  // past the last page: the last, from its media box
  };
  for (const auto& c : cases) {
    const std::optional<photodoc::RenderedPDFPage> r = photodoc::renderPDFPageImage(file, c.page);
    ASSERT_TRUE(r) << c.page;
    // The reported size stays in points, after the turn and without rounding to pixels; the pixel
    // size is found only inside the PNG.
    EXPECT_DOUBLE_EQ(r->width, c.width) << c.page;
    EXPECT_DOUBLE_EQ(r->height, c.height) << c.page;
    EXPECT_EQ(png_size(r->href), std::make_pair(c.px_w, c.px_h)) << c.page;
  }
  EXPECT_FALSE(photodoc::renderPDFPageImage("%PDF-1.4 cut", 1));
}

// The page image is made straight where it was drawn: its PNG is, byte for
// byte, the one encoded from a separate straight copy of the same drawing,
// on a page with partial coverage to straighten.
TEST(PdfPageRaster, embedded_page_image_matches_the_straight_copy_of_its_drawing) {
  // A quarter turn makes the second page's box 300 × 200 as well, so both images have the same
  // size but one of them passes through the rotation.
  PdfFixturePage flat = page_of(300, 200), turned = page_of(200, 300, 90);
  flat.content = turned.content = "0.2 0.6 0.9 rg 10.3 10.3 100.45 50.7 re f 1 0 0 RG 0.7 w 20 20 m 150 120 l S";
  const std::string file = pdf_fixture({flat, turned});
  // The page is drawn through `PdfPages` because the scale and pixel size are passed in directly;
  // `render_pdf_page` takes a dpi instead.
  const std::shared_ptr<const photodoc::PdfPages> pdf = photodoc::PdfPages::open(std::make_shared<const std::string>(file));
  ASSERT_TRUE(pdf);
  for (const int page : {1, 2}) {
    const std::optional<photodoc::PdfPageBox> box = pdf->box(page);
    ASSERT_TRUE(box) << page;
    const double m = photodoc::pdf_page_image_scale(box->width, box->height);
    // At 300 / 72 the 300 × 200 box becomes 1250 × 833 pixels. The size is rounded as for the
    // embedded image; one pixel of difference would change the PNG.
    const auto w = static_cast<std::int32_t>(std::lround(box->width * m));
    const auto h = static_cast<std::int32_t>(std::lround(box->height * m));
    // The last two arguments are the largest width and height accepted. The height constant is the
    // first value refused, hence the minus one.
    const std::optional<PdfPageBitmap> drawn =
        pdf->render(page, m, w, h, photodoc::kPdfRasterMaxWidth, photodoc::kPdfRasterHeightLimit - 1);
    ASSERT_TRUE(drawn) << page;
    const std::vector<std::uint8_t> straight = photodoc::straight_rgba(*drawn);
    std::size_t partial = 0;
    // Starts at 3 and steps by 4, so it visits only the alpha bytes.
    for (std::size_t i = 3; i < straight.size(); i += 4) partial += straight[i] != 0 && straight[i] != 255;
    EXPECT_GT(partial, 0u) << page << ": no partial coverage to straighten";
    photodoc::FlatImage image;
    image.width = w;
    image.height = h;
    image.channels = 4;
    image.bits = 8;
    // The image borrows this pointer, so `straight` has to outlive the encoding.
    image.samples = straight.data();
    // The scale is in pixels per point; times 72 it is pixels per inch, 300 here.
    image.resolution = 72 * m;
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(photodoc::encode_png_image(image, 1, &png, nullptr)) << page;
    const std::optional<photodoc::RenderedPDFPage> r = photodoc::renderPDFPageImage(file, page);
    ASSERT_TRUE(r) << page;
    // Comparing inside a true-or-false check keeps a mismatch from printing two whole base64
    // images.
    EXPECT_TRUE(r->href == "data:image/png;base64," + platform::base64_encode(std::string_view(
                                                          reinterpret_cast<const char*>(png.data()), png.size())))
        << page;
  }
}

TEST(PdfPageRaster, imported_page_svg_is_six_lines_around_the_page_image) {
  const struct {
    PdfFixturePage page;
    const char* mode;
    // Kept as text because the SVG's spelling is under test: 100.333 is written with two decimals
    // as 100.33, and 50.5 gets no trailing zero. The turned page appears with its sides exchanged.
    const char* w;
    const char* h;
  } cases[] = {
      {page_of(300, 200, 90), "rgb", "200", "300"},
      {page_of(100.333, 50.5), "cmyk", "100.33", "50.5"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> svg = photodoc::buildImportedPDFSVG(pdf_fixture({c.page}), 1, c.mode);
    ASSERT_TRUE(svg) << c.w;
    std::vector<std::string> lines;
    // `from` is the start of the line being read. The loop stores only lines closed by a line
    // feed, so an unfinished last line would leave `from` short of the end and fail the check
    // after it.
    std::size_t from = 0;
    for (std::size_t at; (at = svg->find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(svg->substr(from, at - from));
    EXPECT_EQ(from, svg->size()) << "every line ends in a line feed";
    ASSERT_EQ(lines.size(), 6u);
    const std::string w = c.w, h = c.h;
    EXPECT_EQ(lines[0], "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                            "\" data-wexo-color-mode=\"" + c.mode +
                            "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"https://korvi.org/ns/se\" "
                            "xmlns:xlink=\"http://www.w3.org/1999/xlink\">");
    EXPECT_EQ(lines[1], " <g class=\"layer\">");
    EXPECT_EQ(lines[2], "  <se:title>Layer 1</se:title>");
    const std::string image = "  <image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
                              "\" xlink:href=\"data:image/png;base64,";
    // Only the start and the end of this line are compared. The base64 between them is left to the
    // tests of the page image.
    EXPECT_EQ(lines[3].substr(0, image.size()), image);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "\"/>");
    EXPECT_EQ(lines[4], " </g>");
    EXPECT_EQ(lines[5], "</svg>");
  }
  EXPECT_FALSE(photodoc::buildImportedPDFSVG("%PDF-1.4", 1, "rgb"));
}

// Makes a zlib stream, the format a Flate filter unpacks. The buffer starts at the worst-case
// size; `size` goes in as the room available and comes back as the bytes written, to which the
// string is then cut.
std::string deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 9);
  out.resize(size);
  return out;
}

// A few kilobytes of Flate that unpack to megabytes of instructions are
// counted before anything is drawn; the count stops at the limit.
TEST(PdfPageRaster, content_budget_counts_unpacked_instructions_up_to_the_limit) {
  PdfFixturePage bomb = page_of(200, 100);
  // 3 MiB of spaces with one short drawing at the end: over a limit of 1 MiB, under one of 4 MiB.
  // A run of equal bytes packs extremely well, so the file stays under 10,000 bytes.
  bomb.content = deflated(std::string(std::size_t{3} << 20, ' ') + "1 0 0 rg 0 0 10 10 re f");
  // The content is already compressed, so the page must name the filter; without it the packed
  // bytes would be read as instructions.
  bomb.content_filter = "/FlateDecode";
  const std::string file = pdf_fixture({page_of(200, 100), bomb});
  EXPECT_LT(file.size(), 10'000u);
  photodoc::PdfContentBudget budget(std::make_shared<const std::string>(file));
  const struct {
    // Counted from 0, unlike the page numbers of the drawing calls: 1 is the page with the packed
    // content, 0 the plain page before it.
    int index;
    std::size_t limit;
    bool within;
  } cases[] = {
      {1, std::size_t{1} << 20, false},
      {1, std::size_t{4} << 20, true},
      {0, 64, true},
      {7, 1, true},  // no such page: nothing to count
  };
  for (const auto& c : cases) {
    // A new budget for each case, so that no answer can rest on a count kept from an earlier
    // limit.
    photodoc::PdfContentBudget fresh(std::make_shared<const std::string>(file));
    EXPECT_EQ(fresh.page_within(c.index, c.limit), c.within) << c.index << " " << c.limit;
  }
  EXPECT_TRUE(budget.page_within(1)) << "3 MiB is within the renderer's budget";
  photodoc::PdfContentBudget unreadable(std::make_shared<const std::string>("%PDF-1.4 nothing"));
  EXPECT_TRUE(unreadable.page_within(0, 1)) << "what qpdf cannot read, poppler decides";
}

// Files cut short or damaged are refused or drawn, never read past their end.
TEST(PdfPageRaster, damaged_files_are_refused_or_drawn_without_fault) {
  const std::string whole = pdf_fixture({page_of(200, 100)});
  const std::size_t xref = whole.rfind("xref");
  // The last case swaps a name for one of equal length, so no byte offset in the file moves and
  // only the page tree loses its children.
  const std::string cases[] = {
      whole.substr(0, xref),            // cross-reference table cut away
      whole.substr(0, whole.size() / 2),
      whole.substr(0, 40),
      std::string(whole).replace(whole.find("/Kids"), 5, "/Kidz"),
  };
  for (const std::string& data : cases) {
    const std::optional<PdfPageBitmap> b = photodoc::render_pdf_page(data, 1, 72);
    // Both outcomes pass. If a bitmap does come back, its buffer must match its stated size, since
    // readers index it by width and height.
    if (b) {
      EXPECT_EQ(b->argb.size(), static_cast<std::size_t>(b->width) * static_cast<std::size_t>(b->height));
    }
  }
}

}  // namespace
