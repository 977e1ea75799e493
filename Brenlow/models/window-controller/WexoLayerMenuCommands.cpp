/*
 * Carries out the Layer menu's commands on the session the window currently shows. Most go through
 * run(), which wraps a lambda in a named raster command; layer ids and flags are read beforehand
 * and captured by value, while the session reaches the lambda as a parameter. Dialog commands fill
 * a dialog from the present state and do their work in its OK callback, which finds this object
 * through a weak pointer, so the object has to be owned by a shared_ptr. Replacing and exporting
 * smart-object contents bypass run() and report their failures through hooks of their own.
 */
#include "Brenlow/models/window-controller/WexoLayerMenuCommands.h"

#include <algorithm>
#include <system_error>

#include "Brenlow/models/dialogs/WexoLayerLabelColor.h"
#include "Brenlow/models/dialogs/layer_dialog_numbers.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

namespace {

// Both values are compared with the kind numbers the session reports, so they must stay in step
// with its numbering.
constexpr int kGroupKind = 2;
constexpr int kSmartObjectKind = 3;

std::string layer_tail(skiabridge::RasterSession& model) {
  return model.activeLayerName() + " (" + std::to_string(model.layerCount()) + " layers)";
}

// A stored source name as a file name to propose: its last part, without
// control characters or separators; "Smart Object" when nothing is left.
std::string export_name(const std::string& stored) {
  // On a POSIX system a backslash is no separator for the path class, so a stored "C:\art\a.png"
  // survives whole and the loop below turns it into "C__art_a.png".
  std::string name = std::filesystem::path(stored).filename().string();
  for (char& c : name) {
    // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass the
    // "below 32" test. The cast keeps such letters from becoming underscores.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '/' || c == '\\' || c == ':') c = '_';
  }
  // These two names mean directories, so they fall back to the default name as an empty one does.
  if (name == "." || name == "..") name.clear();
  return name.empty() ? "Smart Object" : name;
}

}  // namespace

// frame_ reads hooks_.frame, not the moved-from parameter, which relies on hooks_ being declared
// first in the class.
WexoLayerMenuCommands::WexoLayerMenuCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

// Checks for a document only. An active layer id of 0 is still possible, so commands that need a
// layer test for it themselves.
std::shared_ptr<skiabridge::RasterSession> WexoLayerMenuCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

// True only when the frame reports the step as applied; any other outcome gives false. Some
// callers pass lambdas that capture locals by reference, so the frame has to call the operation
// before this returns.
bool WexoLayerMenuCommands::run(const std::string& name,
                                std::function<bool(skiabridge::RasterSession&, std::string*)> operation) {
  WexoRasterCommand::Command command;
  command.name = name;
  command.area = "layer";
  command.operation = std::move(operation);
  command.describe = layer_tail;
  return frame_.run(command) == WexoRasterCommand::Outcome::applied;
}

std::vector<std::uint64_t> WexoLayerMenuCommands::targets(skiabridge::RasterSession& model,
                                                          bool allowBackground) const {
  const std::uint64_t active = model.layers().activeLayerId();
  std::vector<std::uint64_t> ids = hooks_.targets ? hooks_.targets(active, allowBackground)
                                                  : std::vector<std::uint64_t>{};
  // Keeps the list from ever being empty, which lets runOnTargets take its first element for
  // granted. The fallback applies both without a hook and when the hook returns nothing.
  if (ids.empty()) ids = {active};
  return ids;
}

bool WexoLayerMenuCommands::activeIsBackground() const {
  auto m = model();
  return m && m->activeLayerIsBackground();
}

// No document, no active layer and no layer info all read as not clipped. toggleClippingMask takes
// its direction from this answer.
bool WexoLayerMenuCommands::activeLayerClipped() const {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return false;
  std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(m->layers().activeLayerId());
  return info && info->clipToBelow;
}

// ---- Commands that act at once ----

void WexoLayerMenuCommands::toggleBackground() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return;
  const std::uint64_t id = m->layers().activeLayerId();
  // The direction is chosen before the step starts, and each direction runs as a step with its own
  // name.
  if (m->activeLayerIsBackground()) {
    run("Layer From Background",
        [id](skiabridge::RasterSession& model, std::string* e) { return model.layers().layerFromBackground(id, e); });
  } else {
    run("Background From Layer",
        [id](skiabridge::RasterSession& model, std::string* e) { return model.layers().backgroundFromLayer(id, e); });
  }
}

