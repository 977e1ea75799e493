/*
 * Computes the geometry of a printed page in points, 72 to the inch, with the sheet's origin at
 * the bottom left. The sheet and its imageable area are first turned to the chosen orientation,
 * and margins, placement and scale build on those two. printPagePlacement measures against the
 * imageable area and does not read the user's margins, which clamp_margins_to_imageable and
 * marginBox handle. printMarkShapes lays out the marks around an image rectangle it is given.
 */
#include "Brenlow/models/geometry/print_page_layout.h"

#include <algorithm>

namespace brenlow {

namespace {

// Taken off the full width and height when fitting with marks, so a centred image keeps at least
// 26 points a side, more than the 22 that crop marks reach.
constexpr double kMarksReserve = 52;

WexoPrintRect intersect(const WexoPrintRect& a, const WexoPrintRect& b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  // Areas that only touch give the zero rectangle.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::array<double, 2> orientedPaper(const WexoPrintInfo& info, bool landscape) {
  // Sorting the sides makes the result independent of which way round the sheet was stored.
  const double small = std::min(info.paperWidth, info.paperHeight);
  const double large = std::max(info.paperWidth, info.paperHeight);
  return landscape ? std::array<double, 2>{large, small} : std::array<double, 2>{small, large};
}

WexoPrintRect orientedImageable(const WexoPrintInfo& info, bool landscape) {
  WexoPrintRect r = info.imageable;
  const std::array<double, 2> paper = orientedPaper(info, landscape);
  // Only a sheet stored upright needs its axes swapped: on 612 by 792, an area at 18,36 of 576 by
  // 700 becomes one at 36,18 of 700 by 576.
  if (landscape && info.paperWidth < info.paperHeight) r = {r.y, r.x, r.height, r.width};
  return intersect(r, {0, 0, paper[0], paper[1]});
}

WexoPrintRect printableBoxTopLeft(const std::array<double, 2>& paper, const WexoPrintRect& imageable) {
  // On paper 792 high, an area at y 36 with height 700 ends at 736, so its top lies 56 below the
  // sheet's top edge.
  return {imageable.x, std::max(0.0, paper[1] - imageable.maxY()), imageable.width, imageable.height};
}

void clamp_margins_to_imageable(WexoPrintInfo& info) {
  const std::array<double, 2> paper = orientedPaper(info, info.landscape);
  const WexoPrintRect box = orientedImageable(info, info.landscape);
  // An empty box would otherwise push the right and top margins to the full paper size.
  if (!(paper[0] > 0) || !(paper[1] > 0) || !(box.width > 0) || !(box.height > 0)) return;
  WexoPrintMargins& m = info.margins;
  // Margins are only ever raised: a left margin of 10 with the box starting at 18 becomes 18,
  // while 30 stays 30.
  m.left = std::max(m.left, box.x);
  m.bottom = std::max(m.bottom, box.y);
  m.right = std::max(m.right, paper[0] - box.maxX());
  m.top = std::max(m.top, paper[1] - box.maxY());
}

WexoPrintRect marginBox(const WexoPrintInfo& info) {
  const std::array<double, 2> paper = orientedPaper(info, info.landscape);
  const WexoPrintMargins& m = info.margins;
  const double width = paper[0] - m.left - m.right, height = paper[1] - m.bottom - m.top;
  // Margins that use up the sheet give the zero rectangle instead of a negative size.
  if (!(width > 0) || !(height > 0)) return {};
  return {m.left, m.bottom, width, height};
}

std::array<double, 2> naturalPrintSize(std::int64_t cols, std::int64_t rows, double dpi) {
  // A missing or negative resolution counts as 72. At 300 dpi, 3000 columns come to 720 points.
  const double r = dpi > 0 ? dpi : 72;
  return {static_cast<double>(std::max<std::int64_t>(cols, 1)) / r * 72,
          static_cast<double>(std::max<std::int64_t>(rows, 1)) / r * 72};
}

double printFitScale(const std::array<double, 2>& natural, double boxWidth, double boxHeight, bool marks) {
  if (!(natural[0] > 0) || !(natural[1] > 0) || !(boxWidth > 0) || !(boxHeight > 0)) return 1;
  const double reserve = marks ? kMarksReserve : 0;
  // The smaller ratio lets both sides fit: 720 by 360 in a 540 by 720 box with marks gives min(668
  // / 360, 488 / 720), about 0.68. Small images are enlarged, and the floor of 1 keeps the scale
  // positive in tiny boxes.
  return std::min(std::max(boxHeight - reserve, 1.0) / natural[1], std::max(boxWidth - reserve, 1.0) / natural[0]);
}

WexoPrintPagePlacement printPagePlacement(const WexoPrintInfo& info, std::int64_t cols, std::int64_t rows,
                                          double dpi, const WexoStoredPrintSettings& settings) {
  WexoPrintPagePlacement p;
  p.paper = orientedPaper(info, info.landscape);
  const double wp = p.paper[0], hp = p.paper[1];
  WexoPrintRect r = orientedImageable(info, info.landscape);
  // Without a usable imageable area the whole sheet serves as one.
  if (!(r.width > 0) || !(r.height > 0)) r = {0, 0, wp, hp};
  p.printable = r;
  p.marginLeft = r.x;
  p.marginBottom = r.y;
  p.marginRight = std::max(0.0, wp - r.maxX());
  p.marginTop = std::max(0.0, hp - r.maxY());
  const std::array<double, 2> natural = naturalPrintSize(cols, rows, dpi);
  p.scale = 1;
  if (natural[0] > 0 && natural[1] > 0 && r.width > 0 && r.height > 0) {
    // Fitting ignores the stored percentage.
    p.scale = settings.scaleToFit ? printFitScale(natural, r.width, r.height, settings.marks.any())
                                  : printScaleFactor(settings.scalePercent);
  }
  // Only the reported size is held to at least 1 point; centring below uses the unfloored one.
  p.printedWidth = std::max(natural[0] * p.scale, 1.0);
  p.printedHeight = std::max(natural[1] * p.scale, 1.0);
  if (settings.centered) {
    // Offsets count from the printable area, not the sheet, and turn negative for an oversized
    // print: 600 points in a 540 wide area start at -30.
    p.left = (r.width - natural[0] * p.scale) * 0.5;
    p.top = (r.height - natural[1] * p.scale) * 0.5;
  } else {
    p.left = settings.leftInches * 72;
    p.top = settings.topInches * 72;
  }
  return p;
}

WexoPrintMarkShapes printMarkShapes(const WexoPrintRect& image, const WexoPrintMarks& marks, bool hasLabelText) {
  WexoPrintMarkShapes s;
  const double minX = image.x, maxX = image.maxX(), minY = image.y, maxY = image.maxY();
  if (marks.crop) {
    // Two strokes per corner, each starting 6 points away from the image and 16 long, so none
    // touches the picture.
    s.cropSegments = {{minX - 6, minY, minX - 22, minY}, {minX, minY - 6, minX, minY - 22},
                      {maxX + 6, minY, maxX + 22, minY}, {maxX, minY - 6, maxX, minY - 22},
                      {minX - 6, maxY, minX - 22, maxY}, {minX, maxY + 6, minX, maxY + 22},
                      {maxX + 6, maxY, maxX + 22, maxY}, {maxX, maxY + 6, maxX, maxY + 22}};
  }
  if (marks.registration) {
    const double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    s.registrationCentres = {{midX, minY - 13}, {midX, maxY + 13}, {minX - 13, midY}, {maxX + 13, midY}};
  }
  if (marks.colourBars) {
    static constexpr double kColours[8][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0},
                                              {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    // Eight patches share the image width up to 14 points each: an 80 point image gets patches of
    // 10, a wide one a strip of 112.
    const double pw = std::min(image.width / 8, 14.0);
    for (int i = 0; i < 8; ++i)
      s.colourBars.push_back({{minX + i * pw, maxY + 8, pw, 10}, kColours[i][0], kColours[i][1], kColours[i][2]});
    s.colourBarsOutline = {minX, maxY + 8, 8 * pw, 10};
  }
  // Without text the label fields keep their defaults, even when the mark is switched on.
  if (marks.label && hasLabelText) {
    s.label = true;
    s.labelX = minX;
    s.labelBaselineY = minY - 9;
  }
  return s;
}

}  // namespace brenlow
