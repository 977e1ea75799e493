/*
 * Runs the raster window's fill, stroke, clear, pattern and defringe commands and builds the
 * dialogs that collect their values. For fill, stroke and defringe, a show method loads remembered
 * settings and hands a dialog to a Hooks callback; on OK the matching apply method stores the
 * values, runs one command through the shared frame and closes the dialog. Defining a pattern
 * bypasses the frame and reports its own failures. Dialog callbacks hold this object weakly, so it
 * must be owned by a shared_ptr or they do nothing.
 */
#include "Brenlow/models/window-controller/WexoFillCommands.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr int kBitmapMode = 0;
constexpr int kIndexedMode = 2;
// Serves both as the dialog's upper limit and as the clamp on stored and entered widths.
constexpr std::int64_t kDefringeMax = 64;
// Twice the preview's 48 points, for screens of two pixels a point.
constexpr std::int32_t kPatternPreviewSide = 96;
// Longest tile side in pixels. A square tile of this size at four bytes a pixel takes 16 MiB.
constexpr double kTileMax = 2048;

std::string describe_target(skiabridge::RasterSession& m) {
  return m.activeLayerName() + " (" + m.modeName() + ", " + std::to_string(m.layerCount()) + " layers)";
}

// Cuts the fraction off toward zero, so 12.9 gives "12". The value must be finite and fit a long
// long.
std::string whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

}  // namespace

// hooks has been moved from when frame_ is set up, so the frame is read from hooks_, which has to
// be declared first.
WexoFillCommands::WexoFillCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

std::shared_ptr<skiabridge::RasterSession> WexoFillCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