void WexoLayerMenuCommands::newGroup() {
  run("New Group", [](skiabridge::RasterSession& model, std::string* e) {
    // The unique name is computed inside the operation, against the layers present at that moment.
    // The call returns the new layer's id, and 0 becomes the false that marks a failed step.
    return model.layers().newGroup(model.layers().uniqueLayerName("Group"), e) != 0;
  });
}

void WexoLayerMenuCommands::layerViaCopy(bool cut) {
  // The colour is read before the step and captured by value; without a hook it is white. It is
  // passed for a copy as well as for a cut.
  const std::uint32_t background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  run(cut ? "Layer Via Cut" : "Layer Via Copy", [cut, background](skiabridge::RasterSession& model, std::string* e) {
    return model.layers().layerViaCopyMovedByDx(0, 0, cut, background, e) != 0;
  });
}

void WexoLayerMenuCommands::duplicate() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return;
  const std::uint64_t id = m->layers().activeLayerId();
  run("Duplicate Layer", [id](skiabridge::RasterSession& model, std::string* e) {
    return model.layers().duplicateLayer(id, nullptr, e) != 0;
  });
}

// Chooses between two member functions by the number of targets. Targets {7} call `one` with 7
// under oneName; targets {7, 9} call `many` with the whole list under manyName. The ids are
// captured by value, so a later change of the palette's selection does not affect the step.
void WexoLayerMenuCommands::runOnTargets(
    const char* oneName, bool (skiabridge::LayerCommands::*one)(std::uint64_t, std::string*), const char* manyName,
    bool (skiabridge::LayerCommands::*many)(const std::vector<std::uint64_t>&, std::string*)) {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return;
  const std::vector<std::uint64_t> ids = targets(*m, true);
  if (ids.size() == 1) {
    run(oneName,
        [id = ids[0], one](skiabridge::RasterSession& model, std::string* e) { return (model.layers().*one)(id, e); });
  } else {
    run(manyName,
        [ids, many](skiabridge::RasterSession& model, std::string* e) { return (model.layers().*many)(ids, e); });
  }
}

// Finishes a layer made outside run(), which is why the log line and the failure report are issued
// here. An id of 0 means nothing was made, and then the label is not touched.
void WexoLayerMenuCommands::landNewLayer(skiabridge::RasterSession& model, std::uint64_t id, const std::string& label,
                                         const char* title, const std::string& error, const std::string& logLine) {
  if (id != 0) {
    applyLabel(model, id, label);
    utilities::WexoDebugLog::log("layer", logLine);
  } else {
    reportFailureTo(title, error.empty() ? std::nullopt : std::optional<std::string>(error), hooks_.frame.reportError);
  }
}

// The returned function can outlive this object, for instance inside a dialog that is still open.
// Once the object is gone it does nothing.
std::function<void()> WexoLayerMenuCommands::dialogCloser() {
  std::weak_ptr<WexoLayerMenuCommands> weak = weak_from_this();
  return [weak] {
    if (auto self = weak.lock(); self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
}

void WexoLayerMenuCommands::deleteLayers() {
  runOnTargets("Delete Layer", &skiabridge::LayerCommands::deleteLayer, "Delete Layers",
               &skiabridge::LayerCommands::deleteLayers);
}

void WexoLayerMenuCommands::deleteHidden() {
  run("Delete Hidden Layers",
      [](skiabridge::RasterSession& model, std::string* e) { return model.layers().deleteHiddenLayers(e); });
}

void WexoLayerMenuCommands::group() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return;
  // Passing false asks the hook to leave the Background out, unlike runOnTargets, which allows it.
  const std::vector<std::uint64_t> ids = targets(*m, false);
  run("Group Layers", [ids](skiabridge::RasterSession& model, std::string* e) {
    return model.layers().groupLayers(ids, model.layers().uniqueLayerName("Group"), e) != 0;
  });
}

void WexoLayerMenuCommands::ungroup() {
  auto m = model();
  // A layer of another kind is ignored without a message or a history step.
  if (!m || m->layers().activeLayerId() == 0 || m->activeLayerKind() != kGroupKind) return;
  const std::uint64_t id = m->layers().activeLayerId();
  run("Ungroup Layers",
      [id](skiabridge::RasterSession& model, std::string* e) { return model.layers().ungroup(id, e); });
}

void WexoLayerMenuCommands::toggleClippingMask() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return;
  const std::uint64_t id = m->layers().activeLayerId();
  // Read once, so the step's name and the value it sets cannot disagree: a clipped layer gives
  // "Release Clipping Mask" and sets false.
  const bool clipped = activeLayerClipped();
  run(clipped ? "Release Clipping Mask" : "Create Clipping Mask",
      [id, clipped](skiabridge::RasterSession& model, std::string* e) {
        return model.layers().setLayerClipToBelow(id, !clipped, e);
      });
}

