#pragma once

// One printed page as a PDF of one page: the sheet as its media box, the
// picture as a DeviceRGB or DeviceCMYK image of 8 bits per sample placed in
// the printable part, clipped to it, and the printing marks drawn as vector
// operators in black (the colour bars in RGB). This is what the print queue
// receives. Lengths are points; the picture's rectangle and the marks are
// given from the printable part's top-left corner, y down.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace photodoc {

struct PrintPageSegment {
  double x0, y0, x1, y1;
};

struct PrintPagePatch {
  double x, y, width, height;
  double red, green, blue;
};

struct PrintPage {
  double paperWidth = 612;
  double paperHeight = 792;
  // The printable part, from the sheet's bottom-left corner.
  double printableX = 0, printableY = 0, printableWidth = 612, printableHeight = 792;
  // The picture's rectangle from the printable part's top-left corner.
  double imageLeft = 0, imageTop = 0, imageWidth = 1, imageHeight = 1;
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  // 3 (R, G, B) or 4 (C, M, Y, K ink, 255 full); interleaved rows.
  int components = 3;
  const std::uint8_t* samples = nullptr;
  // Marks, in the same frame as the picture's rectangle.
  double lineWidth = 0.5;
  std::vector<PrintPageSegment> segments;
  std::vector<PrintPageSegment> registrationCentres;  // x0, y0 only
  double registrationRadius = 7;
  double registrationArm = 10;
  std::vector<PrintPagePatch> patches;
  bool patchOutline = false;
  PrintPagePatch outline{};
  std::string labelUtf8;  // empty: no label
  double labelX = 0, labelBaselineY = 0, labelSize = 8;
};

// The page's PDF bytes; false with a sentence on bad sizes or a failed
// write.
bool make_print_page_pdf(const PrintPage& page, std::string* out, std::string* error = nullptr);
bool write_print_page_pdf(const PrintPage& page, const std::filesystem::path& path, std::string* error = nullptr);

// A sheet that takes the first page of another PDF, whole: the page becomes
// a form XObject scaled uniformly (up or down) to fill `box` and centred in
// it. Lengths are points, `box` from the sheet's bottom-left corner.
struct PdfPageSheet {
  double paperWidth = 612;
  double paperHeight = 792;
  double boxX = 0, boxY = 0, boxWidth = 612, boxHeight = 792;
};

// The sheet's PDF bytes; false with a sentence when `pdf` is no PDF, has
// no page, or the sheet or box has no size.
bool fit_pdf_page_on_sheet(const std::string& pdf, const PdfPageSheet& sheet, std::string* out,
                           std::string* error = nullptr);

}  // namespace photodoc
