/*
 * Turns the rows of the image and layer menus into geometry changes on the open raster session:
 * flips, rotations, resizing, cropping, corner effects and layer transforms. Whole-image changes
 * and corner effects go through one shared command call, while layer transforms talk to the
 * session directly. The rotation and corner-effect dialogs preview by really applying the change
 * as a history step, and a flag per dialog, held by the window, remembers that this step is still
 * there. That step has to be undone before the next preview, before OK applies the final values,
 * and when the dialog closes. The size dialogs have no preview and act on OK alone.
 */
#include "Brenlow/models/window-controller/WexoImageGeometry.h"

#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"

namespace brenlow {

namespace {

// One fixed rotation of the whole image: `row` is matched against the menu row, `label` names the
// command, `action` goes into the recorded step and `kind` is the number that `geometry().rotate`
// expects.
struct RotateRow {
  const char* row;
  const char* label;
  const char* action;
  std::int64_t kind;
};
// `effect` is handed unchanged to `transforms().effect`, so the numbers in the table have to stay
// in step with that call; the label is both the dialog's title text and the command's name.
struct EffectRow {
  const char* row;
  std::int64_t effect;
  const char* label;
};
constexpr EffectRow kEffectRows[] = {
    {"stretch-shrink", 0, "Stretch/Shrink"},
    {"skew", 1, "Skew"},
    {"perspective", 2, "Perspective"},
    {"distort", 3, "Distort"},
};

// These kinds are numbered differently from those of RotateRow and the two must not be mixed: 90°
// clockwise is 3 here but 0 there, and 90° counterclockwise is 4 here but 1 there.
struct LayerTransformRow {
  const char* row;
  std::int64_t kind;
  const char* label;
};
constexpr LayerTransformRow kLayerTransformRows[] = {
    {"transform-flip-horizontal", 0, "Flip Horizontal"},
    {"transform-flip-vertical", 1, "Flip Vertical"},
    {"transform-rotate-180", 2, "Rotate 180\u00b0"},
    {"transform-rotate-90-cw", 3, "Rotate 90\u00b0 CW"},
    {"transform-rotate-90-ccw", 4, "Rotate 90\u00b0 CCW"},
};

constexpr RotateRow kRotateRows[] = {
    {"rotate-180", "Rotate 180°", "rotate_180", 2},
    {"rotate-90-cw", "Rotate 90° CW", "rotate_90_cw", 0},
    {"rotate-90-ccw", "Rotate 90° CCW", "rotate_90_ccw", 1},
};

}  // namespace

// The object has to be owned by a shared_ptr from the start, because the dialogs' callbacks are
// built on `weak_from_this()`, which yields an empty pointer for an object without such an owner.
std::shared_ptr<WexoImageGeometry> WexoImageGeometry::create(Hooks hooks) {
  return std::shared_ptr<WexoImageGeometry>(new WexoImageGeometry(std::move(hooks)));
}

// Gives the interpolation name that goes into a recorded Image Size step. Code 2 and unknown codes
// both end at "bicubic", so a new code needs its own case here or it is recorded under the wrong
// name.
const char* WexoImageGeometry::interpName(std::int64_t code) {
  switch (code) {
    case 0: return "nearest";
    case 1: return "bilinear";
    case 3: return "auto";
    case 4: return "lanczos";
    default: return "bicubic";
  }
}

// Folds three cases into one null result: no model hook, no session, and a session without a
// document. Callers therefore need a single null check before they touch the document.
std::shared_ptr<skiabridge::RasterSession> WexoImageGeometry::documentModel() const {
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  return model && model->hasDocument() ? model : nullptr;
}

void WexoImageGeometry::closeDialog() const {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

// Returns flat bytes first, layered bytes second. Sizes below 1 or above the document limits give
// {0, 0} without asking the session, as a missing document does; the limits themselves are still
// accepted.
std::pair<std::uint64_t, std::uint64_t> WexoImageGeometry::sizeInfo(std::int64_t rows, std::int64_t cols,
                                                                    double dpi) const {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model || rows < 1 || cols < 1 || rows > photodoc::kMaxDocumentHeight || cols > photodoc::kMaxDocumentWidth) {
    return {0, 0};
  }
  const skiabridge::WexoDivuzSizeInfo info = model->sizeInfoForRows(rows, cols, dpi);
  return {info.flatBytes, info.layeredBytes};
}

// The road shared by real commands and previews: it fills a command frame from this object's hooks
// and runs `call` inside it. Previews use the short form without `tool` and `args`. Returns true
// when the frame reports the command as applied.
bool WexoImageGeometry::applyImageGeometry(
    const std::string& label, const std::function<bool(skiabridge::RasterSession&, std::string*)>& call,
    const std::string& tool, const nlohmann::json& args) {
  WexoRasterCommand::Hooks frame;
  frame.model = hooks_.model;
  frame.previewEnded = hooks_.previewCleared;
  frame.isRecording = hooks_.isRecording;
  frame.isPlaying = hooks_.isPlaying;
  frame.recordStep = hooks_.recordStep;
  frame.reportError = hooks_.reportError;
  WexoRasterCommand::Command command;
  command.name = label;
  command.area = "image";
  command.endsPreview = true;
  command.operation = call;
  // Columns come before rows, so an image of 2000 rows and 3000 columns reads "3000 px × 2000 px".
  command.describe = [](skiabridge::RasterSession& m) {
    return std::to_string(m.cols()) + " px \u00d7 " + std::to_string(m.rows()) + " px";
  };
  command.tool = tool;
  // The arguments are captured by copy, so the closure does not depend on the caller's temporary
  // JSON object.
  command.args = [args] { return args; };
  command.form = WexoRasterCommand::FailureForm::inline_;
  command.missingReason = "the operation could not be completed";
  // The canvas is synced after a success alone, since a flip, quarter turn, crop or resize may
  // have changed the document's rows and columns; a refused command leaves the view as it was.
  if (WexoRasterCommand(std::move(frame)).run(command) != WexoRasterCommand::Outcome::applied) return false;
  if (hooks_.syncCanvasSize) hooks_.syncCanvasSize();
  return true;
}

// Any row other than "flip-vertical" flips horizontally, so an unknown row is not reported here as
// it is in `rotateImage`.
void WexoImageGeometry::flipImage(const std::string& row) {
  const bool vertical = row == "flip-vertical";
  const std::string label = vertical ? "Flip Vertical" : "Flip Horizontal";
  applyImageGeometry(
      label, [vertical](skiabridge::RasterSession& m, std::string* e) { return m.geometry().flip(vertical ? 1 : 0, e); },
      "bq_rotate_flip", {{"action", vertical ? "flip_vertical" : "flip_horizontal"}});
}

// Looks for a fixed rotation first and then for the rows handled by name. For example,
// "rotate-90-cw" matches the second table entry and runs `rotateQuarter` with kind 0 and the
// action "rotate_90_cw"; "rotate-arbitrary" is in no table and opens the dialog.
void WexoImageGeometry::rotateImage(const std::string& row) {
  for (const RotateRow& entry : kRotateRows) {
    if (row == entry.row) {
      rotateQuarter(entry.label, entry.action, entry.kind);
      return;
    }
  }
  if (row == "rotate-arbitrary") {
    showRotateArbitrary();
  } else if (row == "rotate-free") {
    utilities::QiroLogger::shared().log(
        "Rotate \u25b8 Free: interactive handles are a follow-up; use Effects \u25b8 Distort",
        utilities::qirolog_level::Warn);
  } else {
    utilities::QiroLogger::shared().log("x_image_rotate " + row + ": unknown row", utilities::qirolog_level::Warn);
  }
}

void WexoImageGeometry::rotateQuarter(const std::string& label, const std::string& action, std::int64_t kind) {
  applyImageGeometry(
      label, [kind](skiabridge::RasterSession& m, std::string* e) { return m.geometry().rotate(kind, e); }, "bq_rotate_flip",
      {{"action", action}});
}

// Opens the angle dialog and wires it to preview, revert, apply and cancel. Nothing changes in the
// document until the dialog calls back.
void WexoImageGeometry::showRotateArbitrary() {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  // The size is taken once, before there is a preview. A preview changes the document's own size,
  // so reading it later would compute the rotated canvas from an already rotated image.
  const auto rows = static_cast<std::int32_t>(model->rows());
  const auto cols = static_cast<std::int32_t>(model->cols());
  // The callbacks hold a weak pointer, so an open dialog does not keep this object alive, and a
  // callback that arrives after its destruction does nothing.
  std::weak_ptr<WexoImageGeometry> weak = weak_from_this();
  WexoRotateDialog::Callbacks callbacks;
  callbacks.rotatedCanvas = [rows, cols](double degrees) -> std::optional<std::pair<long long, long long>> {
    const std::vector<std::int64_t> size = skiabridge::ImageGeometry::rotatedCanvasRows(rows, cols, degrees);
    if (size.size() != 2) return std::nullopt;
    return std::make_pair<long long, long long>(size[0], size[1]);
  };
  callbacks.onPreview = [weak](const WexoRotateValues& values) {
    if (auto self = weak.lock()) self->previewRotateArbitrary(values.degrees);
  };
  callbacks.onResetPreview = [weak] {
    if (auto self = weak.lock()) self->revertGeometryPreview();
  };
  callbacks.onApply = [weak](const WexoRotateValues& values) {
    if (auto self = weak.lock()) self->applyRotateArbitrary(values.degrees);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) self->cancelGeometryDialog();
  };
  auto dialog = std::make_shared<WexoRotateDialog>(std::move(callbacks));
  if (hooks_.presentRotate) {
    // Runs when the dialog closes and takes back a preview that is still there. After OK or Cancel
    // the flag is already false, so this does nothing; if it were still true, the undo would
    // remove the rotation that OK had just applied.
    hooks_.presentRotate(dialog, [weak] {
      if (auto self = weak.lock()) self->revertGeometryPreview();
    });
  }
}