void WexoLayerMenuCommands::mergeDown() {
  runOnTargets("Merge Down", &skiabridge::LayerCommands::mergeDown, "Merge Layers",
               &skiabridge::LayerCommands::mergeLayers);
}

void WexoLayerMenuCommands::mergeVisible() {
  run("Merge Visible", [](skiabridge::RasterSession& model, std::string* e) { return model.layers().mergeVisible(e); });
}

void WexoLayerMenuCommands::flatten() {
  auto m = model();
  if (!m) return;
  // Asks only when something would be lost: 3 visible of 5 layers asks, 5 of 5 does not. Without a
  // confirm hook the answer counts as Cancel, so hidden layers are not dropped unasked.
  if (m->visibleLayerCount() < m->layerCount()) {
    const bool ok = hooks_.confirm &&
                    hooks_.confirm("Discard hidden layers?",
                                   "Flatten Image merges the visible layers into one Background and discards the "
                                   "hidden ones.");
    if (!ok) return;
  }
  run("Flatten Image", [](skiabridge::RasterSession& model, std::string* e) { return model.layers().flatten(e); });
}

void WexoLayerMenuCommands::newLayer() {
  run("New Layer",
      [](skiabridge::RasterSession& model, std::string* e) { return model.layers().newLayer("", "", -1, e) != 0; });
}

// The result says whether there was a layer to act on, not whether it moved: true is returned even
// when the step was refused.
bool WexoLayerMenuCommands::arrange(int how) {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0) return false;
  static const char* const kNames[] = {"Bring to Front", "Bring Forward", "Send Backward", "Send to Back"};
  // Out-of-range values go to the nearest end, so -1 acts as Bring to Front and 7 as Send to Back.
  // This also keeps the index inside kNames, whose order must match the switch below.
  const int k = std::clamp(how, 0, 3);
  const std::uint64_t id = m->layers().activeLayerId();
  run(kNames[k], [id, k](skiabridge::RasterSession& model, std::string* e) {
    skiabridge::LayerCommands& layers = model.layers();
    switch (k) {
      case 0: return layers.bringToFront(id, e);
      case 1: return layers.bringForward(id, e);
      case 2: return layers.sendBackward(id, e);
      default: return layers.sendToBack(id, e);
    }
  });
  return true;
}

// ---- Dialogs ----

void WexoLayerMenuCommands::applyLabel(skiabridge::RasterSession& model, std::uint64_t layerId,
                                       const std::string& label) {
  model.layers().setLabelColor(layerId, WexoLayerLabelColor::color(label).rgb());
}

// Supplies only the proposed name and the call that makes a plain layer; the shared dialog code
// does the rest when OK is pressed.
void WexoLayerMenuCommands::showNewLayerDialog() {
  auto m = model();
  if (!m || !hooks_.presentLayerProperties) return;
  presentNewLayerDialog("New Layer", std::nullopt, m->layers().uniqueLayerName("Layer"), "New Layer",
                        [](skiabridge::RasterSession& model, const std::string& name, const std::string& blendKey,
                           std::int64_t opacity, std::string* error) {
                          return model.layers().newLayer(name, blendKey, opacity, error);
                        });
}

