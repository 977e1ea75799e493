/*
 * Carries out mode, bit depth, color table and channel choices on the current raster document. A
 * mode change enters at setMode, passes through a confirmed flatten if the model needs one, and
 * reaches convertMode, which collects options from a dialog or prompt where the target calls for
 * them. It ends in runModeConversion, where the conversion is sent to the model. Dialogs and
 * prompts may answer after the window or document has gone, so their callbacks hold weak pointers
 * and the document is fetched again before it is changed. Successful changes run the
 * documentConverted hook.
 */
#include "Brenlow/models/window-controller/WexoModeCommands.h"

#include <algorithm>
#include <array>
#include <map>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "raster-engine/document/mode.h"

namespace brenlow {

namespace {

// Three spellings of one mode: row is matched against menu identifiers, title appears in messages,
// and word is written as the target in step arguments, so a changed word also changes recorded
// steps.
struct ModeRow {
  const char* row;
  const char* title;
  const char* word;
};

// By mode number, Bitmap to Multichannel.
constexpr std::array<ModeRow, 7> kModeRows = {{
    {"bitmap", "Bitmap", "bitmap"},
    {"gray-scale", "Grayscale", "grayscale"},
    {"indexed-color", "Indexed Color", "indexed"},
    {"rgb-color", "RGB Color", "rgb"},
    {"cmyk-color", "CMYK Color", "cmyk"},
    {"lab-color", "Lab Color", "lab"},
    {"multichannel", "Multichannel", "multichannel"},
}};

// Mode numbers come from menus, scripts and the model as photodoc::Mode's values.
constexpr std::int64_t number(photodoc::Mode mode) { return static_cast<std::int64_t>(mode); }

// The array index is the mode number, and this ties the row count to the enum. It cannot catch
// rows in the wrong order, so a new mode must be inserted at its own number.
static_assert(kModeRows.size() == number(photodoc::Mode::Multichannel) + 1);

// Numbers can come from outside, so those beyond the table, such as -1 or 7, fall back to the RGB
// row instead of indexing past the end.
const ModeRow& row_of(std::int64_t mode) {
  return kModeRows[mode >= 0 && mode <= number(photodoc::Mode::Multichannel) ? mode : number(photodoc::Mode::RGB)];
}

// Positions in these four lists are the option numbers, so their order is fixed: method 3 is
// halftone, which modeConversionArgs tests by number.
constexpr std::array<const char*, 5> kBitmapMethods = {"threshold50", "pattern", "diffusion", "halftone", "custom"};
constexpr std::array<const char*, 5> kShapes = {"round", "ellipse", "line", "square", "cross"};
constexpr std::array<const char*, 4> kPalettes = {"exact", "uniform", "system", "adaptive"};
constexpr std::array<const char*, 3> kDithers = {"none", "pattern", "diffusion"};

// Leaves the key out when the number has no word: with four palettes, 3 writes adaptive and 4
// writes nothing. The test for negatives must come before the unsigned cast, which would turn them
// into huge values.
template <std::size_t N>
void put_word(nlohmann::json& args, const char* key, const std::array<const char*, N>& words, std::int64_t value) {
  if (value >= 0 && static_cast<std::size_t>(value) < N) args[key] = words[static_cast<std::size_t>(value)];
}

constexpr std::int64_t kBitmap = number(photodoc::Mode::Bitmap), kGrayscale = number(photodoc::Mode::Grayscale),
                       kIndexed = number(photodoc::Mode::Indexed), kCMYK = number(photodoc::Mode::CMYK);

}  // namespace

// Ownership by a shared_ptr is what makes weak_from_this work; without it the callbacks built in
// this class would find nothing to lock.
std::shared_ptr<WexoModeCommands> WexoModeCommands::create(Hooks hooks) {
  return std::shared_ptr<WexoModeCommands>(new WexoModeCommands(std::move(hooks)));
}

std::string WexoModeCommands::modeTitle(std::int64_t mode) { return row_of(mode).title; }

std::string WexoModeCommands::modeWord(std::int64_t mode) { return row_of(mode).word; }

// Describes a conversion as step arguments, naming just the options its target uses. Indexed with
// 8 bits, palette 3 and dither 2 gives target indexed, bits 8, palette adaptive and dither
// diffusion, while RGB gives the target alone.
nlohmann::json WexoModeCommands::modeConversionArgs(std::int64_t mode,
                                                    const skiabridge::WexoDivuzConvertOptions& options) {
  nlohmann::json args = {{"target", modeWord(mode)}};
  if (mode == kBitmap) {
    put_word(args, "method", kBitmapMethods, options.bitmapMethod);
    if (options.bitmapOutputDpi > 0) args["output_dpi"] = options.bitmapOutputDpi;
    // Screen frequency, angle and shape belong to the halftone method, so they are left out for
    // the others.
    if (options.bitmapMethod == 3) {
      args["frequency"] = options.screenFrequency;
      args["angle"] = options.screenAngle;
      put_word(args, "shape", kShapes, options.screenShape);
    }
  } else if (mode == kGrayscale) {
    if (options.sizeRatio > 1) args["size_ratio"] = options.sizeRatio;
  } else if (mode == kIndexed) {
    args["bits"] = options.indexedBits;
    put_word(args, "palette", kPalettes, options.indexedPalette);
    put_word(args, "dither", kDithers, options.indexedDither);
  }
  return args;
}

WexoModePrompt WexoModeCommands::flattenPrompt(std::int64_t mode, std::int64_t layerCount,
                                              bool discardsAlphaChannels) {
  WexoModePrompt prompt;
  prompt.title = "Flatten Image";
  prompt.message = "Changing the mode to " + modeTitle(mode) + " requires a single flattened layer. ";
  prompt.message +=
      layerCount == 1 ? "This document has 1 layer." : "This document has " + std::to_string(layerCount) + " layers.";
  if (discardsAlphaChannels) prompt.notes.push_back("Alpha channels will be discarded.");
  prompt.footnote = "Undo (Ctrl+Z) restores the layers.";
  prompt.confirm = "Flatten";
  return prompt;
}

std::shared_ptr<skiabridge::RasterSession> WexoModeCommands::documentModel() const {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return model && model->hasDocument() ? model : nullptr;
}

// The position of the matching row is the mode number: lab-color is at index 5 and calls
// setMode(5). An unknown row does nothing.
void WexoModeCommands::setModeRow(const std::string& row) {
  for (std::size_t mode = 0; mode < kModeRows.size(); ++mode)
    if (row == kModeRows[mode].row) return setMode(static_cast<std::int64_t>(mode));
}

void WexoModeCommands::setMode(std::int64_t mode) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model || mode == model->mode()) return;
  // A document that needs no flattening skips the prompt; its blockers are then checked in
  // convertMode.
  if (!model->modes().modeNeedsFlatten(mode)) return convertMode(mode);
  // A pair that does not convert at all is refused before anything is
  // flattened for it.
  const std::string blocker = model->modes().transitionBlockerBeforeFlatten(mode);
  if (!blocker.empty()) return block(mode, blocker);
  // The warning about lost alpha channels is limited to Bitmap and Indexed targets, and to
  // documents that have such channels.
  const bool discards = (mode == kBitmap || mode == kIndexed) && model->alphaChannelCount() > 0;
  std::weak_ptr<WexoModeCommands> weak = weak_from_this();
  // Flattening starts from the confirmation alone; with no hook to ask, the document stays as it
  // is.
  if (hooks_.ask)
    hooks_.ask(flattenPrompt(mode, model->layerCount(), discards), [weak, mode] {
      if (auto self = weak.lock()) self->flattenThenConvert(mode);
    });
}

