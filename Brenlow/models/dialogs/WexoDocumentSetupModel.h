#pragma once

// The vector Document Setup dialog's model: the page (a preset or a typed
// size, its orientation, the application's page setup or a printer's
// paper), the unit every length is shown in, the colour mode, the page
// margin and the grid. Lengths are points. The window controller seeds it
// before each opening and reads it at OK; the dialog edits it in place.
// The page setup and the printer are reached through the two sources the
// window controller sets, so the model itself knows no printing system.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/settings/WexoColorMode.h"
#include "packages/utilities/units/WexoSetupUnits.h"

namespace brenlow {

enum class WexoArtboardSize { letter, legal, tabloid, a4, a3, b5, b4, custom };
constexpr int kArtboardSizeCount = 8;

struct WexoArtboardPreset {
  const char* label;
  // Portrait size in points; zero for Custom.
  double shortSide, longSide;
};
const WexoArtboardPreset& wexo_artboard_preset(WexoArtboardSize size);
// The first preset whose portrait size matches in either orientation by
// less than 0.5 pt on each side, else Custom.
WexoArtboardSize wexo_artboard_match(double width, double height);

enum class WexoOrientation { portrait, landscape };

// A paper as a source reports it, in points.
struct WexoSetupPaper {
  double width = 0;
  double height = 0;
  bool landscape = false;
  std::string printer;  // the queue's name; empty when it has none
};

class WexoDocumentSetupModel {
 public:
  // The largest page side OK takes, in points.
  static constexpr double kLargestSide = 100000;

  WexoArtboardSize size = WexoArtboardSize::letter;
  utilities::WexoSetupUnits units = utilities::WexoSetupUnits::points;
  double width = 612;
  double height = 792;
  bool usePageSetup = false;
  WexoOrientation orientation = WexoOrientation::portrait;
  WexoColorMode colorMode = WexoColorMode::rgb;
  double pageMargin = 36;
  bool showGrid = false;
  bool snapToGrid = false;
  double gridSize = 10;
  double snapStep = 10;
  int subdivX = 1;
  int subdivY = 1;
  bool gridOriginMargin = false;
  bool hasSelection = false;
  bool pageToSelection = false;
  std::optional<std::string> readFromPrinter;

  // The application's page setup; a printer's default paper (none without
  // a printer or a usable paper).
  std::function<WexoSetupPaper()> pageSetupSource;
  std::function<std::optional<WexoSetupPaper>()> printerSource;

  // The document's page in points (a side not above 0 keeps the old ones)
  // and the settings' unit.
  void seed(double pageWidth, double pageHeight, const std::string& unitAbbreviation);
  void applySizePreset();
  void applyOrientation();
  void setUsePageSetup(bool on);
  void applyPageSetup();
  void takePrinterPaper();
  // A typed side, already in points.
  void setWidth(double points);
  void setHeight(double points);
  // Typed in `units`; stored as points, never below 0.
  void setPageMargin(double shown) { pageMargin = stored(shown); }
  void setGridSize(double shown) { gridSize = stored(shown); }
  void setSnapStep(double shown) { snapStep = stored(shown); }
  // A stored length in `units`.
  double shown(double points) const;

  // The grid values as one text; a change asks for a preview.
  std::string gridSignature() const;

  // None when OK may close; else the sentence the dialog shows, open.
  std::optional<std::string> pageRefusal() const;

 private:
  double stored(double shown) const;
  void matchSize();
};

}  // namespace brenlow