// Shared by the plain and the pattern-fill layer. Nothing is created until OK, when `make`
// receives the dialog's values with the opacity turned from percent into a byte, and landNewLayer
// deals with the resulting id.
void WexoLayerMenuCommands::presentNewLayerDialog(const char* title, std::optional<std::string> note, std::string name,
                                                  const char* logTitle, LayerMaker make) {
  std::weak_ptr<WexoLayerMenuCommands> weak = weak_from_this();
  auto close = dialogCloser();
  auto dialog = std::make_shared<WexoLayerPropertiesDialog>(
      title, false, std::move(note),
      [weak, close, title, logTitle, make = std::move(make)](const std::string& name, const std::string& blendKey,
                                                              std::int64_t opacity, const std::string& label) {
        // The session is fetched again at OK, so the layer goes into the document the window has
        // by then. If the commands or the document are gone nothing is made, but the dialog is
        // still told to close.
        auto self = weak.lock();
        auto model = self ? self->model() : nullptr;
        if (model) {
          std::string error;
          const std::uint64_t id = make(*model, name, blendKey, opacityByteFromPercent(opacity), &error);
          self->landNewLayer(*model, id, label, title, error,
                             std::string(logTitle) + " \u2014 " + name + " " + blendKey + " " +
                                 std::to_string(opacity) + "%");
        }
        close();
      },
      close, std::move(name), "normal", 100, "None");
  hooks_.presentLayerProperties(std::move(dialog));
}

void WexoLayerMenuCommands::showNewPatternFillLayer() {
  auto m = model();
  if (!m || !hooks_.presentLayerProperties) return;
  // Checked before the dialog is built, so the user is not asked for a name and opacity that could
  // not be used.
  if (!skiabridge::SelectionJob::hasPattern()) {
    reportFailureTo("New Fill Layer",
                    std::string("No pattern is defined yet: select a rectangular area and choose Edit \u25b8 Define "
                                "Pattern, then try again."),
                    hooks_.frame.reportError);
    return;
  }
  // The name serves only the dialog's note; the maker below passes no pattern along.
  const std::string pattern = skiabridge::SelectionJob::patternName();
  presentNewLayerDialog("New Fill Layer", "Pattern: " + (pattern.empty() ? std::string("Pattern") : pattern),
                        m->layers().uniqueLayerName("Pattern Fill"), "New Fill Layer (Pattern)",
                        [](skiabridge::RasterSession& model, const std::string& name, const std::string& blendKey,
                           std::int64_t opacity, std::string* error) {
                          return model.fillStroke().newPatternFillLayer(name, blendKey, opacity, error);
                        });
}

// Takes the layer by id, so it need not be the active one. An id without layer info opens nothing.
void WexoLayerMenuCommands::showLayerProperties(std::uint64_t layerId) {
  auto m = model();
  if (!m || !hooks_.presentLayerProperties) return;
  std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(layerId);
  if (!info) return;
  const std::string label = WexoLayerLabelColor::forRGB(m->layers().labelColor(layerId)).name;
  std::weak_ptr<WexoLayerMenuCommands> weak = weak_from_this();
  auto close = dialogCloser();
  // A copy of the state at opening time. OK compares against it to decide whether a step is
  // needed, and takes the layer id from it even if another layer has become active.
  const skiabridge::WexoDivuzLayerInfo was = *info;
  auto dialog = std::make_shared<WexoLayerPropertiesDialog>(
      "Layer Properties", info->kind == kGroupKind, std::nullopt,
      [weak, close, was](const std::string& name, const std::string& blendKey, std::int64_t opacity,
                         const std::string& label) {
        auto self = weak.lock();
        auto model = self ? self->model() : nullptr;
        if (model) {
          // The label is set on every OK, outside the step below, so changing only the label does
          // not run "Layer Properties".
          self->applyLabel(*model, was.layerId, label);
          // The dialog works in percent and the layer info in bytes, so the value is converted
          // before it is compared or stored.
          const std::int64_t byte = opacityByteFromPercent(opacity);
          if (name != was.name || blendKey != was.blendKey || byte != was.opacity) {
            // Capturing by reference holds only because the operation runs before run() returns;
            // name, blendKey and byte are locals of this callback.
            self->run("Layer Properties", [&](skiabridge::RasterSession& m, std::string* e) {
              return m.layers().setLayerProperties(was.layerId, &name, &blendKey, byte, e);
            });
          }
        }
        close();
      },
      close, info->name, info->blendKey, static_cast<double>(opacityPercentFromByte(info->opacity)), label);
  hooks_.presentLayerProperties(std::move(dialog));
}