// Rotation and corner effects keep separate flags, so reverting one dialog's preview does not undo
// a step on behalf of the other.
bool WexoImageGeometry::revertGeometryPreview() { return revertPreview(hooks_.rotatePreviewOpen); }

bool WexoImageGeometry::revertEffectPreview() { return revertPreview(hooks_.effectPreviewOpen); }

// Takes the preview step out of the history. True means that no preview is in the way, which
// includes the cases of no open preview and no session; false means that the undo was refused. It
// undoes the newest step, so it relies on the preview being the last one made.
bool WexoImageGeometry::revertPreview(const WexoBinding<bool>& open) {
  if (!open()) return true;
  // Cleared before the undo, so that a further call, such as the one from the closing dialog,
  // returns at the check above and cannot undo a second step.
  open(false);
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (!model) return true;
  if (!model->canUndo() || !model->undo()) return false;
  if (hooks_.syncCanvasSize) hooks_.syncCanvasSize();
  return true;
}

// Replaces the current preview with one at `degrees`. The old one is undone first so that angles
// do not add up: a preview at 10° followed by one at 15° shows 15°, not 25°.
void WexoImageGeometry::previewRotateArbitrary(double degrees) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  if (!revertGeometryPreview()) {
    if (hooks_.reportError) hooks_.reportError("Rotate: the previous preview could not be undone.");
    return;
  }
  // A preview that could not be undone would be applied a second time by OK.
  if (!model->canUndoNextStep()) {
    if (hooks_.reportError) hooks_.reportError("Rotate: no preview while the last step cannot be undone.");
    return;
  }
  // The undo cursor shows whether the rotation really left a step. If it goes from 5 to 6, the
  // flag becomes true and that step will be undone later; if the rotation is refused and it stays
  // at 5, the flag stays false and the user's own last step is kept.
  const std::int64_t cursor = model->undoCursor();
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  applyImageGeometry("Rotate", [degrees, rgb](skiabridge::RasterSession& m, std::string* e) {
    return m.geometry().rotateArbitrary(degrees, 2, rgb, e);
  });
  hooks_.rotatePreviewOpen(model->undoCursor() > cursor);
}