void WexoFillCommands::close() const {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

// nullopt means no objection and is also the answer without a document, so callers test model()
// themselves. The mode is tested before the selection: a Bitmap document with nothing selected
// gets the message about the mode.
std::optional<std::string> WexoFillCommands::contentAwareUnavailableReason() const {
  auto m = model();
  if (!m) return std::nullopt;
  if (m->mode() == kBitmapMode || m->mode() == kIndexedMode)
    return std::string("Content-Aware is not available in Bitmap or Indexed Color mode.");
  if (!m->selection().hasSelection()) return std::string("Content-Aware needs a selection.");
  return std::nullopt;
}

// The fill itself reads only options; args is a separate description handed to the frame. Nothing
// here compares the two, so a caller that changes one must change the other.
bool WexoFillCommands::runFill(const skiabridge::WexoDivuzFillOptions& options, nlohmann::json args) {
  WexoRasterCommand::Command command;
  command.name = "Fill";
  command.area = "edit";
  command.endsPreview = true;
  command.operation = [options](skiabridge::RasterSession& m, std::string* e) { return m.fillStroke().fillWithOptions(options, e); };
  command.describe = describe_target;
  command.tool = "bq_fill";
  command.args = [args] { return args; };
  return frame_.runAndLog(command);
}

// Does nothing without a document or a presenter. hooks_.defaults must be set, as it is called
// without a test.
void WexoFillCommands::showFillDialog() {
  if (!model() || !hooks_.presentFill) return;
  const std::optional<std::string> reason = contentAwareUnavailableReason();
  const bool hasPattern = skiabridge::SelectionJob::hasPattern();
  // Stored choices outlive the document they were made for, so load is told whether a pattern and
  // Content-Aware are available now.
  const WexoFillDialogValues values = WexoFillDialogValues::load(hooks_.defaults(), hasPattern, !reason);
  // The dialog may still be open when this object is gone. The weak pointer turns a late OK or
  // Cancel into nothing, and the dialog does not keep the object alive.
  std::weak_ptr<WexoFillCommands> weak = weak_from_this();
  auto dialog = std::make_shared<WexoFillDialog>(
      hasPattern, skiabridge::SelectionJob::patternName(), reason,
      [weak](const WexoFillDialogValues& v) {
        if (auto self = weak.lock()) self->applyFillDialog(v);
      },
      [weak] {
        if (auto self = weak.lock()) self->close();
      },
      values);
  hooks_.presentFill(std::move(dialog));
}

// The values are stored before the fill runs and its result is not looked at, so the settings are
// remembered and the dialog closes even when the fill fails.
void WexoFillCommands::applyFillDialog(const WexoFillDialogValues& values) {
  values.store(hooks_.defaults());
  skiabridge::WexoDivuzFillOptions options;
  options.use = static_cast<std::int64_t>(values.use);
  options.opacity = opacityByte(values.opacity);
  options.mode = static_cast<std::int64_t>(values.mode);
  options.preserveTransparency = values.preserveTransparency ? 1 : 0;
  // The colours are read on OK and not when the dialog opened, so a colour changed in between is
  // the one used.
  options.foreground = hooks_.foregroundRGB ? hooks_.foregroundRGB() : 0x000000u;
  options.background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  // The record keeps the opacity as the dialog gave it, while options holds the result of
  // opacityByte.
  runFill(options, {{"use", fillUseRecordName(options.use)},
                    {"mode", fillModeRecordName(options.mode)},
                    {"opacity", values.opacity},
                    {"preserve_transparency", values.preserveTransparency}});
  close();
}

// Any kind other than 1 counts as foreground. The fill uses full opacity, 255 in options and 100
// in the record, and mode 0, so it neither reads nor changes what the Fill dialog remembers.
void WexoFillCommands::fillWithColor(int kind, bool preserveTransparency) {
  if (!model()) return;
  skiabridge::WexoDivuzFillOptions options;
  options.use = kind == 1 ? 1 : 0;
  options.opacity = 255;
  options.mode = 0;
  options.preserveTransparency = preserveTransparency ? 1 : 0;
  options.foreground = hooks_.foregroundRGB ? hooks_.foregroundRGB() : 0x000000u;
  options.background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  runFill(options, {{"use", kind == 1 ? "background" : "foreground"},
                    {"opacity", 100},
                    {"preserve_transparency", preserveTransparency}});
}

// Unlike the Fill dialog this one needs a selection to open, since the stroke is made by
// strokeSelectionWidth.
void WexoFillCommands::showStrokeDialog() {
  auto m = model();
  if (!m || !m->selection().hasSelection() || !hooks_.presentStroke) return;
  std::weak_ptr<WexoFillCommands> weak = weak_from_this();
  auto dialog = std::make_shared<WexoStrokeDialog>(
      [weak](const WexoStrokeDialogValues& v) {
        if (auto self = weak.lock()) self->applyStrokeDialog(v);
      },
      [weak] {
        if (auto self = weak.lock()) self->close();
      },
      WexoStrokeDialogValues::load(hooks_.defaults()));
  hooks_.presentStroke(std::move(dialog));
}

void WexoFillCommands::applyStrokeDialog(const WexoStrokeDialogValues& values) {
  values.store(hooks_.defaults());
  const std::uint32_t colour = hooks_.foregroundRGB ? hooks_.foregroundRGB() : 0x000000u;
  const std::int32_t opacity = opacityByte(values.opacity);
  WexoRasterCommand::Command command;
  command.name = "Stroke";
  command.area = "edit";
  command.endsPreview = true;
  // Values, colour and opacity are copied into the closure, so the stroke does not depend on the
  // dialog that supplied them. Unlike Fill and Clear, this command sets no tool or args.
  command.operation = [values, colour, opacity](skiabridge::RasterSession& m, std::string* e) {
    return m.fillStroke().strokeSelectionWidth(values.width, static_cast<std::int64_t>(values.location), opacity,
                                  static_cast<std::int64_t>(values.mode), colour, e);
  };
  command.describe = describe_target;
  frame_.runAndLog(command);
  close();
}

void WexoFillCommands::clearToBackground() {
  if (!model()) return;
  const std::uint32_t background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  WexoRasterCommand::Command command;
  command.name = "Clear";
  command.area = "edit";
  command.endsPreview = true;
  command.operation = [background](skiabridge::RasterSession& m, std::string* e) {
    return m.fillStroke().clearSelection(background, e);
  };
  command.describe = describe_target;
  command.tool = "bq_clear";
  // An empty object and not null: the command has a tool name but no options to record.
  command.args = [] { return nlohmann::json::object(); };
  frame_.runAndLog(command);
}

// Reads the counter without advancing it, so a cancelled dialog uses up no number. A stored 4
// suggests "Pattern 5".
std::string WexoFillCommands::nextPatternName() const {
  const std::int64_t counter = hooks_.defaults().get_int_reading(kPatternCounter, 0);
  return "Pattern " + std::to_string(counter + 1);
}

void WexoFillCommands::showDefinePatternDialog() {
  auto m = model();
  if (!m || !m->hasDocument() || !hooks_.presentName) return;
  auto dialog = std::make_shared<WexoNameDialogView>();
  dialog->label = "Name:";
  dialog->suggestion = nextPatternName();
  dialog->text = dialog->suggestion;
  WexoNameDialogView::Preview preview;
  // The preview is optional; when none can be made the dialog opens without it.
  if (m->selection().patternPreview(kPatternPreviewSide, &preview.rgba, &preview.width, &preview.height))
    dialog->preview = std::move(preview);
  std::weak_ptr<WexoFillCommands> weak = weak_from_this();
  dialog->onOK = [weak](const std::string& name) {
    if (auto self = weak.lock()) {
      // Closing comes first here, so that a failure in definePattern is reported with the name
      // dialog already dismissed.
      self->close();
      self->definePattern(name);
    }
  };
  dialog->onCancel = [weak] {
    if (auto self = weak.lock()) self->close();
  };
  hooks_.presentName(std::move(dialog), "Pattern Name");
}

bool WexoFillCommands::definePattern(const std::optional<std::string>& name) {
  auto m = model();
  if (!m) return false;
  const skiabridge::WexoDivuzRect bounds = m->selection().selectionBounds();
  std::string error;
  if (!m->selection().definePattern(&error)) {
    if (hooks_.reportFailure) hooks_.reportFailure("Define Pattern", error);
    return false;
  }
  // Only a missing name takes the suggestion; an empty string is kept as it is.
  const std::string chosen = name ? *name : nextPatternName();
  skiabridge::SelectionJob::setPatternName(chosen);
  // The first field stays empty here, while fillWithPatternTile puts the tile's bytes there, so
  // readers of the record must allow for a pattern without bytes.
  patternRecord() = {std::string(), std::trunc(bounds.width), std::trunc(bounds.height)};
  // Advances whatever name was chosen, and only after success. With the counter at 4, defining
  // "Bricks" makes the next suggestion "Pattern 6".
  hooks_.defaults().set(kPatternCounter, hooks_.defaults().get_int_reading(kPatternCounter, 0) + 1);
  utilities::WexoDebugLog::log("edit", "Define Pattern \u2014 " + chosen + ", " + whole(bounds.width) + "\u00D7" +
                                           whole(bounds.height) + " px");
  if (hooks_.patternDidChange) hooks_.patternDidChange();
  return true;
}

// One record for the whole process, shared by every instance. It is returned by reference because
// callers assign to it.
WexoFillCommands::PatternRecord& WexoFillCommands::patternRecord() {
  static PatternRecord record;
  return record;
}

// Divides each colour byte by its alpha, rounding to nearest: 64 at alpha 128 gives (16320 + 64) /
// 128 = 128. A colour above its alpha is capped, as 200 at alpha 100 would come to 510. Zero alpha
// gives black, and opaque pixels are left as they are.
std::string WexoFillCommands::unpremultipliedRGBA(const std::string& premultiplied) {
  std::string out = premultiplied;
  // The bound stops short of an incomplete pixel at the end, whose bytes are copied unchanged.
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    const unsigned a = static_cast<unsigned char>(out[i + 3]);
    if (a == 255) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const unsigned c = static_cast<unsigned char>(out[i + k]);
      out[i + k] = static_cast<char>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
    }
  }
  return out;
}

