/*
 * Runs the image adjustments, from a command id or a direct call through to a logged step on the
 * active layer. A show method checks the document, fills a dialog's configuration and gives the
 * dialog closures for preview, reset, apply and cancel. Previews go straight to the raster session
 * and report through previewDone, while applies pass through applyAdjustment, which wraps the
 * engine call in a command for frame_. The session is fetched again through model() whenever a
 * closure runs, and closures hold this object weakly, so a dialog may outlive either. A one-shot
 * guard joins the ways a dialog can end, so its completion hears one result.
 */
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/actions/WexoActionsOnce.h"
#include "Brenlow/models/actions/recorded_tools.h"
#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/adjustments/auto_white_balance.h"
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/dialogs/WexoEqualizeDialog.h"
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/dialogs/WexoPosterizeDialog.h"
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"
#include "Brenlow/models/dialogs/WexoThresholdDialog.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Compared with activeLayerKind(), so it has to match the number the session reports for a pixel
// layer.
constexpr int kPixelLayerKind = 1;
// The mode constants are compared with the session's mode(). They choose the band layout in
// curvesConfiguration and levelsConfiguration, and RGB and CMYK are the two modes treated as
// having a composite row.
constexpr int kGrayscaleMode = 1;
constexpr int kRGBMode = 3;
constexpr int kCMYKMode = 4;
constexpr int kLabMode = 5;
constexpr int kMultichannelMode = 6;

// Fires the completion once: with the apply's result, or false.
std::shared_ptr<WexoActionsOnce> once(WexoAdjustCommands::Completion completion) {
  // A null completion yields a null guard, so the closures can capture the result and pass it to
  // fire without a test of their own.
  return completion ? std::make_shared<WexoActionsOnce>(std::move(completion)) : nullptr;
}

void fire(const std::shared_ptr<WexoActionsOnce>& guard, bool applied) {
  if (guard) guard->fire(applied);
}

// Saturates where a plain cast would wrap: 3000000000 becomes 2147483647, not a negative number.
std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The braces fill the engine struct by position, so the order brightness, contrast, mean, channel
// has to follow its field order.
photodoc::pixel_ops::BrightnessContrastParams bc_params(const WexoBrightnessContrastValues& v) {
  return {to_int32(v.brightness), to_int32(v.contrast), to_int32(v.mean), to_int32(v.channel)};
}

photodoc::pixel_ops::HueSaturationParams hue_saturation_params(const WexoHueSaturationValues& v) {
  photodoc::pixel_ops::HueSaturationParams params;
  params.hue = to_int32(v.hue);
  params.saturation = to_int32(v.saturation);
  params.lightness = to_int32(v.lightness);
  params.colorize = v.colorize;
  // The loop reads six rows of three without bounds checks, so it depends on
  // normalizedHueSaturationRanges returning at least that shape whatever the dialog or a seed
  // supplied.
  const auto ranges = normalizedHueSaturationRanges(v.rangeValues);
  for (std::size_t i = 0; i < 6; ++i) {
    params.range_hue[i] = to_int32(ranges[i][0]);
    params.range_saturation[i] = to_int32(ranges[i][1]);
    params.range_lightness[i] = to_int32(ranges[i][2]);
  }
  return params;
}

// Packs rows into one row-major table of exactly count * width numbers. With width 4, row 2 column
// 1 lands at index 9. Short or missing rows stay zero and surplus cells are dropped, so the engine
// can read the full table from a bare pointer.
std::vector<std::int32_t> flattened(const std::vector<std::vector<std::int64_t>>& rows, std::size_t count,
                                    std::size_t width) {
  std::vector<std::int32_t> out(count * width, 0);
  for (std::size_t r = 0; r < count && r < rows.size(); ++r)
    for (std::size_t c = 0; c < width && c < rows[r].size(); ++c) out[r * width + c] = to_int32(rows[r][c]);
  return out;
}

}  // namespace

// Collects one 256-bin histogram per dialog band. With a composite row the band index is shifted
// down by one, so four bands read channels -1, 0, 1 and 2; without it they read 0, 1, 2 and 3.
WexoAdjHistogramSet WexoAdjustCommands::bandHistograms(const skiabridge::RasterSession& m, std::size_t count, bool composite,
                                                         bool selectionOnly) {
  WexoAdjHistogramSet set;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t channel = composite ? static_cast<std::int64_t>(i) - 1 : static_cast<std::int64_t>(i);
    std::vector<std::uint32_t> bins(256, 0);
    // A channel without a histogram keeps its 256 zeros rather than being skipped, since the bands
    // are matched to the channel titles by position.
    if (auto histogram = m.tonal().histogramForChannel(channel, selectionOnly)) bins.assign(histogram->bins, histogram->bins + 256);
    set.bands.push_back(std::move(bins));
  }
  return set;
}

// frame_ is built from the stored hooks_, not from the moved-from parameter. Members initialise in
// declaration order, so hooks_ has to be declared before frame_.
WexoAdjustCommands::WexoAdjustCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

// Gives null for a missing hook, a missing session and a session without a document alike, so
// callers need one null test. Nothing is cached: each call asks the hook again and gets whatever
// session it returns at that moment.
std::shared_ptr<skiabridge::RasterSession> WexoAdjustCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

// Accepts the same ids that dispatch handles, including invert and auto-white-balance, which run
// without a dialog. A new command has to be added in both places, or the two will disagree.
bool WexoAdjustCommands::opensDialog(const std::string& id) {
  return id == "brightness-contrast" || id == "hue-saturation" || id == "curves" || id == "levels" ||
         id == "posterize" || id == "equalize" || id == "color-balance" || id == "selective-color" ||
         id == "threshold" || id == "invert" || id == "auto-white-balance" || id == "arbitrary" ||
         id == "white-balance";
}