// With a post hook, the prompt's callback can return before the conversion starts. Without one,
// the block runs at once inside the caller.
void WexoModeCommands::runLater(std::function<void()> block) const {
  if (hooks_.post) {
    hooks_.post(std::move(block));
  } else {
    block();
  }
}

// A blocked change never reaches the command frame, so it is logged here, unlike in refuse.
void WexoModeCommands::block(std::int64_t mode, const std::string& blocker) const {
  const std::string title = modeTitle(mode);
  utilities::QiroLogger::shared().log("Mode \u25b8 " + title + ": " + blocker, utilities::qirolog_level::Warn);
  if (hooks_.frame.reportError) hooks_.frame.reportError("Mode \u25b8 " + title + ": " + blocker);
  if (hooks_.alert) hooks_.alert("Mode \u25b8 " + title, "The document could not be converted: " + blocker);
}

// Flattening and converting are separate changes. If the conversion is then refused or its dialog
// cancelled, the document stays flattened.
void WexoModeCommands::flattenThenConvert(std::int64_t mode) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  std::string reason;
  if (!model->layers().flatten(&reason)) {
    if (hooks_.frame.reportError)
      hooks_.frame.reportError("Flatten Image: " + (reason.empty() ? "the image could not be flattened" : reason));
    return;
  }
  // The flatten calls the model directly and not through the command frame, so its step is
  // recorded by hand. Steps being played back are not recorded again.
  const bool recording = hooks_.frame.isRecording && hooks_.frame.isRecording();
  const bool playing = hooks_.frame.isPlaying && hooks_.frame.isPlaying();
  if (recording && !playing && hooks_.frame.recordStep)
    hooks_.frame.recordStep("bq_layers", {{"action", "flatten"}}, "Flatten Image", false);
  if (hooks_.documentConverted) hooks_.documentConverted();
  std::weak_ptr<WexoModeCommands> weak = weak_from_this();
  // The conversion runs after documentConverted, and through post where there is one, so the
  // window can take in the flattened document first. The weak pointer covers a window closed in
  // between.
  const auto next = [weak, mode] {
    if (auto self = weak.lock()) self->convertMode(mode);
  };
  if (hooks_.post) {
    hooks_.post(next);
  } else {
    next();
  }
}