// OK: removes the preview and then applies the rotation once more as the final, named step. If the
// preview cannot be undone, the dialog closes without a second rotation, as that would turn the
// image twice. The dialog also closes when the rotation itself fails.
void WexoImageGeometry::applyRotateArbitrary(double degrees) {
  if (!revertGeometryPreview()) {
    if (hooks_.reportError) {
      hooks_.reportError("Rotate: the preview could not be undone, so the rotation was not applied again.");
    }
    closeDialog();
    return;
  }
  // Read again rather than remembered from the preview, so a background colour changed while the
  // dialog was open is used; white stands in when the hook is not set.
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  applyImageGeometry(
      "Rotate",
      [degrees, rgb](skiabridge::RasterSession& m, std::string* e) { return m.geometry().rotateArbitrary(degrees, 2, rgb, e); },
      "bq_rotate_flip", {{"action", "rotate_arbitrary"}, {"degrees", degrees}, {"interp", "bicubic"}});
  closeDialog();
}

// The preview is reverted before the dialog closes, and the result is not checked, so a refused
// undo does not keep the dialog open.
void WexoImageGeometry::cancelGeometryDialog() {
  revertGeometryPreview();
  closeDialog();
}

// Opens the dialog with the document's present rows, columns and resolution. There is no preview
// to take back, so the window gets no closing callback.
void WexoImageGeometry::showImageSize() {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  std::weak_ptr<WexoImageGeometry> weak = weak_from_this();
  WexoImageSizeDialog::Callbacks callbacks;
  callbacks.sizeInfo = [weak](std::int64_t rows, std::int64_t cols, double dpi) {
    auto self = weak.lock();
    return self ? self->sizeInfo(rows, cols, dpi) : std::pair<std::uint64_t, std::uint64_t>{0, 0};
  };
  callbacks.autoResolution = [](double lpi, std::int64_t quality) {
    return skiabridge::WexoDivuzModel::autoResolutionForScreenLPI(lpi, quality, 0);
  };
  callbacks.onApply = [weak](const WexoImageSizeValues& values) {
    if (auto self = weak.lock()) self->applyImageSize(values);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) self->closeDialog();
  };
  auto dialog = std::make_shared<WexoImageSizeDialog>(model->rows(), model->cols(), model->dpi(), std::move(callbacks));
  if (hooks_.presentImageSize) hooks_.presentImageSize(dialog, nullptr);
}