// Matches the id exactly and starts the command without a completion or seed. The results of
// invertImage and autoWhiteBalance are dropped, so a refusal by either is not reported from here.
void WexoAdjustCommands::dispatch(const std::string& id) {
  if (id == "brightness-contrast") {
    showBrightnessContrast();
  } else if (id == "hue-saturation") {
    showHueSaturation();
  } else if (id == "curves") {
    showCurves();
  } else if (id == "levels") {
    showLevels();
  } else if (id == "posterize") {
    showPosterize();
  } else if (id == "equalize") {
    showEqualize();
  } else if (id == "color-balance") {
    showColorBalance();
  } else if (id == "selective-color") {
    showSelectiveColor();
  } else if (id == "threshold") {
    showThreshold();
  } else if (id == "invert") {
    invertImage();
  } else if (id == "auto-white-balance") {
    autoWhiteBalance();
  } else if (id == "arbitrary") {
    showArbitraryMap();
  } else if (id == "white-balance") {
    showWhiteBalance();
  } else {
    utilities::QiroLogger::shared().warning("x_image_adjust " + id + ": not wired yet");
  }
}

// Shared gate for the show methods: a document must be open and its active layer must be a pixel
// layer. On refusal it has already answered the completion with false, so the caller just returns.
// It takes the completion by reference and leaves it intact on success, ready to be moved into the
// guard.
bool WexoAdjustCommands::canOpen(const Completion& completion) const {
  auto m = model();
  if (!m) {
    if (completion) completion(false);
    return false;
  }
  if (m->activeLayerKind() != kPixelLayerKind) {
    utilities::QiroLogger::shared().warning("Adjust: the active layer is not a pixel layer");
    if (completion) completion(false);
    return false;
  }
  return true;
}

// Reports a preview as shown only when the engine call succeeded and the session still has a
// preview armed. Call it after the preview call, because it reads the state that call leaves
// behind.
void WexoAdjustCommands::previewDone(bool shown) const {
  auto m = model();
  if (hooks_.previewShown) hooks_.previewShown(shown && m && m->tonal().previewArmed());
}

// The hook hears false even when the document has gone, so the interface does not go on showing a
// preview as active.
void WexoAdjustCommands::resetPreview() const {
  if (auto m = model()) m->tonal().clearPreview();
  if (hooks_.previewShown) hooks_.previewShown(false);
}