// Renders a tile, makes it the current pattern and then fills with it. The pattern is not put back
// if the fill fails, so from then on the new tile stays current either way.
bool WexoFillCommands::fillWithPatternTile(const TileRenderer& render, const std::string& name, double width,
                                           double height) {
  auto m = model();
  if (!m) return false;
  const auto side = [](double v) {
    const double rounded = std::round(v);
    // The self-comparison is false only for NaN, which becomes 1. 0.3 rounds to 0 and is raised to
    // 1, and 5000 is cut to 2048, so the renderer always gets a usable size.
    return static_cast<std::int64_t>(rounded == rounded ? std::clamp(rounded, 1.0, kTileMax) : 1.0);
  };
  const std::int64_t w = side(width);
  const std::int64_t h = side(height);
  // An unset renderer and one that returns nothing end in the same failure report.
  const std::optional<std::string> tile = render ? render(w, h) : std::nullopt;
  if (!tile) {
    if (hooks_.reportFailure) hooks_.reportFailure("Fill", "The pattern tile could not be rendered.");
    return false;
  }
  std::string error;
  if (!m->selection().definePatternFromRGBA(*tile, w, h, &error)) {
    if (hooks_.reportFailure) hooks_.reportFailure("Fill", error);
    return false;
  }
  skiabridge::SelectionJob::setPatternName(name);
  patternRecord() = {*tile, static_cast<double>(w), static_cast<double>(h)};
  if (hooks_.patternDidChange) hooks_.patternDidChange();
  skiabridge::WexoDivuzFillOptions options;
  // mode and preserveTransparency are not set and keep the defaults of the options type, which the
  // record below gives as normal and false.
  options.use = 2;
  options.opacity = 255;
  options.foreground = hooks_.foregroundRGB ? hooks_.foregroundRGB() : 0x000000u;
  options.background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  if (!runFill(options, {{"use", "pattern"}, {"mode", "normal"}, {"opacity", 100.0}, {"preserve_transparency", false}}))
    return false;
  utilities::WexoDebugLog::log("edit", "Fill with Pattern \u2014 " + name + ", " + std::to_string(w) + "\u00D7" +
                                           std::to_string(h) + " px tile");
  return true;
}