void WexoModeCommands::refuse(std::int64_t mode, const std::string& reason) const {
  // The frame has logged the refusal already.
  const std::string title = modeTitle(mode);
  if (hooks_.frame.reportError)
    hooks_.frame.reportError("Mode \u25b8 " + title + ": " + (reason.empty() ? "the conversion was refused" : reason));
  if (hooks_.alert)
    hooks_.alert("Mode \u25b8 " + title, "The document could not be converted: " +
                                             (reason.empty() ? std::string("The conversion was refused.") : reason));
}

void WexoModeCommands::convertMode(std::int64_t mode) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  // For a document that needed no flattening this is the first check; after a flatten it tests the
  // document in its new state.
  const std::string blocker = model->modes().transitionBlockerForMode(mode);
  if (!blocker.empty()) return block(mode, blocker);
  // The callbacks copy these defaults and overwrite just the fields their dialog offers, so the
  // remaining options keep the model's values.
  const skiabridge::WexoDivuzConvertOptions defaults = skiabridge::WexoDivuzModel::defaultConvertOptions();
  std::weak_ptr<WexoModeCommands> weak = weak_from_this();
  if (mode == kBitmap) {
    if (hooks_.bitmapDialog)
      hooks_.bitmapDialog(model->dpi(), skiabridge::SelectionJob::hasPattern(),
                          [weak, mode, defaults](const WexoBitmapConversionValues& values) {
                            auto self = weak.lock();
                            if (!self) return;
                            skiabridge::WexoDivuzConvertOptions options = defaults;
                            options.bitmapInputDpi = values.inputDpi;
                            options.bitmapOutputDpi = values.outputDpi;
                            options.bitmapMethod = values.method;
                            options.screenFrequency = values.frequency;
                            options.screenAngle = values.angle;
                            options.screenShape = values.shape;
                            self->runModeConversion(mode, options);
                          });
    return;
  }
  // Like the Bitmap branch, this returns whether or not a dialog hook is set: without one there
  // are no chosen values and nothing is converted.
  if (mode == kIndexed) {
    if (hooks_.indexedDialog)
      hooks_.indexedDialog(model->modes().indexedExactColors(), model->modes().indexedDefaultExactDepth(),
                           [weak, mode, defaults](const WexoIndexedColorValues& values) {
                             auto self = weak.lock();
                             if (!self) return;
                             skiabridge::WexoDivuzConvertOptions options = defaults;
                             options.indexedBits = static_cast<std::int32_t>(values.bits);
                             options.indexedPalette = values.palette;
                             options.indexedDither = values.dither;
                             self->runModeConversion(mode, options);
                           });
    return;
  }
  // This must come before the general Grayscale branch, since a Bitmap source needs a size ratio
  // and has no color loss to confirm.
  if (mode == kGrayscale && model->mode() == kBitmap) {
    if (hooks_.bitmapToGrayDialog)
      hooks_.bitmapToGrayDialog(16, [weak, mode, defaults](std::int64_t ratio) {
        auto self = weak.lock();
        if (!self) return;
        skiabridge::WexoDivuzConvertOptions options = defaults;
        options.sizeRatio = static_cast<std::int32_t>(ratio);
        // The object may go away between the dialog's answer and the deferred run, so the weak
        // pointer is locked a second time.
        self->runLater([weak, mode, options] {
          if (auto again = weak.lock()) again->runModeConversion(mode, options);
        });
      });
    return;
  }
  if (mode == kGrayscale) {
    const auto confirmed = [weak, mode, defaults] {
      auto self = weak.lock();
      if (!self) return;
      self->runLater([weak, mode, defaults] {
        if (auto again = weak.lock()) again->runModeConversion(mode, defaults);
      });
    };
    WexoModePrompt prompt;
    prompt.title = "Grayscale";
    prompt.message = "Changing the mode to Grayscale discards the color information of " + model->modeName() +
                     ". Undo (Ctrl+Z) restores it.";
    if (hooks_.ask) hooks_.ask(prompt, confirmed);
    return;
  }
  skiabridge::WexoDivuzConvertOptions options = defaults;
  // The hook receives the options by reference and can fill in separation settings before the
  // conversion. RGB, Lab and Multichannel targets go on with the defaults.
  if (mode == kCMYK && hooks_.separationSettings) hooks_.separationSettings(options);
  runModeConversion(mode, options);
}