void WexoAdjustCommands::close() const {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

// The common way from a dialog's values to a logged step: it builds the command, runs it through
// frame_, reports the result and closes the dialog. Without a document it still answers false and
// closes. The dialog closes after a failed apply too.
bool WexoAdjustCommands::applyAdjustment(const std::string& label, const std::string& tool, const nlohmann::json& args,
                                         bool dialogCapable, const Operation& operation, const Completion& done,
                                         const std::string& logSuffix) {
  if (!model()) {
    if (done) done(false);
    close();
    return false;
  }
  WexoRasterCommand::Command command;
  command.name = label;
  command.area = "image";
  // Set for adjustments applied from here; invertImage and autoWhiteBalance, which start no
  // preview of their own, leave it unset.
  command.endsPreview = true;
  command.operation = operation;
  // The log text is the layer name, the mode name in brackets and then the suffix. A suffix is
  // appended as it stands, so it must bring its own leading space, as the one in applyLevels does.
  command.describe = [logSuffix](skiabridge::RasterSession& m) {
    return m.activeLayerName() + " (" + m.modeName() + ")" + logSuffix;
  };
  // An empty tool comes with an empty argument object, for steps that no action is to record, such
  // as the identity case of applyLevels.
  command.tool = tool;
  command.args = [args] { return args; };
  command.dialogCapable = dialogCapable;
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the adjustment could not be applied";
  const bool applied = frame_.runAndLog(command);
  // The result goes out before the window closes. If closing runs the presenter's dismissal
  // callback, that callback fires the same guard with false; in the other order a successful apply
  // would be reported as cancelled.
  if (done) done(applied);
  close();
  return applied;
}

// Builds the recorded form of the step. The mean that bc_params passes to the engine is not part
// of it.
nlohmann::json WexoAdjustCommands::brightnessContrastActionArgs(const WexoBrightnessContrastValues& values) {
  nlohmann::json args = {{"op", "brightness_contrast"}, {"brightness", values.brightness}, {"contrast", values.contrast}};
  // Channel -1 is expressed by leaving the key out, so a reader of the recorded arguments has to
  // treat a missing channel as -1. Channel 0 is written.
  if (values.channel != -1) args["channel"] = values.channel;
  return args;
}

// Turns the rows of hue, saturation and lightness into three parallel arrays, one entry per row. A
// short row is filled with zeros: {10, 20} gives hue 10, saturation 20 and lightness 0, so the
// arrays keep equal lengths.
nlohmann::json WexoAdjustCommands::hueSaturationActionArgs(const WexoHueSaturationValues& values) {
  nlohmann::json hue = nlohmann::json::array(), saturation = nlohmann::json::array(),
                 lightness = nlohmann::json::array();
  for (const auto& row : values.rangeValues) {
    hue.push_back(row.size() > 0 ? row[0] : 0);
    saturation.push_back(row.size() > 1 ? row[1] : 0);
    lightness.push_back(row.size() > 2 ? row[2] : 0);
  }
  return {{"op", "hue_saturation"},   {"hue", values.hue},        {"saturation", values.saturation},
          {"lightness", values.lightness}, {"colorize", values.colorize}, {"range_hue", hue},
          {"range_saturation", saturation}, {"range_lightness", lightness}};
}

// Clips the visible area to the document and rounds outwards, so partly visible pixels are
// included. For an 800 by 600 document, {10.4, 20.6, 100.2, 50.1} has its edges at 10, 20, 111 and
// 71 and gives {10, 20, 101, 51}.
std::array<double, 4> WexoAdjustCommands::previewRectangle(const std::array<double, 4>& visible, double cols,
                                                           double rows) {
  const std::array<double, 4> whole = {0, 0, cols, rows};
  // Written as a negated test so that NaN sizes also fall back to the whole document, along with
  // zero and negative ones. The all-zero rectangle used when there is no visibleRect hook takes
  // this path.
  if (!(visible[2] > 0 && visible[3] > 0)) return whole;
  const double left = std::max(0.0, std::floor(visible[0]));
  const double top = std::max(0.0, std::floor(visible[1]));
  const double right = std::min(cols, std::ceil(visible[0] + visible[2]));
  const double bottom = std::min(rows, std::ceil(visible[1] + visible[3]));
  // The view may lie wholly outside the document. On 800 columns, a view starting at 900 gives
  // left 900 and right 800, and the whole document is returned instead of a negative width.
  if (right <= left || bottom <= top) return whole;
  return {left, top, right - left, bottom - top};
}

// Holds the object weakly, so a dialog that keeps this closure does not keep the commands alive,
// and a late reset does nothing. weak_from_this needs the object to be owned by a shared_ptr
// already.
std::function<void()> WexoAdjustCommands::resetClosure() {
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  return [weak] {
    if (auto self = weak.lock()) self->resetPreview();
  };
}

// Builds the cancel path shared by the dialogs: report false, drop the preview, close the window.
// The completion is answered even if the commands object has gone, because the guard is held
// strongly.
std::function<void()> WexoAdjustCommands::cancelClosure(std::shared_ptr<void> guard) {
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  return [weak, guard] {
    // The cast back from void is unchecked, so callers must pass a WexoActionsOnce pointer or
    // null.
    fire(std::static_pointer_cast<WexoActionsOnce>(guard), false);
    if (auto self = weak.lock()) {
      self->resetPreview();
      self->close();
    }
  };
}

// ---- Brightness/Contrast ----

void WexoAdjustCommands::showBrightnessContrast(const std::optional<WexoBrightnessContrastValues>& seed,
                                                Completion completion) {
  // canOpen must run before the completion is moved into the guard, since it answers the
  // completion itself when it refuses.
  if (!canOpen(completion)) return;
  auto m = model();
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  WexoBrightnessContrastConfiguration configuration;
  // The mean is taken from the selection only when one exists and covers less than the whole
  // image; otherwise the flag is false.
  configuration.mean = m->adjustments().brightnessMeanSelectionOnly(m->selection().hasSelection() && !m->selection().isWholeImageSelection());
  configuration.brightnessLevel = seed ? seed->brightness : 0;
  configuration.contrastLevel = seed ? seed->contrast : 0;
  configuration.range = 100;
  configuration.title = "Brightness/Contrast";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoBrightnessContrastDialog::Closures closures;
  // The session is looked up on each change and not captured, so the closure neither keeps a
  // closed document alive nor previews into it.
  closures.onPreview = [weak](const WexoBrightnessContrastValues& v) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (!m) return;
    self->previewDone(m->adjustments().previewBrightnessContrast(bc_params(v)));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoBrightnessContrastValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // The parameters are worked out once and copied into the operation, which therefore does not
    // depend on the dialog's values staying alive.
    const photodoc::pixel_ops::BrightnessContrastParams params = bc_params(v);
    self->applyAdjustment(
        "Brightness/Contrast", "bq_adjust", brightnessContrastActionArgs(v), true,
        [params](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().brightnessContrast(params, e); },
        [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoBrightnessContrastDialog>(configuration, std::move(closures));
  if (!hooks_.presentBrightnessContrast ||
      !hooks_.presentBrightnessContrast(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  // Reached only once the presenter has accepted the dialog, so a refused dialog never sees
  // appear. Without a defaults hook the call is skipped.
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Hue/Saturation ----

void WexoAdjustCommands::showHueSaturation(const std::optional<WexoHueSaturationValues>& seed, Completion completion) {
  if (!canOpen(completion)) return;
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  WexoHueSaturationConfiguration configuration;
  // Without a seed the configuration keeps its own default values. A seed's ranges are normalised
  // first, through the same function that hue_saturation_params uses.
  if (seed) {
    configuration.hue = seed->hue;
    configuration.saturation = seed->saturation;
    configuration.lightness = seed->lightness;
    configuration.colorize = seed->colorize;
    configuration.rangeValues = normalizedHueSaturationRanges(seed->rangeValues);
  }
  configuration.range = 100;
  configuration.title = "Hue/Saturation";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoHueSaturationDialog::Closures closures;
  closures.onPreview = [weak](const WexoHueSaturationValues& v) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (!m) return;
    // The preview is limited to the part of the image in view, while the apply below passes no
    // rectangle. A missing hook gives a zero rectangle, which previewRectangle widens to the whole
    // document.
    const std::array<double, 4> visible =
        self->hooks_.visibleRect ? self->hooks_.visibleRect() : std::array<double, 4>{};
    const std::array<double, 4> r =
        previewRectangle(visible, static_cast<double>(m->cols()), static_cast<double>(m->rows()));
    self->previewDone(m->adjustments().previewHueSaturation(hue_saturation_params(v), r[0], r[1], r[2], r[3]));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoHueSaturationValues& v) {
    auto self = weak.lock();
    if (!self) return;
    const photodoc::pixel_ops::HueSaturationParams params = hue_saturation_params(v);
    self->applyAdjustment(
        "Hue/Saturation", "bq_adjust", hueSaturationActionArgs(v), true,
        [params](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().hueSaturation(params, e); },
        [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoHueSaturationDialog>(configuration, std::move(closures));
  if (!hooks_.presentHueSaturation || !hooks_.presentHueSaturation(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Curves ----

std::optional<WexoCurvesConfiguration> WexoAdjustCommands::curvesConfiguration(int mode, std::int64_t channelCount) {
  // Borrows the channel layout of the Levels dialog for the mode, then gives each title an
  // identity curve. A mode not listed gives nullopt, which showCurves turns into a warning and a
  // false completion.
  WexoLevelsConfiguration levels;
  switch (mode) {
    case kGrayscaleMode: levels = channelBandsGray(); break;
    case kRGBMode: levels = channelBandsRGB(); break;
    case kCMYKMode: levels = channelBandsCMYK(); break;
    case kLabMode: levels = channelBandsLab(); break;
    case kMultichannelMode: levels = channelBandsMultichannel(channelCount); break;
    default: return std::nullopt;
  }
  WexoCurvesConfiguration configuration;
  configuration.channelTitles = levels.channelTitles;
  // Bands and titles are paired by position, so their counts have to stay equal.
  configuration.bands.assign(levels.channelTitles.size(), identityCurve());
  configuration.showsColorBands = levels.channelTitles.size() > 1;
  configuration.title = "Curves";
  return configuration;
}

// Describes a single plane, used when a mask or channel is the paint target instead of the layer's
// colours: one title, one identity curve and one histogram.
WexoCurvesConfiguration WexoAdjustCommands::curvesTargetConfiguration(const skiabridge::RasterSession& m) {
  WexoCurvesConfiguration configuration;
  std::string title = "Layer Mask";
  // Looks for the active alpha channel's name, counting a quick mask as well. If nothing matches,
  // the title stays "Layer Mask"; if several match, the last one wins, as the loop does not stop
  // early.
  for (const skiabridge::WexoDivuzChannelInfo& channel : m.channelsAndMasks().channels())
    if (channel.isAlpha && (channel.isActive || channel.isQuickMask) &&
        channel.planeIndex == m.channelsAndMasks().activeAlphaChannelIndex())
      title = channel.name;
  configuration.channelTitles = {title};
  configuration.bands = {identityCurve()};
  skiabridge::WexoDivuzHistogram counted;
  std::vector<std::uint32_t> bins(256, 0);
  // If the plane cannot be counted, the bins stay zero and the dialog still gets one band. The
  // copy relies on counted.bins holding no more than the 256 entries reserved for it.
  if (m.channelsAndMasks().histogramOfActiveChannelPlane(counted, nullptr))
    std::copy(counted.bins.begin(), counted.bins.end(), bins.begin());
  configuration.histograms.bands = {std::move(bins)};
  configuration.title = "Curves";
  return configuration;
}

// Converts dialog curves to the engine's layout, where the first list is the composite and each
// list runs input, output, input, output. Without a composite row an identity curve is put in
// front, so three bands become four lists and the first channel's curve moves to index 1.
std::vector<std::vector<std::int64_t>> WexoAdjustCommands::facadeCurveBands(
    const std::vector<std::vector<WexoCurvePoint>>& bands, bool hasComposite) {
  std::vector<std::vector<std::int64_t>> out;
  // A single band (Grayscale) is the composite itself; the previews of
  // one-plane modes read the composite alone.
  if (!hasComposite && bands.size() > 1) out.push_back({0, 0, 255, 255});
  for (const auto& band : bands) {
    std::vector<std::int64_t> numbers;
    // Knots are normalised on the way out, so previews, applies and the recorded arguments, which
    // all use this conversion, see the same curve.
    for (const WexoCurvePoint& k : normalizedCurveKnots(band)) {
      numbers.push_back(k.input);
      numbers.push_back(k.output);
    }
    out.push_back(std::move(numbers));
  }
  return out;
}

// Differs from the simpler dialogs in three ways: the mode may be refused, a mask or channel
// target replaces the band layout, and an eyedropper picker may be attached to the canvas.
void WexoAdjustCommands::showCurves(Completion completion) {
  if (!canOpen(completion)) return;
  auto m = model();
  std::optional<WexoCurvesConfiguration> configuration = curvesConfiguration(m->mode(), m->channelCount());
  if (!configuration) {
    utilities::QiroLogger::shared().warning("Curves: not available for this document (" + m->modeName() + ")");
    if (completion) completion(false);
    return;
  }
  // The guard is made after the last refusal that answers the completion directly, because once()
  // moves the completion away.
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  const bool composite = m->mode() == kRGBMode || m->mode() == kCMYKMode;
  const bool selectionOnly = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  configuration->histograms = bandHistograms(*m, configuration->channelTitles.size(), composite, selectionOnly);
  // Replaces the whole configuration, histograms included, so this has to come after the mode's
  // histograms are filled in. The mode check above still applies to a mask target.
  if (m->channelsAndMasks().activePaintTarget() != 0) *configuration = curvesTargetConfiguration(*m);
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoCurvesDialog::Closures closures;
  // composite is fixed when the dialog opens because the dialog's bands were laid out for that
  // mode. The session itself is looked up again.
  closures.onPreview = [weak, composite](const WexoCurvesValues& v) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (!m) return;
    self->previewDone(m->adjustments().previewCurvesWithBands(facadeCurveBands(v.bands, composite)));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard, composite](const WexoCurvesValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // The same converted bands go to the engine and into the recorded arguments, so the recording
    // also carries any identity composite that was put in front.
    const auto bands = facadeCurveBands(v.bands, composite);
    nlohmann::json recorded = nlohmann::json::array();
    for (const auto& band : bands) recorded.push_back(band);
    self->applyAdjustment(
        "Curves", "bq_adjust", {{"op", "curves"}, {"bands", recorded}}, true,
        [bands](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().curvesWithBands(bands, e); },
        [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  // A mask or channel target has no colour bands for the eyedroppers to set.
  std::optional<WexoLevelsCanvasPicker> picker =
      m->channelsAndMasks().activePaintTarget() == 0 ? levelsCanvasPicker(m, hooks_.beep) : std::nullopt;
  auto dialog = std::make_shared<WexoCurvesDialog>(*configuration, std::move(closures), std::move(picker));
  // Held weakly so that the closing callback, which the presenter receives together with the
  // dialog, does not itself keep the dialog alive.
  std::weak_ptr<WexoCurvesDialog> weakDialog = dialog;
  // However the window closes, an armed eyedropper lets go of the canvas.
  const auto closed = [guard, weakDialog] {
    if (auto d = weakDialog.lock()) d->disappear();
    fire(guard, false);
  };
  if (!hooks_.presentCurves || !hooks_.presentCurves(dialog, closed)) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Color Balance and Selective Color ----

bool WexoAdjustCommands::previewColorBalance(const WexoColorBalanceValues& values) {
  // Returns false without a document and otherwise what the engine reported. previewDone is told
  // the same result, but also checks that the preview is armed.
  auto m = model();
  if (!m) return false;
  const std::array<std::int32_t, 9> levels = normalizedColorBalanceLevels(values.levels);
  const bool shown = m->adjustments().previewColorBalance(levels.data());
  previewDone(shown);
  return shown;
}

bool WexoAdjustCommands::applyColorBalance(const WexoColorBalanceValues& values, const Completion& done) {
  // Uses the same normalisation as the preview, so both work from the same nine levels. They are
  // recorded as one flat list, not as three rows.
  const std::array<std::int32_t, 9> levels = normalizedColorBalanceLevels(values.levels);
  const bool preserve = values.preserveLuminosity;
  return applyAdjustment("Color Balance", "bq_adjust",
                         {{"op", "color_balance"},
                          {"levels", std::vector<std::int32_t>(levels.begin(), levels.end())},
                          {"preserve_luminosity", preserve}},
                         true,
                         [levels, preserve](skiabridge::RasterSession& m, std::string* e) {
                           return m.adjustments().colorBalance(levels.data(), preserve, e);
                         },
                         done);
}

void WexoAdjustCommands::showColorBalance(const std::optional<WexoColorBalanceValues>& seed, Completion completion) {
  if (!canOpen(completion)) return;
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  WexoColorBalanceConfiguration configuration;
  // An unseeded dialog starts from three rows of three zeros, one row per tonal band.
  configuration.levels = seed ? seed->levels : std::vector<std::vector<std::int64_t>>(3, {0, 0, 0});
  configuration.selectedBand = ColorBalanceAdjustmentBand::midtones;
  configuration.range = 100;
  configuration.preserveLuminosity = seed && seed->preserveLuminosity;
  configuration.title = "Color Balance";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoColorBalanceDialog::Closures closures;
  closures.onPreview = [weak](const WexoColorBalanceValues& v) {
    if (auto self = weak.lock()) self->previewColorBalance(v);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoColorBalanceValues& v) {
    if (auto self = weak.lock()) self->applyColorBalance(v, [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoColorBalanceDialog>(configuration, std::move(closures));
  if (!hooks_.presentColorBalance || !hooks_.presentColorBalance(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// Previews a table of 9 rows by 4 columns. flattened fills gaps with zeros, so an incomplete
// adjust list still gives the 36 numbers the engine call is handed.
bool WexoAdjustCommands::previewSelectiveColor(const std::vector<std::vector<std::int64_t>>& adjust, bool relative) {
  auto m = model();
  if (!m) return false;
  const std::vector<std::int32_t> table = flattened(adjust, 9, 4);
  const bool shown = m->adjustments().previewSelectiveColor(table.data(), relative);
  previewDone(shown);
  return shown;
}

bool WexoAdjustCommands::applySelectiveColor(const std::vector<std::vector<std::int64_t>>& adjust, bool relative,
                                             const Completion& done) {
  // Built the same way as in the preview and then used for both the engine call and the recorded
  // arguments, where it appears as 36 numbers in row order.
  const std::vector<std::int32_t> table = flattened(adjust, 9, 4);
  return applyAdjustment("Selective Color", "bq_adjust",
                         {{"op", "selective_color"}, {"adjust", table}, {"relative", relative}}, false,
                         [table, relative](skiabridge::RasterSession& m, std::string* e) {
                           return m.adjustments().selectiveColor(table.data(), relative, e);
                         },
                         done);
}

void WexoAdjustCommands::showSelectiveColor(Completion completion) {
  if (!canOpen(completion)) return;
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoSelectiveColorDialog::Closures closures;
  closures.onPreview = [weak](const WexoSelectiveColorValues& v) {
    if (auto self = weak.lock()) self->previewSelectiveColor(v.adjust, v.relative);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoSelectiveColorValues& v) {
    if (auto self = weak.lock())
      self->applySelectiveColor(v.adjust, v.relative, [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoSelectiveColorDialog>(std::move(closures));
  // This dialog takes no configuration object, so its starting table and its relative mode are
  // seeded by calls, made before it is presented.
  dialog->seedAdjust(WexoSelectiveColorValues{}.adjust);
  dialog->seedRelative(true);
  if (!hooks_.presentSelectiveColor || !hooks_.presentSelectiveColor(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Threshold, Invert and Auto White Balance ----

void WexoAdjustCommands::showThreshold(std::optional<std::int64_t> level, Completion completion) {
  // The optional level is only a starting position for the dialog; the level applied is the one
  // the dialog hands to onApply.
  if (!canOpen(completion)) return;
  auto m = model();
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  WexoThresholdConfiguration configuration;
  const bool selectionOnly = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  // A count of one with the composite flag set asks for channel -1 in every mode. front() can be
  // used because bandHistograms returns exactly as many bands as requested.
  configuration.histogram = bandHistograms(*m, 1, true, selectionOnly).bands.front();
  // Keeps the starting level within 1 to 255: a missing level becomes 128, 0 becomes 1 and 300
  // becomes 255.
  configuration.thresholdLevel = std::clamp<std::int64_t>(level.value_or(128), 1, 255);
  configuration.title = "Threshold";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoThresholdDialog::Closures closures;
  closures.onPreview = [weak](const WexoThresholdValues& v) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (m) self->previewDone(m->adjustments().previewThreshold(v.level));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoThresholdValues& v) {
    auto self = weak.lock();
    if (!self) return;
    const std::int64_t level = v.level;
    self->applyAdjustment(
        "Threshold", "bq_adjust", {{"op", "threshold"}, {"level", level}}, true,
        [level](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().threshold(level, e); },
        [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoThresholdDialog>(configuration, std::move(closures));
  if (!hooks_.presentThreshold || !hooks_.presentThreshold(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// Runs at once through frame_ without applyAdjustment, as there is no dialog to close and no
// completion to answer. Only the presence of a document is checked here; any other refusal has to
// come from the engine call.
bool WexoAdjustCommands::invertImage() {
  if (!model()) return false;
  WexoRasterCommand::Command command;
  command.name = "Invert";
  command.area = "image";
  command.operation = [](skiabridge::RasterSession& m, std::string* e) { return m.tonal().invertActiveLayer(e); };
  command.describe = [](skiabridge::RasterSession& m) { return m.activeLayerName() + " (" + m.modeName() + ")"; };
  command.tool = "bq_adjust";
  command.args = [] { return nlohmann::json{{"op", "invert"}}; };
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the pixels could not be inverted";
  return frame_.runAndLog(command);
}

// Estimates a correction from a composite of the document and applies it to the active layer as a
// colour wheels grade. Returns true only if a step was applied; another mode, another layer kind,
// no correction and a failed command all give false.
bool WexoAdjustCommands::autoWhiteBalance() {
  auto m = model();
  if (!m || m->mode() != kRGBMode || m->activeLayerKind() != kPixelLayerKind) return false;
  const auto composite = m->tonal().scopeCompositeRGBA(320);
  const std::optional<WexoWhiteBalanceCorrection> correction =
      composite ? autoWhiteBalanceEstimate(composite->rgba, composite->width, composite->height) : std::nullopt;
  // A missing composite and an estimate that finds no correction both leave before a command is
  // built, so neither adds a step.
  if (!correction) {
    utilities::WexoDebugLog::log("image", "Auto White Balance \u2014 already centred, nothing to do");
    return false;
  }
  // Expressed as the same 29 parameters that the White Balance dialog uses, so both go through
  // colorWheels and differ in the label they pass.
  const std::array<double, 29> wheels = autoWhiteBalanceWheels(*correction);
  // Neither tool nor arguments are filled in for this command. The notice after a successful run
  // tells the user that the recording did not take the step.
  WexoRasterCommand::Command command;
  command.name = "Auto White Balance";
  command.area = "image";
  command.operation = [wheels](skiabridge::RasterSession& model, std::string* e) {
    return model.adjustments().colorWheels(wheels.data(), "Auto White Balance", e);
  };
  command.describe = [](skiabridge::RasterSession& model) { return model.activeLayerName(); };
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the correction could not be applied";
  if (!frame_.runAndLog(command)) return false;
  const WexoRasterCommand::Hooks& hooks = frame_.hooks();
  if (hooks.isRecording && hooks.isRecording() && hooks.reportError) {
    if (std::optional<std::string> notice = notRecordedNotice("Auto White Balance")) hooks.reportError(*notice);
  }
  return true;
}

// ---- Levels ----

std::optional<WexoLevelsConfiguration> WexoAdjustCommands::levelsConfiguration(int mode, std::int64_t channelCount) {
  // Picks the band layout for the mode, with the channel count needed only for Multichannel. The
  // modes accepted match those in curvesConfiguration, so Levels and Curves are available for the
  // same documents.
  WexoLevelsConfiguration configuration;
  switch (mode) {
    case kGrayscaleMode: configuration = channelBandsGray(); break;
    case kRGBMode: configuration = channelBandsRGB(); break;
    case kCMYKMode: configuration = channelBandsCMYK(); break;
    case kLabMode: configuration = channelBandsLab(); break;
    case kMultichannelMode: configuration = channelBandsMultichannel(channelCount); break;
    default: return std::nullopt;
  }
  configuration.title = "Levels";
  return configuration;
}

// Gives exactly four bands of six numbers, 24 in all, in the order black, gray, white, low, high,
// gamma. engine_four_bands reads the list back in the same order.
std::vector<std::int32_t> WexoAdjustCommands::levelsFourBands(const WexoLevelsValues& values) {
  std::vector<WexoAdjLevelsBandValue> bands = values.bands;
  // Values without a band list describe a single band, which becomes the first of the four.
  if (bands.empty()) bands.push_back(values.bandValue());
  // Fewer than four bands are filled up with default ones and any beyond the fourth are cut off.
  bands.resize(4);
  std::vector<std::int32_t> out;
  for (const WexoAdjLevelsBandValue& b : bands)
    out.insert(out.end(), {b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma});
  return out;
}

// Arranges bands for the engine's plane layout, where the composite comes first. Without a
// composite row, two bands become three, with a default band at index 0 and the first channel at
// index 1.
std::vector<WexoAdjLevelsBandValue> WexoAdjustCommands::levelsPlaneBands(const WexoLevelsValues& values,
                                                                         bool hasComposite) {
  std::vector<WexoAdjLevelsBandValue> bands = values.bands;
  if (bands.empty()) bands.push_back(values.bandValue());
  // One band (Grayscale) is the composite itself, so a targeted channel takes it.
  if (!hasComposite && bands.size() > 1) bands.insert(bands.begin(), WexoAdjLevelsBandValue{});
  return bands;
}

// RGB records just the four bands, while other modes record the edited band's single values, its
// channel and the full plane list.
nlohmann::json WexoAdjustCommands::levelsActionArgs(const WexoLevelsValues& values, bool rgb, bool hasComposite) {
  if (rgb) return {{"op", "levels"}, {"bands", levelsFourBands(values)}};
  nlohmann::json bands = nlohmann::json::array();
  for (const WexoAdjLevelsBandValue& b : levelsPlaneBands(values, hasComposite))
    bands.push_back({b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma});
  // Without a composite row the dialog's first row carries channel -1 although it is a real
  // channel, so the number is raised by one and -1 is recorded as 0. This agrees with
  // levelsPlaneBands, which moves a multi-band list along by one place.
  const std::int64_t channel = hasComposite ? values.channel : values.channel + 1;
  return {{"op", "levels"},           {"input_lo", values.inputLow},   {"input_hi", values.inputHigh},
          {"gamma", values.gamma},    {"output_lo", values.outputLow}, {"output_hi", values.outputHigh},
          {"channel", channel},       {"plane_bands", bands}};
}

namespace {

// Copies the six fields by position, so their order has to match that of photodoc::LevelsBand.
std::vector<photodoc::LevelsBand> engine_levels_bands(const std::vector<WexoAdjLevelsBandValue>& bands) {
  std::vector<photodoc::LevelsBand> out;
  for (const WexoAdjLevelsBandValue& b : bands)
    out.push_back({b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma});
  return out;
}

// The band at the values' channel (channel + 1), else the single values.
WexoAdjLevelsBandValue selected_band(const WexoLevelsValues& values) {
  // Channel -1 gives index 0, the first band, and channel 2 gives index 3. The range test also
  // covers an empty band list, for which the single values are used.
  const std::int64_t index = values.channel + 1;
  if (index >= 0 && index < static_cast<std::int64_t>(values.bands.size())) return values.bands[static_cast<std::size_t>(index)];
  return values.bandValue();
}

std::vector<photodoc::LevelsBand> engine_four_bands(const WexoLevelsValues& values) {
  const std::vector<std::int32_t> flat = WexoAdjustCommands::levelsFourBands(values);
  std::vector<photodoc::LevelsBand> out;
  // Steps through the flat list six numbers at a time, from 0, 6, 12 and 18. The i + 5 test keeps
  // the last read inside the list.
  for (std::size_t i = 0; i + 5 < flat.size(); i += 6)
    out.push_back({flat[i], flat[i + 1], flat[i + 2], flat[i + 3], flat[i + 4], flat[i + 5]});
  return out;
}

}  // namespace

// Chooses among three engine routes in the same order as applyLevels: paint target first, then
// RGB, then the plane list. The two must be changed together, or the preview will no longer show
// what the apply does.
bool WexoAdjustCommands::previewLevels(const WexoLevelsValues& values, bool hasComposite) {
  auto m = model();
  if (!m) return false;
  bool shown = false;
  if (m->channelsAndMasks().activePaintTarget() != 0) {
    // The band the apply writes into the targeted mask or channel.
    shown = m->adjustments().previewLevelsWithPlaneBands(engine_levels_bands({selected_band(values)}));
  } else if (m->mode() == kRGBMode) {
    // Kept in a local because the engine call receives a bare pointer, which must stay valid until
    // the call returns.
    const std::vector<photodoc::LevelsBand> bands = engine_four_bands(values);
    shown = m->tonal().previewLevelsWithBands(bands.data());
  } else {
    shown = m->adjustments().previewLevelsWithPlaneBands(engine_levels_bands(levelsPlaneBands(values, hasComposite)));
  }
  previewDone(shown);
  return shown;
}

// Settles the target and the bands before the command runs, and each operation owns its copy of
// the bands. The order of the tests matters: an RGB document with a mask targeted must take the
// first route, not the four-band one.
bool WexoAdjustCommands::applyLevels(const WexoLevelsValues& values, bool hasComposite, const Completion& done) {
  auto m = model();
  const bool rgb = m && m->mode() == kRGBMode;
  // Still goes through applyAdjustment so that the result is reported, the log line written and
  // the dialog closed as for a real change.
  if (m && values.isIdentity()) {
    // Nothing to change: no history step, nothing recorded, still a success.
    return applyAdjustment(
        "Levels", "", nlohmann::json::object(), false, [](skiabridge::RasterSession&, std::string*) { return true; },
        done, " identity, no step");
  }
  // Without a document the last branch fills this in, but applyAdjustment makes its own check for
  // a document and answers false.
  Operation operation;
  if (m && m->channelsAndMasks().activePaintTarget() != 0) {
    // A targeted mask or channel is one plane: it takes the band being
    // edited (a Lab or Multichannel channel its own, not the composite's),
    // never the layer's pixels.
    operation = [bands = engine_levels_bands({selected_band(values)})](
                    skiabridge::RasterSession& model, std::string* e) {
      return model.adjustments().levelsWithPlaneBands(bands, e);
    };
  } else if (rgb) {
    operation = [bands = engine_four_bands(values)](skiabridge::RasterSession& model, std::string* e) {
      return model.tonal().levelsWithBands(bands.data(), e);
    };
  } else {
    operation = [bands = engine_levels_bands(levelsPlaneBands(values, hasComposite))](
                    skiabridge::RasterSession& model, std::string* e) {
      return model.adjustments().levelsWithPlaneBands(bands, e);
    };
  }
  return applyAdjustment("Levels", "bq_adjust", levelsActionArgs(values, rgb, hasComposite), false, operation, done);
}

// Links a dialog's eyedroppers to the canvas, for both Levels and Curves. Returns nullopt without
// a session, without a bound view or when the view refuses point picks, and the dialog then gets
// no picker.
std::optional<WexoLevelsCanvasPicker> WexoAdjustCommands::levelsCanvasPicker(
    const std::shared_ptr<skiabridge::RasterSession>& m, std::function<void()> beep) {
  std::shared_ptr<skiabridge::WexoDivuzCanvas> canvas = m ? m->boundView() : nullptr;
  // An empty handler asks the canvas whether it takes point picks at all.
  if (!canvas || !canvas->divuzSetPointPickHandler(nullptr)) return std::nullopt;
  // The picker's closures hold canvas and session weakly, so an open dialog does not prolong the
  // life of either; once one is gone, arming does nothing and sampling returns nullopt.
  std::weak_ptr<skiabridge::WexoDivuzCanvas> weakCanvas = canvas;
  std::weak_ptr<skiabridge::RasterSession> weakModel = m;
  WexoLevelsCanvasPicker picker;
  picker.arm = [weakCanvas](std::function<void(std::int64_t, std::int64_t)> handler) {
    auto view = weakCanvas.lock();
    if (!view) return;
    // An empty handler is how the dialog disarms the eyedropper. It must be passed on as null,
    // since wrapping it in the lambda below would leave the canvas armed with a callback that
    // throws when called.
    if (!handler) {
      view->divuzSetPointPickHandler(nullptr);
      return;
    }
    view->divuzSetPointPickHandler([handler](std::int64_t x, std::int64_t y, std::uint64_t) { handler(x, y); });
  };
  picker.sample = [weakModel](std::int64_t x, std::int64_t y) -> std::optional<skiabridge::WexoDivuzSample> {
    auto model = weakModel.lock();
    // The session can outlive its document, so holding it is not enough to sample from it.
    if (!model || !model->hasDocument()) return std::nullopt;
    const skiabridge::WexoDivuzSample s = model->sampling().sampleSourceAt(x, y, 0);
    if (s.valid == 0) return std::nullopt;
    return s;
  };
  // True for the same two modes that showCurves and showLevels treat as having a composite row, so
  // the picker's view of the rows matches the dialog's bands. It is read once, when the picker is
  // made.
  picker.hasMasterRow = m->mode() == kRGBMode || m->mode() == kCMYKMode;
  picker.isLab = m->mode() == kLabMode;
  picker.beep = std::move(beep);
  return picker;
}

// Makes its own checks instead of calling canOpen, so a single warning can name both the mode and
// the layer kind.
void WexoAdjustCommands::showLevels(Completion completion) {
  auto m = model();
  if (!m) {
    if (completion) completion(false);
    return;
  }
  std::optional<WexoLevelsConfiguration> configuration = levelsConfiguration(m->mode(), m->channelCount());
  if (m->activeLayerKind() != kPixelLayerKind || !configuration) {
    utilities::QiroLogger::shared().warning("Levels: not available for this document (" + m->modeName() +
                                            ", layer kind " + std::to_string(m->activeLayerKind()) + ")");
    if (completion) completion(false);
    return;
  }
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  const bool composite = m->mode() == kRGBMode || m->mode() == kCMYKMode;
  const bool selectionOnly = m->selection().hasSelection() && !m->selection().isWholeImageSelection();
  // One histogram per channel title, in title order, with the composite first where the mode has
  // one.
  WexoAdjHistogramSet histograms = bandHistograms(*m, configuration->channelTitles.size(), composite, selectionOnly);
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoLevelsDialog::Closures closures;
  closures.onPreview = [weak, composite](const WexoLevelsValues& v) {
    if (auto self = weak.lock()) self->previewLevels(v, composite);
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard, composite](const WexoLevelsValues& v) {
    if (auto self = weak.lock()) self->applyLevels(v, composite, [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoLevelsDialog>(*configuration, std::move(histograms), std::move(closures),
                                                   levelsCanvasPicker(m, hooks_.beep));
  // The dialog counts bands from 0, while the engine call takes channel numbers. With a composite
  // row, band 0 becomes -1 and band 1 becomes 0; without one the number passes unchanged.
  dialog->onClipPreview = [weak, composite](std::int32_t black, std::int32_t white, std::int64_t band) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (!m) return false;
    const bool shown = m->tonal().previewLevelsClipping(black, white, static_cast<std::int32_t>(composite ? band - 1 : band));
    self->previewDone(shown);
    return shown;
  };
  // Weak for the same reason as in showCurves: the closing callback must not be what keeps the
  // dialog alive.
  std::weak_ptr<WexoLevelsDialog> weakDialog = dialog;
  // However the window closes, an armed eyedropper lets go of the canvas.
  const auto closed = [guard, weakDialog] {
    if (auto d = weakDialog.lock()) d->disappear();
    fire(guard, false);
  };
  if (!hooks_.presentLevels || !hooks_.presentLevels(dialog, closed)) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Posterize ----

void WexoAdjustCommands::showPosterize(std::optional<std::int64_t> levels, Completion completion) {
  if (!canOpen(completion)) return;
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  WexoPosterizeConfiguration configuration;
  // Keeps the starting count within 2 to 255: a missing value becomes 4, 1 becomes 2 and 300
  // becomes 255.
  configuration.levels = std::clamp<std::int64_t>(levels.value_or(4), 2, 255);
  configuration.title = "Posterize";
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoPosterizeDialog::Closures closures;
  closures.onPreview = [weak](const WexoPosterizeValues& v) {
    auto self = weak.lock();
    auto m = self ? self->model() : nullptr;
    if (m) self->previewDone(m->adjustments().previewPosterize(v.levels));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard](const WexoPosterizeValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // One copy of the count feeds both the recorded arguments and the operation, so the two cannot
    // differ.
    const std::int64_t count = v.levels;
    self->applyAdjustment(
        "Posterize", "bq_adjust", {{"op", "posterize"}, {"levels", count}}, true,
        [count](skiabridge::RasterSession& m, std::string* e) { return m.adjustments().posterize(count, e); },
        [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoPosterizeDialog>(configuration, std::move(closures));
  if (!hooks_.presentPosterize || !hooks_.presentPosterize(dialog, [guard] { fire(guard, false); })) {
    fire(guard, false);
    return;
  }
  if (hooks_.defaults) dialog->appear(hooks_.defaults());
}

// ---- Equalize ----

void WexoAdjustCommands::showEqualize(Completion completion) {
  // Asks a question only when there is one to ask: with a partial selection the dialog offers the
  // selection or the whole image, and otherwise the step runs at once.
  if (!canOpen(completion)) return;
  auto m = model();
  std::shared_ptr<WexoActionsOnce> guard = once(std::move(completion));
  // Makes the engine operation for a given choice, shared by the immediate path and the dialog. It
  // captures nothing, so the dialog's closure can hold a copy.
  const auto apply = [](bool selectionOnly) {
    return [selectionOnly](skiabridge::RasterSession& model, std::string* e) {
      return model.adjustments().equalizeUseSelectionOnly(selectionOnly, e);
    };
  };
  // No selection and a selection of the whole image are handled alike. This path marks the step as
  // not dialog-capable, while the one applied from the dialog is marked as capable.
  if (!m->selection().hasSelection() || m->selection().isWholeImageSelection()) {
    applyAdjustment("Equalize", "bq_adjust", {{"op", "equalize"}, {"selection_only", false}}, false, apply(false),
                    [guard](bool applied) { fire(guard, applied); });
    return;
  }
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  // No preview or reset closure is set for this dialog; its choice takes effect only through
  // onApply.
  WexoEqualizeDialog::Closures closures;
  closures.onApply = [weak, guard, apply](const WexoEqualizeValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // The dialog speaks of the whole image and the engine of the selection only, so the flag is
    // inverted.
    const bool selectionOnly = !v.applyWholeImage;
    self->applyAdjustment("Equalize", "bq_adjust", {{"op", "equalize"}, {"selection_only", selectionOnly}}, true,
                          apply(selectionOnly), [guard](bool applied) { fire(guard, applied); });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoEqualizeDialog>(WexoEqualizeConfiguration{false, "Equalize"}, std::move(closures));
  if (!hooks_.presentEqualize || !hooks_.presentEqualize(dialog, [guard] { fire(guard, false); })) fire(guard, false);
}

}  // namespace brenlow
