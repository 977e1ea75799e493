#pragma once

// Where a raster print lands on the paper: the print info (sheet, printable
// part, orientation, printer), the oriented sheet and printable box the
// print dialog and the print run share, the print scale and image offset,
// and the printing marks as shapes around the image. Lengths are points,
// 72 to the inch.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/settings/print_settings.h"

namespace brenlow {

struct WexoPrintRect {
  double x = 0, y = 0, width = 0, height = 0;
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool operator==(const WexoPrintRect&) const = default;
};

// Margins the user chose, from the sheet's edges at the print's
// orientation.
struct WexoPrintMargins {
  double left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const WexoPrintMargins&) const = default;
};

// The document's page setup. The sheet and its printable part are given
// upright (portrait, as the printer lists the paper), the printable part
// with its origin at the sheet's bottom-left corner; `landscape` turns both.
struct WexoPrintInfo {
  std::string printerName;  // empty: the printing service's default
  std::string paperName = "na_letter_8.5x11in";
  double paperWidth = 612;
  double paperHeight = 792;
  WexoPrintRect imageable{18, 18, 576, 756};
  bool landscape = false;
  bool centredHorizontally = false;
  bool centredVertically = false;
  std::int64_t copies = 1;
  WexoPrintMargins margins;
  bool operator==(const WexoPrintInfo&) const = default;
};

// The sheet at the orientation: the longer side vertical in portrait,
// horizontal in landscape.
std::array<double, 2> orientedPaper(const WexoPrintInfo& info, bool landscape);
// The printable part at the orientation (bottom-left origin): turned when
// landscape meets an upright sheet, then kept on the sheet.
WexoPrintRect orientedImageable(const WexoPrintInfo& info, bool landscape);
// The printable part from the sheet's top-left corner, y down.
WexoPrintRect printableBoxTopLeft(const std::array<double, 2>& paper, const WexoPrintRect& imageable);

// Raises each margin to the printer's limit on that side (the sheet less
// the printable part at the print's orientation); margins already wider
// stay. Nothing changes when the sheet or the printable part has no size.
void clamp_margins_to_imageable(WexoPrintInfo& info);
// The part of the sheet (at the orientation, bottom-left origin) inside the
// margins, none when they leave nothing.
WexoPrintRect marginBox(const WexoPrintInfo& info);

// The natural printed size of cols × rows pixels at `dpi` (72 when not
// positive).
std::array<double, 2> naturalPrintSize(std::int64_t cols, std::int64_t rows, double dpi);
// Scale to fit: the tighter of the two sides, 52 points kept free of the
// whole width and height for marks; 1 when a size is not positive.
double printFitScale(const std::array<double, 2>& natural, double boxWidth, double boxHeight, bool marks);

// The print run's page.
struct WexoPrintPagePlacement {
  std::array<double, 2> paper{};       // oriented sheet
  WexoPrintRect printable;             // bottom-left origin
  double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;
  double scale = 1;
  double printedWidth = 1, printedHeight = 1;
  // The image's top-left corner from the printable part's top-left
  // corner, y down; negative when a centred image is larger.
  double left = 0, top = 0;
};

WexoPrintPagePlacement printPagePlacement(const WexoPrintInfo& info, std::int64_t cols, std::int64_t rows,
                                          double dpi, const WexoStoredPrintSettings& settings);

// The marks around an image rectangle (top-left origin, y down).
struct WexoPrintMarkShapes {
  struct Segment {
    double x0, y0, x1, y1;
  };
  struct Patch {
    WexoPrintRect rect;
    double red, green, blue;
  };
  std::vector<Segment> cropSegments;
  // Each target: a circle of radius 7 and a cross of arms 10 long.
  std::vector<std::array<double, 2>> registrationCentres;
  std::vector<Patch> colourBars;
  WexoPrintRect colourBarsOutline;
  bool label = false;
  double labelX = 0, labelBaselineY = 0;
};

inline constexpr double kRegistrationRadius = 7;
inline constexpr double kRegistrationArm = 10;
inline constexpr double kPrintLabelSize = 8;

WexoPrintMarkShapes printMarkShapes(const WexoPrintRect& image, const WexoPrintMarks& marks, bool hasLabelText);

}  // namespace brenlow