void WexoImageGeometry::applyImageSize(const WexoImageSizeValues& values) {
  // OK on the size and resolution the image already has changes nothing and
  // says nothing.
  if (std::shared_ptr<skiabridge::RasterSession> model = documentModel()) {
    // A resolution that is zero, negative or not a number counts as unchanged, because the negated
    // comparison is true for all three.
    const bool same_dpi = !(values.dpi > 0) || values.dpi == model->dpi();
    const bool same_size = values.rows == model->rows() && values.cols == model->cols();
    // With resampling off the typed size plays no part. An image at 300 dpi with OK on 300 dpi, no
    // resampling and a different row count therefore closes without a step.
    if (same_dpi && (same_size || !values.resample)) {
      closeDialog();
      return;
    }
  }
  // The session takes rows first, while the recorded step names them as height and width; swapping
  // either pair would still compile, as both are plain integers.
  if (values.resample) {
    applyImageGeometry(
        "Image Size",
        [values](skiabridge::RasterSession& m, std::string* e) {
          return m.geometry().resampleToRows(values.rows, values.cols, values.interpRaw, values.dpi, e);
        },
        "bq_image_size",
        {{"resample", true},
         {"width", values.cols},
         {"height", values.rows},
         {"interp", interpName(values.interpRaw)},
         {"dpi", values.dpi}});
  } else {
    // Without resampling only the resolution is passed on, and the recorded step leaves out width,
    // height and interpolation.
    applyImageGeometry(
        "Image Size", [values](skiabridge::RasterSession& m, std::string* e) { return m.geometry().setResolution(values.dpi, e); },
        "bq_image_size", {{"resample", false}, {"dpi", values.dpi}});
  }
  closeDialog();
}

void WexoImageGeometry::showCanvasSize() {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  std::weak_ptr<WexoImageGeometry> weak = weak_from_this();
  WexoCanvasSizeDialog::Callbacks callbacks;
  callbacks.sizeInfo = [weak](std::int64_t rows, std::int64_t cols, double dpi) {
    auto self = weak.lock();
    return self ? self->sizeInfo(rows, cols, dpi) : std::pair<std::uint64_t, std::uint64_t>{0, 0};
  };
  callbacks.onApply = [weak](const WexoCanvasSizeValues& values) {
    if (auto self = weak.lock()) self->applyCanvasSize(values);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) self->closeDialog();
  };
  // The background is read once, when the dialog opens, and serves as its starting colour. OK
  // later uses the colour in the dialog's values, not the hook.
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  auto dialog = std::make_shared<WexoCanvasSizeDialog>(model->rows(), model->cols(), model->dpi(), rgb,
                                                       std::move(callbacks));
  if (hooks_.presentCanvasSize) hooks_.presentCanvasSize(dialog, nullptr);
}