bool WexoModeCommands::runModeConversion(std::int64_t mode, const skiabridge::WexoDivuzConvertOptions& options) {
  if (!documentModel()) return false;
  // Working on a copy lets reportError be cleared for this run while hooks_.frame keeps its own,
  // which refuse still needs.
  WexoRasterCommand::Hooks frame = hooks_.frame;
  // Refusals are reported below, with the alert, in the Mode menu's words.
  frame.reportError = nullptr;
  WexoRasterCommand::Command command;
  command.name = "Convert Mode";
  command.area = "mode";
  command.endsPreview = true;
  command.operation = [mode, options](skiabridge::RasterSession& m, std::string* error) {
    return m.modes().convertToMode(mode, options, error);
  };
  command.describe = [](skiabridge::RasterSession& m) {
    return "\u2192 " + m.modeName() + " (" + std::to_string(m.cols()) + "\u00d7" + std::to_string(m.rows()) + ")";
  };
  command.tool = "bq_mode";
  // The arguments come from the same mode and options as the operation, so the step describes the
  // conversion that was requested.
  command.args = [mode, options] { return modeConversionArgs(mode, options); };
  command.form = WexoRasterCommand::FailureForm::inline_;
  std::string reason;
  if (WexoRasterCommand(std::move(frame)).run(command, &reason) != WexoRasterCommand::Outcome::applied) {
    refuse(mode, reason);
    return false;
  }
  if (hooks_.documentConverted) hooks_.documentConverted();
  return true;
}

// Any row other than depth-16 means 8 bits.
void WexoModeCommands::setDepthRow(const std::string& row) { setBitDepth(row == "depth-16" ? 16 : 8); }

// A request for the current depth ends before the model is asked. The conversion bypasses the
// command frame, so this method does its own error report and debug log.
void WexoModeCommands::setBitDepth(std::int64_t depth) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model || depth == model->files().bitDepth()) return;
  std::string reason;
  if (!model->modes().convertToBitDepth(depth, &reason)) {
    if (hooks_.frame.reportError)
      hooks_.frame.reportError("Mode \u25b8 " + std::to_string(depth) + " Bits/Channel: " +
                               (reason.empty() ? "the conversion failed" : reason));
    return;
  }
  if (hooks_.documentConverted) hooks_.documentConverted();
  utilities::WexoDebugLog::log("mode", "Depth \u2192 " + std::to_string(depth) + " bits/channel (" +
                                           model->modeName() + ")");
}

// The titles serve as lookup keys for presetTable as well as log text, so they must match its
// names exactly. An unknown row gives an empty string, at which applyColorTableRow stops.
std::string WexoModeCommands::colorTableNameForRow(const std::string& row) {
  static const std::map<std::string, std::string> names = {{"color-table-blackbody", "Black Body"},
                                                           {"color-table-gray-scale", "Gray Scale"},
                                                           {"color-table-spectrum", "Spectrum"}};
  auto found = names.find(row);
  return found == names.end() ? std::string() : found->second;
}

void WexoModeCommands::applyColorTableRow(const std::string& row) {
  const std::string name = colorTableNameForRow(row);
  if (name.empty() || !documentModel()) return;
  const std::vector<std::uint8_t> table = skiabridge::ModesAndProfiles::presetTable(name);
  if (!table.empty()) applyColorTable(table, name);
}

std::vector<WexoModeCommands::ChannelMenuItem> WexoModeCommands::channelMenuItems(
    const std::vector<skiabridge::WexoDivuzChannelInfo>& channels) {
  std::vector<ChannelMenuItem> items;
  bool previousAlpha = false;
  for (const skiabridge::WexoDivuzChannelInfo& channel : channels) {
    ChannelMenuItem item;
    item.title = channel.name;
    item.row = channel.row;
    item.checked = channel.isActive;
    // One separator divides the alpha channels from those before them: Red, Green, Blue, Alpha 1,
    // Alpha 2 gets it before Alpha 1 alone. A list that starts with an alpha channel has none at
    // its top.
    item.separatorBefore = channel.isAlpha && !items.empty() && !previousAlpha;
    previousAlpha = channel.isAlpha;
    items.push_back(std::move(item));
  }
  return items;
}

void WexoModeCommands::selectChannel(std::int64_t row) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model || row < 0) return;
  const std::vector<skiabridge::WexoDivuzChannelInfo> channels = model->channelsAndMasks().channels();
  // The menu may have been built from an older channel list, so the row must still exist before it
  // becomes active.
  if (std::none_of(channels.begin(), channels.end(), [row](const auto& c) { return c.row == row; })) return;
  model->channelsAndMasks().setActiveChannel(row);
  if (hooks_.documentConverted) hooks_.documentConverted();
}

}  // namespace brenlow