void WexoFillCommands::showDefringe() {
  if (!model() || !hooks_.presentValue) return;
  const nlohmann::json stored = hooks_.defaults().get_json(kDefringeWidth);
  // Only a stored integer is taken; a missing, text or fractional setting gives 1. The clamp below
  // then cuts a stored 500 to 64.
  double width = stored.is_number_integer() ? stored.get<double>() : 1;
  width = std::clamp(std::round(width), 1.0, static_cast<double>(kDefringeMax));
  auto dialog = std::make_shared<WexoSelectValueDialog>();
  dialog->title = "Defringe";
  dialog->label = "Width:";
  dialog->unit = "pixels";
  dialog->lower = 1;
  dialog->upper = static_cast<double>(kDefringeMax);
  dialog->text = whole(width);
  std::weak_ptr<WexoFillCommands> weak = weak_from_this();
  dialog->onOK = [weak](double v) {
    if (auto self = weak.lock()) self->applyDefringe(v);
  };
  dialog->onCancel = [weak] {
    if (auto self = weak.lock()) self->close();
  };
  hooks_.presentValue(std::move(dialog));
}

// Rounds and clamps again because the width now comes from the dialog: 2.5 becomes 3 and 0 becomes
// 1. The same w is stored and applied, so the remembered width matches the one used.
void WexoFillCommands::applyDefringe(double width) {
  const auto w = static_cast<std::int64_t>(std::clamp(std::round(width), 1.0, static_cast<double>(kDefringeMax)));
  hooks_.defaults().set(kDefringeWidth, w);
  WexoRasterCommand::Command command;
  command.name = "Defringe";
  command.area = "select";
  command.endsPreview = true;
  command.operation = [w](skiabridge::RasterSession& m, std::string* e) { return m.fillStroke().defringe(w, e); };
  command.describe = describe_target;
  frame_.runAndLog(command);
  close();
}

}  // namespace brenlow
