// PDF pages to SVG paths: the operator table on small content streams, page
// clamping, the number and colour formats, and partial content.

#include <gtest/gtest.h>

#include "raster-formats/smart-object/pdf_to_svg.h"
#include "smart_object_test_support.h"

namespace {

using photodoc::pdf_to_svg;
using photodoc::PdfToSvgResult;

// Turns small content streams into one-page PDFs and compares the SVG that pdf_to_svg makes of
// them. convert wraps the content in make_pdf's default page, 200 by 100 as the frame test shows,
// and body cuts the path lines out of the result so that the operator tests compare paths alone.
// Page choice, failures and number formats are tested apart.
PdfToSvgResult convert(const std::string& content, std::int32_t page = 1) {
  const auto pdf = smart_fixtures::make_pdf({content});
  return pdf_to_svg(pdf.data(), pdf.size(), page);
}

// The path elements of the body, one a line.
std::string body(const PdfToSvgResult& r) {
  // The marker is the end of the g tag, whose transform closes with a parenthesis; the 4 below
  // skips its four characters. A result without the group gives an empty string.
  const std::size_t g = r.svg.find(")\">\n");
  const std::size_t end = r.svg.rfind("</g>");
  return g == std::string::npos || end == std::string::npos ? std::string() : r.svg.substr(g + 4, end - g - 4);
}

TEST(PdfToSvg, writes_the_page_frame_and_one_path_per_paint) {
  const PdfToSvgResult r = convert("10 20 m 30 40 l S");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.message, "");
  // PDF counts y upwards, so the group flips it: y 20 is drawn at 100 - 20 = 80, while the path
  // data keeps PDF coordinates.
  EXPECT_EQ(r.svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">\n"
            "<g transform=\"matrix(1 0 0 -1 0 100)\">\n"
            "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M10 20 L30 40\"/>\n"
            "</g>\n</svg>\n");
  EXPECT_EQ(r.paths, 1);
  EXPECT_EQ(r.stroked, 1);
  EXPECT_EQ(r.filled, 0);
}

TEST(PdfToSvg, operator_table) {
  struct Case {
    const char* content;
    const char* body;
  };
  // cm acts on the points and on the stroke width: 5 becomes 2 * 5 + 10 = 20 and width 1 becomes
  // 2. Width 0 is written as 1. The v curve takes the current point 3 3 as its first control
  // point, and y repeats its end 7 7 as the second. A line without a current point starts the
  // path, and one with a bad operand is dropped, leaving M0 0.
  const Case cases[] = {
      {"0 0 1 rg 0 0 50 50 re f", "<path fill=\"#0000ff\" d=\"M0 0 L50 0 L50 50 L0 50 Z\"/>\n"},
      {"2 0 0 2 10 10 cm 0 0 m 5 5 l S",
       "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" d=\"M10 10 L20 20\"/>\n"},
      {"0 w 0 0 m 1 1 l S", "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0 0 L1 1\"/>\n"},
      {"q 1 0 0 rg Q 0 0 10 10 re f", "<path fill=\"#000000\" d=\"M0 0 L10 0 L10 10 L0 10 Z\"/>\n"},
      {"1 0 0 0 k 0 0 1 1 re f", "<path fill=\"#00ffff\" d=\"M0 0 L1 0 L1 1 L0 1 Z\"/>\n"},
      {"0.5 G 1 0 0 RG 0 0 m 1 0 2 0 3 3 c 4 4 5 5 v 6 6 7 7 y b*",
       "<path fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"#ff0000\" stroke-width=\"1\" "
       "d=\"M0 0 C1 0 2 0 3 3 C3 3 4 4 5 5 C6 6 7 7 7 7 Z\"/>\n"},
      {"5 5 l 6 6 l h f*", "<path fill=\"#000000\" fill-rule=\"evenodd\" d=\"M5 5 L6 6 Z\"/>\n"},
      {"0 0 m 1 1 l s", "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0 0 L1 1 Z\"/>\n"},
      {"0 0 m /Name 1 l S 0 0 10 10 re n", "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0 0\"/>\n"},
      {"0 0 10 10 re W f", "<path fill=\"#000000\" d=\"M0 0 L10 0 L10 10 L0 10 Z\"/>\n"},
  };
  for (const Case& c : cases) {
    const PdfToSvgResult r = convert(c.content);
    ASSERT_TRUE(r.ok) << c.content;
    EXPECT_EQ(body(r), c.body) << c.content;
  }
}