void WexoLayerMenuCommands::showBlendingOptions(std::uint64_t layerId) {
  auto m = model();
  if (!m || !hooks_.presentBlendingOptions) return;
  std::optional<skiabridge::WexoDivuzLayerInfo> info = m->layers().layerInfo(layerId);
  if (!info) return;
  std::vector<std::int64_t> blendIf = m->layers().blendIfValues(layerId).value_or(std::vector<std::int64_t>{});
  // A missing or short list is replaced as a whole, so the dialog gets at least nine values unless
  // the defaults themselves are shorter. The replacement is also the baseline OK compares with, so
  // showing defaults does not in itself count as a change.
  if (blendIf.size() < 9) blendIf = WexoBlendingOptionsDialog::defaultBlendIf();
  // Negative results are raised to 0, which then serves as both the dialog's starting value and
  // the baseline for comparison.
  const std::int64_t fill = std::max<std::int64_t>(m->layers().fillOpacity(layerId), 0);
  std::weak_ptr<WexoLayerMenuCommands> weak = weak_from_this();
  std::weak_ptr<skiabridge::RasterSession> weakModel = m;
  auto close = dialogCloser();
  // The dialog and the change test use integers, while the session's preview and set calls take
  // doubles.
  const auto numbers = [](const std::vector<std::int64_t>& list) {
    return std::vector<double>(list.begin(), list.end());
  };
  const skiabridge::WexoDivuzLayerInfo was = *info;
  auto dialog = std::make_shared<WexoBlendingOptionsDialog>(
      info->name, info->kind == kGroupKind,
      [weak, close, was, blendIf, fill, numbers](const std::string& key, std::int64_t opacity, std::int64_t fillOpacity,
                                                 const std::vector<std::int64_t>& list) {
        auto self = weak.lock();
        auto model = self ? self->model() : nullptr;
        if (model) {
          // The preview is undone before the real step, so that the step starts from the layer's
          // own values and not from previewed ones. This happens even when nothing was changed and
          // no step follows.
          model->layers().revertBlendingOptionsPreview();
          const std::int64_t byte = opacityByteFromPercent(opacity);
          const std::int64_t fillByte = opacityByteFromPercent(fillOpacity);
          // All four values must match the opening state for the step to be skipped. Fill opacity
          // is compared as a byte, like the layer opacity.
          if (key != was.blendKey || byte != was.opacity || fillByte != fill || list != blendIf) {
            const std::vector<double> values = numbers(list);
            self->run("Blending Options", [&](skiabridge::RasterSession& m, std::string* e) {
              return m.layers().setBlendingOptions(was.layerId, &key, byte, &values, e, fillByte);
            });
          }
        }
        close();
      },
      close,
      [weakModel, was, numbers](const std::string& key, std::int64_t opacity, std::int64_t fillOpacity,
                                const std::vector<std::int64_t>& list) {
        if (auto model = weakModel.lock()) {
          const std::vector<double> values = numbers(list);
          model->layers().updateBlendingOptionsPreview(was.layerId, &key, opacityByteFromPercent(opacity), &values,
                                                       opacityByteFromPercent(fillOpacity));
        }
      },
      info->blendKey, static_cast<double>(opacityPercentFromByte(info->opacity)),
      static_cast<double>(opacityPercentFromByte(fill)), blendIf);
  // The second argument undoes the preview when the dialog closes by any route. After OK that is a
  // second revert, so reverting has to be harmless when no preview is running.
  const bool shown = hooks_.presentBlendingOptions(dialog, [weakModel] {
    if (auto model = weakModel.lock()) model->layers().revertBlendingOptionsPreview();
  });
  // A dialog already open keeps the window: no preview starts behind it.
  if (shown) m->layers().beginBlendingOptionsPreview(layerId);
}

// ---- Smart objects ----

