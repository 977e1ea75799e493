/*
 * Keeps the page's sides, preset and orientation in agreement however a size arrives: from the
 * document, a preset, an orientation, typed sides, the page setup or a printer. For a preset or an
 * orientation the dialog writes the field first and then calls the matching apply method, which
 * derives the sides. The other paths write the sides and let matchSize derive the preset and
 * orientation. A path that changes the sides also clears pageToSelection and resets or sets
 * readFromPrinter, the marks of where the page came from. pageRefusal judges the result last.
 */
#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "packages/utilities/foundation/extensions.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Indexed by WexoArtboardSize, so the rows must stay in the enum's order with Custom last: the
// matching loop stops just before it.
constexpr std::array<WexoArtboardPreset, kArtboardSizeCount> kPresets = {{
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
    {"Tabloid", 792, 1224},
    {"A4", 595.28, 841.89},
    {"A3", 841.89, 1190.55},
    {"B5", 498.9, 708.66},
    {"B4", 708.66, 1000.63},
    {"Custom", 0, 0},
}};

// A text without a point gets one, so "10" becomes "10.0"; the letters e and n in the search leave
// "nan" and "inf" as they are.
std::string signature_number(double value) {
  std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

const WexoArtboardPreset& wexo_artboard_preset(WexoArtboardSize size) {
  const int index = std::clamp(static_cast<int>(size), 0, kArtboardSizeCount - 1);
  return kPresets[static_cast<std::size_t>(index)];
}

WexoArtboardSize wexo_artboard_match(double width, double height) {
  for (int i = 0; i < kArtboardSizeCount - 1; ++i) {
    const WexoArtboardPreset& p = kPresets[static_cast<std::size_t>(i)];
    // Both sides must fit in the same orientation: 595 by 842 is A4, off by 0.28 and 0.11, while
    // 595 by 843 is off by 1.11 and ends as Custom.
    const bool upright = std::fabs(p.shortSide - width) < 0.5 && std::fabs(p.longSide - height) < 0.5;
    const bool across = std::fabs(p.shortSide - height) < 0.5 && std::fabs(p.longSide - width) < 0.5;
    if (upright || across) return static_cast<WexoArtboardSize>(i);
  }
  return WexoArtboardSize::custom;
}

void WexoDocumentSetupModel::matchSize() {
  size = wexo_artboard_match(width, height);
  // A square page counts as portrait, since only a height below the width makes landscape.
  orientation = height < width ? WexoOrientation::landscape : WexoOrientation::portrait;
}

void WexoDocumentSetupModel::seed(double pageWidth, double pageHeight, const std::string& unitAbbreviation) {
  pageToSelection = false;
  readFromPrinter.reset();
  if (pageWidth > 0 && pageHeight > 0) {
    width = pageWidth;
    height = pageHeight;
  }
  matchSize();
  units = utilities::unitIndex(unitAbbreviation);
  // Comes last because it replaces the sides stored above: a page setup that is switched on wins
  // over the document's own size.
  if (usePageSetup) applyPageSetup();
}

void WexoDocumentSetupModel::applySizePreset() {
  // The Custom row holds zeros, so choosing it must leave the current sides and marks alone.
  if (size == WexoArtboardSize::custom) return;
  pageToSelection = false;
  readFromPrinter.reset();
  const WexoArtboardPreset& p = wexo_artboard_preset(size);
  const bool across = orientation == WexoOrientation::landscape;
  width = across ? p.longSide : p.shortSide;
  height = across ? p.shortSide : p.longSide;
}

// Only reorders the sides, so the preset still holds, as matching accepts both orientations. 612
// by 792 set to landscape becomes 792 by 612; a page already across keeps its sides.
void WexoDocumentSetupModel::applyOrientation() {
  pageToSelection = false;
  readFromPrinter.reset();
  const double longer = std::max(width, height);
  const double shorter = std::min(width, height);
  const bool across = orientation == WexoOrientation::landscape;
  width = across ? longer : shorter;
  height = across ? shorter : longer;
}

// Switching off leaves the sides last taken from the page setup in place.
void WexoDocumentSetupModel::setUsePageSetup(bool on) {
  usePageSetup = on;
  if (on) applyPageSetup();
}

namespace {

// The paper's sides as the page takes them: across when it lies across.
std::pair<double, double> page_sides(const WexoSetupPaper& paper) {
  // A landscape paper may be reported with upright sides, 612 by 792, which become 792 by 612.
  // Sides already across are left alone, so they are not turned twice.
  if (paper.landscape && paper.width < paper.height) return {paper.height, paper.width};
  return {paper.width, paper.height};
}

}  // namespace

void WexoDocumentSetupModel::applyPageSetup() {
  pageToSelection = false;
  readFromPrinter.reset();
  // With no source set the paper is Letter, 612 by 792.
  const WexoSetupPaper paper = pageSetupSource ? pageSetupSource() : WexoSetupPaper{612, 792, false, {}};
  // A page setup without a usable paper keeps the page as it is.
  if (paper.width > 0 && paper.height > 0) std::tie(width, height) = page_sides(paper);
  matchSize();
}

void WexoDocumentSetupModel::takePrinterPaper() {
  const std::optional<WexoSetupPaper> printer = printerSource ? printerSource() : std::nullopt;
  std::pair<double, double> sides;
  std::string name;
  // The printer's sides are taken as reported, without a look at its landscape flag; page_sides
  // turns only the fallback paper from the page setup.
  if (printer && printer->width > 0 && printer->height > 0) {
    sides = {printer->width, printer->height};
    name = printer->printer;
  } else {
    const WexoSetupPaper setup = pageSetupSource ? pageSetupSource() : WexoSetupPaper{};
    sides = page_sides(setup);
    name = setup.printer;
  }
  // The negated comparisons refuse NaN as well as zero and negative sides. Leaving here, before
  // the first write, keeps the page and its marks whole.
  if (!(sides.first > 0) || !(sides.second > 0)) return;
  pageToSelection = false;
  // Left on, it would let the next seed lay the page setup's paper over the page again.
  usePageSetup = false;
  std::tie(width, height) = sides;
  matchSize();
  readFromPrinter = name.empty() ? utilities::localized("printer") : name;
}

void WexoDocumentSetupModel::setWidth(double points) {
  width = points;
  matchSize();
  pageToSelection = false;
  readFromPrinter.reset();
}

void WexoDocumentSetupModel::setHeight(double points) {
  height = points;
  matchSize();
  pageToSelection = false;
  readFromPrinter.reset();
}

// The typed setters for margin, grid and snap step pass through here. With a unit of 72 points,
// 0.5 is stored as 36; a negative or non-finite product becomes 0.
double WexoDocumentSetupModel::stored(double shown) const {
  const double points = shown * utilities::wexo_setup_unit(units).points_per_unit;
  return std::isfinite(points) ? std::max(points, 0.0) : 0.0;
}

double WexoDocumentSetupModel::shown(double points) const {
  return points / utilities::wexo_setup_unit(units).points_per_unit;
}

// The defaults give "false|false|10.0|10.0|1|1|false|36.0". The bars keep neighbours apart, so
// subdivisions of 1 and 11 differ from 11 and 1.
std::string WexoDocumentSetupModel::gridSignature() const {
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return flag(showGrid) + "|" + flag(snapToGrid) + "|" + signature_number(gridSize) + "|" +
         signature_number(snapStep) + "|" + std::to_string(subdivX) + "|" + std::to_string(subdivY) + "|" +
         flag(gridOriginMargin) + "|" + signature_number(pageMargin);
}

std::optional<std::string> WexoDocumentSetupModel::pageRefusal() const {
  // Fitting the page to the selection sets no typed size.
  if (pageToSelection) return std::nullopt;
  // setWidth and setHeight store a typed side unchecked, so zero, negative and non-finite sides
  // are caught here; exactly 100,000 passes.
  for (const double side : {width, height}) {
    if (!std::isfinite(side) || !(side > 0) || side > kLargestSide)
      return utilities::localized("Document Setup: the width and height must be above 0 and at most 100,000 pt.");
  }
  return std::nullopt;
}

}  // namespace brenlow
