#pragma once

// The HSL Curves palette's model, one for the process: six curves that
// remap colours by hue, saturation and luminance, edited on an HSL Curves
// adjustment layer (previewed live, stored as one "HSL Curves Layer" step
// per finished edit) or on the active pixel layer of an RGB document
// (previewed live on the visible part, applied as one "HSL Curves" step, or
// turned into a new HSL Curves layer). Keeps the hue, saturation and
// luminance histograms of the displayed composite before and after the
// preview. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "platform/notification_center.h"
#include "Brenlow/models/adjustments/hsl_curve_spline.h"

namespace brenlow {

class WexoHSLCurvesVM : public WexoRasterPaletteVM {
 public:
  struct Target {
    enum class Kind { adjustment, none, pixel } kind = Kind::none;
    std::uint64_t layer = 0;
    bool operator==(const Target&) const = default;
  };
  using Histograms = std::array<std::vector<std::uint32_t>, 3>;

  static WexoHSLCurvesVM& shared();
  WexoHSLCurvesVM();

  WexoPublished<WexoHSLCurveMode> mode{*this, WexoHSLCurveMode::hueVsHue};
  WexoPublished<WexoHSLCurveSet> curves{*this, {}};
  WexoPublished<std::optional<std::size_t>> selected{*this, std::nullopt};
  WexoPublished<Histograms> histograms{*this, zeroHistograms()};
  WexoPublished<Histograms> histogramsBefore{*this, zeroHistograms()};
  WexoPublished<bool> hasLivePreview{*this, false};
  WexoPublished<bool> canApply{*this, false};
  WexoPublished<Target> target{*this, {}};
  std::uint64_t seededLayer = 0;

  static Histograms zeroHistograms();
  void setMode(WexoHSLCurveMode next);
  void select(std::optional<std::size_t> index);
  const std::vector<WexoHSLCurvePoint>& currentCurve() const;

  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  // Skipped while the palette is hidden; otherwise refreshHistograms().
  void refresh() override;
  void refreshHistograms();
  void paletteDidClose();

  std::size_t addPoint(double x, double y);
  void movePoint(std::size_t index, double x, double y);
  void deletePoint(std::size_t index);
  void deleteSelectedPoint();
  void addQuickPoint(double x);
  void resetCurrentCurve();
  void resetAllCurves();
  void cancel();
  void schedulePreview();
  void runPreview();
  void endPreview();
  void commitLayer();
  void apply();
  std::optional<std::uint64_t> createLayer();

  std::vector<double> samples(WexoHSLCurveMode which) const;
  std::vector<float> lookupTables() const { return hslCurveLookupTables(curves()); }
  std::vector<std::uint8_t> paramsData() const;
  bool isIdentity() const { return hslCurvesAreIdentity(curves()); }
  bool previewPending() const { return preview_task_.active(); }

  // The selected point's fields: degrees on a hue axis, rotation in
  // degrees for Hue vs Hue, gain 2y for the others; empty without one.
  std::string inputText() const;
  std::string outputText() const;
  void commitInput(const std::string& text);
  void commitOutput(const std::string& text);

  std::function<bool()> paletteVisible;
  // A display change of the canvas at `view` (its raster side's address):
  // a debounced refresh when it is the bound document's and the palette shows.
  void displayDidChange(std::uint64_t view);
  std::function<void()> hidePalette;

 private:
  void loadCurves(skiabridge::RasterSession& m, std::uint64_t layer);
  void resolveTarget(skiabridge::RasterSession& m);
  void clearCurves();
  bool previewArmed_ = false;
  platform::Timer preview_task_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The bound window's canvas redrew its picture of the document.
  platform::ObserverToken display_observer_;
};

}  // namespace brenlow