void WexoLayerMenuCommands::replaceContents() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0 || m->activeLayerKind() != kSmartObjectKind || !hooks_.chooseReplacement) return;
  const std::uint64_t layerId = m->layers().activeLayerId();
  const std::string title = "Replace Contents";
  std::filesystem::path folder;
  // The panel starts beside the stored source only if that folder still exists; otherwise `folder`
  // stays empty. The error_code overload turns a failed lookup into "no folder" instead of an
  // exception.
  if (const std::string source = m->smartObjects().smartObjectSourcePath(layerId); !source.empty()) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(source).parent_path();
    if (!parent.empty() && std::filesystem::is_directory(parent, ec)) folder = parent;
  }
  std::optional<std::filesystem::path> chosen =
      hooks_.chooseReplacement(folder, "Choose a file to replace the smart object's contents");
  // The document may have changed or closed while the panel was up, so the session is fetched
  // again. layerId is not, so the replacement still aims at the layer that was active when the
  // command began.
  m = model();
  if (!chosen || !m) return;
  const auto alert = [this, &title](const std::string& message) {
    if (hooks_.layerNotChanged) hooks_.layerNotChanged(title, message);
  };
  std::error_code ec;
  if (std::optional<std::filesystem::path> own = hooks_.documentFile ? hooks_.documentFile() : std::nullopt;
      own && std::filesystem::weakly_canonical(*own, ec) == std::filesystem::weakly_canonical(*chosen, ec)) {
    alert("A document cannot be placed inside itself.");
    return;
  }
  const std::string fileName = chosen->filename().string();
  std::vector<std::uint8_t> bytes;
  // An empty file is treated like one that cannot be read, so the session never receives zero
  // bytes.
  if (!platform::read_file(*chosen, &bytes) || bytes.empty()) {
    alert("The file \"" + fileName + "\" could not be read.");
    return;
  }
  const std::string path = chosen->string();
  std::string error;
  // Called directly and not through run(), so the alert, the log line and the documentChanged
  // notice all have to be issued here.
  if (!m->smartObjects().replaceSmartObject(layerId, bytes, fileName, &path, &title, &error)) {
    alert(error.empty() ? "The file is not an image that can be placed." : error);
    return;
  }
  utilities::WexoDebugLog::log("layer", title + " \u2014 " + m->activeLayerName() + " \u2190 " + fileName);
  if (hooks_.documentChanged) hooks_.documentChanged();
}

void WexoLayerMenuCommands::exportContents() {
  auto m = model();
  if (!m || m->layers().activeLayerId() == 0 || m->activeLayerKind() != kSmartObjectKind || !hooks_.chooseExportLocation)
    return;
  const std::uint64_t layerId = m->layers().activeLayerId();
  // What is written is what the layer held when the command began.
  std::optional<std::vector<std::uint8_t>> bytes = m->smartObjects().smartObjectSource(layerId);
  // Tested before the save panel opens, so no location is asked for when there is nothing to
  // write.
  if (!bytes || bytes->empty()) {
    if (hooks_.showError) hooks_.showError("This smart object has no source to export.");
    return;
  }
  std::optional<std::filesystem::path> target =
      hooks_.chooseExportLocation(export_name(m->smartObjects().smartObjectSourceName(layerId)),
                                  "Export the smart object's original contents");
  if (!target) return;
  std::string error;
  // Only a view of `bytes`, which must stay alive and unmodified until the write has finished.
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The write stands first in the condition, so it takes place even without a showError hook; the
  // hook only decides whether a failure is shown.
  if (!platform::write_file_atomically(*target, data, &error, platform::kUserFileMode) && hooks_.showError) {
    hooks_.showError("Export Contents: " + (error.empty() ? std::string("the file could not be written.") : error));
  }
}

void WexoLayerMenuCommands::rasterize() {
  auto m = model();
  // Only a smart object is accepted; for other kinds the command ends silently, before any step is
  // started.
  if (!m || m->layers().activeLayerId() == 0 || m->activeLayerKind() != kSmartObjectKind) return;
  const std::uint64_t id = m->layers().activeLayerId();
  run("Rasterize Layer", [id](skiabridge::RasterSession& model, std::string* e) {
    return model.smartObjects().rasterizeSmartObject(id, e);
  });
}

}  // namespace brenlow