// Applies the dialog's size, anchor and colour as one step, then closes whether or not the step
// succeeded. With the size unchanged, a different anchor or colour alone does not make a step.
void WexoImageGeometry::applyCanvasSize(const WexoCanvasSizeValues& values) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  // OK on the size the canvas already has changes nothing and says nothing.
  if (model && values.rows == model->rows() && values.cols == model->cols()) {
    closeDialog();
    return;
  }
  applyImageGeometry(
      "Canvas Size",
      [values](skiabridge::RasterSession& m, std::string* e) {
        return m.geometry().resizeCanvasRows(values.rows, values.cols, values.anchor, values.backgroundRGB, e);
      },
      "bq_canvas_size", {{"width", values.cols}, {"height", values.rows}, {"anchor", values.anchor}});
  closeDialog();
}

// Crops to the selection's bounding rectangle, so a selection that is not rectangular keeps the
// pixels inside its bounds too.
void WexoImageGeometry::cropToSelection() {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  const skiabridge::WexoDivuzRect bounds = model->selection().selectionBounds();
  // Width and height must both be above zero; an empty selection ends here with a warning in the
  // log and no error message to the user.
  if (!(bounds.width > 0 && bounds.height > 0)) {
    utilities::QiroLogger::shared().log("Crop: there is no selection to crop to", utilities::qirolog_level::Warn);
    return;
  }
  const double x = bounds.x, y = bounds.y, width = bounds.width, height = bounds.height;
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  applyImageGeometry(
      "Crop", [=](skiabridge::RasterSession& m, std::string* e) { return m.geometry().cropToRect(x, y, width, height, rgb, e); },
      "bq_crop", {{"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

// Opens the corner dialog for one of the four effects. The row has to be known and the effect has
// to have an area to work on before a dialog is made.
void WexoImageGeometry::showImageEffect(const std::string& row) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  const EffectRow* entry = nullptr;
  for (const EffectRow& candidate : kEffectRows) {
    if (row == candidate.row) entry = &candidate;
  }
  if (entry == nullptr) {
    utilities::QiroLogger::shared().log("x_image_effect " + row + ": unknown row", utilities::qirolog_level::Warn);
    return;
  }
  const std::string label = entry->label;
  // The last two numbers are the width and height of the area to be distorted. If either is not
  // above zero there are no usable corners, so the user gets a message instead of a dialog.
  const std::array<double, 4> source = model->geometry().effectSourceRect();
  if (!(source[2] > 0) || !(source[3] > 0)) {
    const std::string text = label + ": the selection does not touch the active layer";
    utilities::QiroLogger::shared().log(text, utilities::qirolog_level::Warn);
    if (hooks_.reportError) hooks_.reportError(text);
    return;
  }
  const std::int64_t effect = entry->effect;
  std::weak_ptr<WexoImageGeometry> weak = weak_from_this();
  WexoEffectCornersDialog::Callbacks callbacks;
  // Label and effect number are captured by value, since the locals are gone by the time the
  // dialog calls back.
  callbacks.onPreview = [weak, label, effect](const WexoEffectCornersValues& values) {
    if (auto self = weak.lock()) self->previewImageEffect(label, effect, values);
  };
  callbacks.onResetPreview = [weak] {
    if (auto self = weak.lock()) self->revertEffectPreview();
  };
  callbacks.onApply = [weak, label, effect](const WexoEffectCornersValues& values) {
    if (auto self = weak.lock()) self->applyImageEffect(label, effect, values);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) {
      // Undo first, then close, so that the closing callback below finds the flag already false.
      self->revertEffectPreview();
      self->closeDialog();
    }
  };
  auto dialog = WexoEffectCornersDialog::create(label, source, std::move(callbacks));
  if (hooks_.presentEffectCorners) {
    hooks_.presentEffectCorners(dialog, [weak] {
      if (auto self = weak.lock()) self->revertEffectPreview();
    });
  }
}

// Works as the rotation preview does, but on the effect flag: undo the old preview, make sure the
// new step can be undone, apply, then compare the undo cursor. Each preview thus starts from the
// undistorted layer and moved corners do not build on earlier ones.
void WexoImageGeometry::previewImageEffect(const std::string& label, std::int64_t effect,
                                           const WexoEffectCornersValues& values) {
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  if (!revertEffectPreview()) {
    if (hooks_.reportError) hooks_.reportError(label + ": the previous preview could not be undone.");
    return;
  }
  // A preview that could not be undone would be applied a second time by OK.
  if (!model->canUndoNextStep()) {
    if (hooks_.reportError) hooks_.reportError(label + ": no preview while the last step cannot be undone.");
    return;
  }
  const std::int64_t cursor = model->undoCursor();
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  const std::vector<double> corners = values.corners;
  applyImageGeometry(label, [effect, corners, rgb](skiabridge::RasterSession& m, std::string* e) {
    return m.transforms().effect(effect, corners, 1, rgb, e);
  });
  hooks_.effectPreviewOpen(model->undoCursor() > cursor);
}

// OK for a corner effect: the preview is taken back and the same corners are applied again as the
// final step. If the preview cannot be taken back, nothing more is applied and the dialog closes,
// since a second pass would distort the result of the first.
void WexoImageGeometry::applyImageEffect(const std::string& label, std::int64_t effect,
                                         const WexoEffectCornersValues& values) {
  if (!revertEffectPreview()) {
    if (hooks_.reportError) {
      hooks_.reportError(label + ": the preview could not be undone, so the effect was not applied again.");
    }
    closeDialog();
    return;
  }
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  const std::vector<double> corners = values.corners;
  applyImageGeometry(label, [effect, corners, rgb](skiabridge::RasterSession& m, std::string* e) {
    return m.transforms().effect(effect, corners, 1, rgb, e);
  });
  closeDialog();
}

// Flips or turns the active layer or its mask. It does not use `applyImageGeometry`, so it ends
// the preview, reports errors and syncs the canvas itself.
void WexoImageGeometry::transformLayer(const std::string& row) {
  const LayerTransformRow* entry = nullptr;
  for (const LayerTransformRow& candidate : kLayerTransformRows) {
    if (row == candidate.row) entry = &candidate;
  }
  if (entry == nullptr) {
    utilities::QiroLogger::shared().log("x_layer_transform: unknown row " + (row.empty() ? std::string("nil") : row),
                                        utilities::qirolog_level::Warn);
    return;
  }
  std::shared_ptr<skiabridge::RasterSession> model = documentModel();
  if (!model) return;
  // The tonal preview is dropped before the layer is looked at, so it is gone even when the
  // command then stops at a missing or hidden layer.
  model->tonal().clearPreview();
  if (hooks_.previewCleared) hooks_.previewCleared();
  const std::uint64_t layer = model->layers().activeLayerId();
  // Id 0 means that there is no active layer; the command ends without a message.
  if (layer == 0) return;
  // A layer the user cannot see, itself or through a group, is not turned.
  photodoc::LayerStack& stack = model->divuzDocument()->layers;
  bool hidden = false;
  // Climbs from the layer through its groups until something hidden is found or there is no parent
  // left. If layer 7 is visible but sits in the hidden group 4, the first pass moves on from 7 to
  // 4 and the second sets `hidden`.
  for (std::uint64_t id = layer; id != 0 && !hidden;) {
    const photodoc::Layer* found = stack.find(id);
    hidden = found != nullptr && !found->visible;
    const photodoc::GroupLayer* parent = stack.parent_of(id);
    id = parent != nullptr ? parent->id : 0;
  }
  if (hidden) {
    const std::string text = std::string(entry->label) + ": The layer is hidden.";
    utilities::QiroLogger::shared().log(text, utilities::qirolog_level::Warn);
    if (hooks_.reportError) hooks_.reportError(text);
    return;
  }
  const std::uint32_t rgb = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFF;
  std::string error;
  // Paint target 1 sends the transform to the layer's mask, otherwise the layer itself is
  // transformed; both calls take the same kinds and background colour.
  const bool ok = model->channelsAndMasks().activePaintTarget() == 1 ? model->transforms().transformLayerMask(layer, entry->kind, rgb, &error)
                                                  : model->transforms().transformLayer(layer, entry->kind, rgb, &error);
  if (!ok) {
    // An empty error gets a readable sentence for the user and a "?" in the log, so neither text
    // ends after the colon.
    const std::string text = std::string(entry->label) + ": " + (error.empty() ? "the operation could not be completed" : error);
    utilities::QiroLogger::shared().log(std::string(entry->label) + " failed: " + (error.empty() ? "?" : error),
                                        utilities::qirolog_level::Err);
    if (hooks_.reportError) hooks_.reportError(text);
    return;
  }
  if (hooks_.syncCanvasSize) hooks_.syncCanvasSize();
}

}  // namespace brenlow