TEST(PdfToSvg, counts_clips_and_skipped_kinds) {
  PdfToSvgResult r = convert("0 0 10 10 re W n");
  EXPECT_EQ(r.paths, 0);
  EXPECT_EQ(r.clips_ignored, 1);
  r = convert("0 0 10 10 re W f");
  EXPECT_EQ(r.paths, 1);
  EXPECT_EQ(r.clips_ignored, 1);
  r = convert("BT /F1 12 Tf (Hi) Tj ET /Im1 Do /Cs1 cs 0.5 sc /GS1 gs /Sh sh /Im2 Do");
  EXPECT_EQ(body(r), "");
  const std::vector<std::string> kinds{"text", "xobject", "colorspace", "gstate", "shading"};
  const std::vector<std::int32_t> counts{2, 2, 1, 1, 1};
  // The two lists run in parallel, ordered by first occurrence; the second Do raises the xobject
  // count instead of adding an entry.
  EXPECT_EQ(r.skipped_kinds, kinds);
  EXPECT_EQ(r.skipped_counts, counts);
}

TEST(PdfToSvg, clamps_pages_and_reports_failures) {
  // Page n draws a square of side n, so L1 1 or L3 3 tells which page was converted: 0 is clamped
  // to the first, 9 to the last.
  const auto pdf = smart_fixtures::make_pdf({"0 0 1 1 re f", "0 0 2 2 re f", "0 0 3 3 re f"});
  EXPECT_NE(pdf_to_svg(pdf.data(), pdf.size(), 0).svg.find("L1 1"), std::string::npos);
  EXPECT_NE(pdf_to_svg(pdf.data(), pdf.size(), 9).svg.find("L3 3"), std::string::npos);
  // The page's lower left corner is at 10 20 and its size is 100 by 50, so x moves by -10 and the
  // top edge lies at 20 + 50 = 70.
  const auto shifted = smart_fixtures::make_pdf({""}, 10, 20, 100, 50);
  EXPECT_NE(pdf_to_svg(shifted.data(), shifted.size(), 1).svg.find("matrix(1 0 0 -1 -10 70)"), std::string::npos);
  PdfToSvgResult r = pdf_to_svg(nullptr, 0, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "empty input");
  const std::string junk = "no pdf here";
  r = pdf_to_svg(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size(), 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "not a readable PDF");
  const auto empty = smart_fixtures::make_pdf({});
  r = pdf_to_svg(empty.data(), empty.size(), 1);
  EXPECT_EQ(r.message, "PDF has 0 pages");
  EXPECT_TRUE(r.svg.empty());
}

TEST(PdfToSvg, a_damaged_stream_keeps_the_paths_before_the_damage) {
  // Both paths are painted before the open string, so the result is still ok and message marks it
  // as partial.
  const PdfToSvgResult r = convert("0 0 5 5 re f 1 1 m 2 2 l S ( unterminated string");
  EXPECT_TRUE(r.ok);
  EXPECT_GE(r.paths, 2);
  EXPECT_EQ(r.message, "scanner stopped early (partial content)");
}

TEST(PdfToSvg, number_and_colour_formats) {
  // At most four decimals, no trailing zeros and no minus sign on zero: -0.00004 rounds to 0.
  const std::pair<double, const char*> numbers[] = {{1.5, "1.5"}, {2, "2"},        {0.00004, "0"},
                                                    {-0.00004, "0"}, {1234.56789, "1234.5679"}, {-0.0, "0"},
                                                    {-12.25, "-12.25"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(photodoc::pdf_number(value), text) << value;
  // 0.5 * 255 = 127.5 rounds up to 128, hex 80.
  EXPECT_EQ(photodoc::pdf_hex_color(0, 0.5, 1), "#0080ff");
  // Components are clamped to 0..1, and 0.2 * 255 = 51 is hex 33.
  EXPECT_EQ(photodoc::pdf_hex_color(-1, 2, 0.2), "#00ff33");
}

}  // namespace
