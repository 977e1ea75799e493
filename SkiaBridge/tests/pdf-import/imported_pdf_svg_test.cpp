// The picture document of a PDF page takes the page's colour vote.
#include <gtest/gtest.h>

#include <algorithm>

#include "SkiaBridge/pdf-import/imported_pdf_svg.h"
#include "SkiaBridge/tests/pdf-import/pdf_test_files.h"

namespace skiabridge {

namespace {

// Runs PDF pages through buildImportedPDFSVG and searches the resulting SVG text for the colour
// mode, the embedded PNG and a fixed count of six line ends. Bytes that hold no readable page give
// an empty optional. The number format used for lengths is checked on its own through
// pdf_svg_length.
TEST(ImportedPDFSVG, the_page_picture_carries_the_voted_colour_mode) {
  struct Case {
    std::string pdf;
    const char* mode;
  };
  // The grey page sets no RGB or CMYK colour, yet its picture is marked cmyk: that is the mode
  // written when the vote has no winner.
  const Case cases[] = {
      {testing::cairo_pdf(400, 300, 1, testing::draw_sample_page), "rgb"},
      {testing::pdf_of_pages({testing::PdfPage{"0 0 0 1 k 0 0 50 50 re f"}}), "cmyk"},
      {testing::pdf_of_pages({testing::PdfPage{"0.5 g 0 0 50 50 re f"}}), "cmyk"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> svg = buildImportedPDFSVG(c.pdf, 1);
    ASSERT_TRUE(svg) << c.mode;
    EXPECT_NE(svg->find(std::string("data-wexo-color-mode=\"") + c.mode + "\""), std::string::npos) << c.mode;
    EXPECT_EQ(std::count(svg->begin(), svg->end(), '\n'), 6);
    EXPECT_NE(svg->find("xlink:href=\"data:image/png;base64,"), std::string::npos);
  }
  EXPECT_FALSE(buildImportedPDFSVG("%PDF-1.4\n%broken", 1));
}

TEST(ImportedPDFSVG, lengths_keep_two_decimals_and_whole_numbers_bare) {
  // A value that rounds to zero loses its sign as well, so -0.004 gives "0". Halves go away from
  // zero: -20.125 is exact in binary and becomes -20.13, where rounding to even would give -20.12.
  // At 1e9 even a whole number keeps its decimals.
  const std::pair<double, const char*> cases[] = {{612, "612"},         {595.276, "595.28"}, {12.5, "12.50"},
                                                  {0.004, "0"},         {-0.004, "0"},       {1e9, "1000000000.00"},
                                                  {-20.125, "-20.13"},  {841.8898, "841.89"}, {999999999.996, "1000000000.00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(pdf_svg_length(value), text) << value;
}

}  // namespace

}  // namespace skiabridge
