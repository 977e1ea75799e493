#pragma once

// Image ▸ Adjustments of a raster window: the dispatch on the menu row's id,
// the frame every adjustment dialog shares (the pixel-layer check, one
// floating dialog, live previews through the facade, Cancel and Reset, the
// one-shot completion of action playback) and the apply step through the
// raster command frame, which writes the debug line, records the step and
// reports a refusal. Brightness/Contrast, Color Balance, Hue/Saturation,
// Selective Color, Curves, Levels, Threshold, Posterize, Equalize and
// Arbitrary Map open their dialogs; Invert applies at once. The read-only
// Histogram dialog shares the frame's opening checks. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoBrightnessContrastDialog;
class WexoWhiteBalanceDialog;
class WexoColorBalanceDialog;
class WexoSelectiveColorDialog;
class WexoThresholdDialog;
class WexoHueSaturationDialog;
class WexoCurvesDialog;
class WexoLevelsDialog;
struct WexoLevelsCanvasPicker;
class WexoPosterizeDialog;
class WexoEqualizeDialog;
class WexoArbitraryMapDialog;
class WexoHistogramDialog;

class WexoAdjustCommands : public std::enable_shared_from_this<WexoAdjustCommands> {
 public:
  // Told once whether the dialog it belongs to was applied.
  using Completion = std::function<void(bool)>;
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    // Shows the dialog as the window's floating dialog; false (nothing
    // shown, the open one brought forward) when one is open already.
    // `closed` runs however the dialog closes.
    std::function<bool(std::shared_ptr<WexoBrightnessContrastDialog>, std::function<void()> closed)>
        presentBrightnessContrast;
    std::function<bool(std::shared_ptr<WexoHueSaturationDialog>, std::function<void()> closed)> presentHueSaturation;
    std::function<bool(std::shared_ptr<WexoColorBalanceDialog>, std::function<void()> closed)> presentColorBalance;
    std::function<bool(std::shared_ptr<WexoSelectiveColorDialog>, std::function<void()> closed)>
        presentSelectiveColor;
    std::function<bool(std::shared_ptr<WexoThresholdDialog>, std::function<void()> closed)> presentThreshold;
    std::function<bool(std::shared_ptr<WexoCurvesDialog>, std::function<void()> closed)> presentCurves;
    std::function<bool(std::shared_ptr<WexoLevelsDialog>, std::function<void()> closed)> presentLevels;
    std::function<bool(std::shared_ptr<WexoPosterizeDialog>, std::function<void()> closed)> presentPosterize;
    std::function<bool(std::shared_ptr<WexoEqualizeDialog>, std::function<void()> closed)> presentEqualize;
    std::function<bool(std::shared_ptr<WexoArbitraryMapDialog>, std::function<void()> closed)> presentArbitraryMap;
    std::function<bool(std::shared_ptr<WexoHistogramDialog>, std::function<void()> closed)> presentHistogram;
    std::function<bool(std::shared_ptr<WexoWhiteBalanceDialog>, std::function<void()> closed)> presentWhiteBalance;
    // The window's document name; empty reads "Untitled".
    std::function<std::string()> documentTitle;
    // Closes the floating dialog unless it closed already.
    std::function<void()> closeDialog;
    // A preview began (true) or ended: the window's processing flag, and
    // its memoised menu state dropped.
    std::function<void(bool)> previewShown;
    // The visible part of the image in document pixels; empty when none.
    std::function<std::array<double, 4>()> visibleRect;
    std::function<platform::UserDefaults&()> defaults;
    // The alert sound of a refused eyedropper pick.
    std::function<void()> beep;
  };

  explicit WexoAdjustCommands(Hooks hooks);

  // `x_image_adjust`: the row id names the adjustment.
  void dispatch(const std::string& id);
  // Whether the row's dialog is built (the menu enables only those).
  static bool opensDialog(const std::string& id);

  void showBrightnessContrast(const std::optional<WexoBrightnessContrastValues>& seed = std::nullopt,
                              Completion completion = nullptr);
  void showHueSaturation(const std::optional<WexoHueSaturationValues>& seed = std::nullopt,
                         Completion completion = nullptr);
  void showCurves(Completion completion = nullptr);
  // Three bands of three levels; none opens at zeros with Preserve Luminosity off.
  void showColorBalance(const std::optional<WexoColorBalanceValues>& seed = std::nullopt,
                        Completion completion = nullptr);
  void showSelectiveColor(Completion completion = nullptr);
  // 128 when no level is given, else clamped to 1…255.
  void showThreshold(std::optional<std::int64_t> level = std::nullopt, Completion completion = nullptr);
  // The targeted channel or mask, else the active pixel layer, as one step.
  bool invertImage();
  // RGB documents with a pixel layer: a Global-wheel Color Wheels grade
  // that moves the mid-tones' median chroma to neutral; nothing recorded.
  bool autoWhiteBalance();
  // RGB documents with a pixel layer: a Global-wheel Color Wheels grade set
  // on a vectorscope, one unrecorded step "White Balance".
  void showWhiteBalance(Completion completion = nullptr);
  void showLevels(Completion completion = nullptr);
  // Levels per channel, 4 when none is given.
  void showPosterize(std::optional<std::int64_t> levels = std::nullopt, Completion completion = nullptr);
  // With a selection of part of the image, asks whether only the area
  // changes; otherwise equalizes the whole layer at once.
  void showEqualize(Completion completion = nullptr);
  // Four identity maps, colour bands in RGB and Indexed documents (and none
  // for a targeted mask or channel, which takes the master map).
  void showArbitraryMap();
  // Read-only: one histogram per channel band, of the selection when it
  // covers part of the image; nothing in the document changes.
  void showHistogram();
  // The histogram dialog's channel titles for a mode; none for Bitmap and
  // Indexed. RGB's first is "Gray".
  static std::optional<std::vector<std::string>> histogramChannelTitles(int mode, std::int64_t channelCount);
  // The Levels dialog's live preview and OK; `hasComposite` is the mode's
  // composite row as the dialog opened.
  bool previewLevels(const WexoLevelsValues& values, bool hasComposite);
  bool applyLevels(const WexoLevelsValues& values, bool hasComposite, const Completion& done = nullptr);

  // The apply step every member shares: the preview ends, the facade
  // operation runs as one history step, then the debug line and the
  // recorded step, or the refusal reported; `done` hears the result, then
  // the dialog closes.
  using Operation = std::function<bool(skiabridge::RasterSession&, std::string*)>;
  bool applyAdjustment(const std::string& label, const std::string& tool, const nlohmann::json& args,
                       bool dialogCapable, const Operation& operation, const Completion& done = nullptr,
                       const std::string& logSuffix = {});

  // The Color Balance and Selective Color dialogs' OK and live preview.
  bool applyColorBalance(const WexoColorBalanceValues& values, const Completion& done = nullptr);
  bool previewColorBalance(const WexoColorBalanceValues& values);
  bool applySelectiveColor(const std::vector<std::vector<std::int64_t>>& adjust, bool relative,
                           const Completion& done = nullptr);
  bool previewSelectiveColor(const std::vector<std::vector<std::int64_t>>& adjust, bool relative);

  // The records the facade takes, and the recorded arguments.
  static nlohmann::json brightnessContrastActionArgs(const WexoBrightnessContrastValues& values);
  static nlohmann::json hueSaturationActionArgs(const WexoHueSaturationValues& values);
  // The Hue/Saturation preview area: the visible part extended to whole
  // pixels and kept inside the image; the whole image when nothing shows.
  static std::array<double, 4> previewRectangle(const std::array<double, 4>& visible, double cols, double rows);
  // Band 0 the composite where the mode has one or has one band only,
  // else a neutral composite first; each band's knots as input, output
  // numbers.
  static std::vector<std::vector<std::int64_t>> facadeCurveBands(const std::vector<std::vector<WexoCurvePoint>>& bands,
                                                                 bool hasComposite);
  // Levels on RGB: the bands cut or padded to composite, red, green, blue
  // (one band from the single values when there are none), six numbers each.
  static std::vector<std::int32_t> levelsFourBands(const WexoLevelsValues& values);
  // Levels in the other modes, every band at once: band 0 the composite
  // (the band itself where the mode has one band only, else neutral where
  // the mode has no composite row), then one band per channel.
  static std::vector<WexoAdjLevelsBandValue> levelsPlaneBands(const WexoLevelsValues& values, bool hasComposite);
  static nlohmann::json levelsActionArgs(const WexoLevelsValues& values, bool rgb, bool hasComposite);
  // The Levels dialog's channels for a mode; none for Bitmap and Indexed.
  static std::optional<WexoLevelsConfiguration> levelsConfiguration(int mode, std::int64_t channelCount);
  // One 256-bin histogram per band; with a composite row band 0 is the
  // composite (channel -1). A missing histogram reads as zeros.
  static WexoAdjHistogramSet bandHistograms(const skiabridge::RasterSession& m, std::size_t count, bool composite,
                                            bool selectionOnly);
  // The Levels eyedroppers' canvas side: point picks on the model's bound
  // canvas and radius-0 samples of its visible layers; none when the canvas
  // takes no point picks.
  static std::optional<WexoLevelsCanvasPicker> levelsCanvasPicker(const std::shared_ptr<skiabridge::RasterSession>& m,
                                                                  std::function<void()> beep);
  // A targeted mask or channel is one plane with a curve of its own,
  // titled by the channel's name ("Layer Mask" for a mask), over the
  // target's histogram.
  static WexoCurvesConfiguration curvesTargetConfiguration(const skiabridge::RasterSession& m);
  // The Curves dialog's channels for a mode (the Levels bands' titles).
  static std::optional<WexoCurvesConfiguration> curvesConfiguration(int mode, std::int64_t channelCount);

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  // The frame's opening checks; false after telling the completion.
  bool canOpen(const Completion& completion) const;
  void previewDone(bool shown) const;
  void resetPreview() const;
  void close() const;
  // The dialogs' Reset and Cancel: the preview ends; Cancel tells the
  // completion guard no and closes the dialog.
  std::function<void()> resetClosure();
  std::function<void()> cancelClosure(std::shared_ptr<void> guard);

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
