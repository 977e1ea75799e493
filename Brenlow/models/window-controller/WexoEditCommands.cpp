/*
 * Maps edit-command ids to clipboard and fill work on the raster session. The clipboard methods
 * build a command from a label, an operation and a trace text and hand it to the shared frame,
 * while clearing and filling go out through callbacks in Hooks. canPerformEditCommand asks more
 * than performEditCommand does, since it also looks at the kind of the active layer or at the
 * clipboard, so the two do not stand in for each other.
 */
#include "Brenlow/models/window-controller/WexoEditCommands.h"

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace brenlow {

namespace {
constexpr int kPixelKind = 1;
const char* const kPasteLabels[] = {"Paste", "Paste Into", "Paste Behind"};

// 0 foreground, 1 background; -1 for an id that is no colour fill.
int fill_kind(const std::string& id) {
  if (id == "fill-foreground" || id == "fill-foreground-preserve") return 0;
  if (id == "fill-background" || id == "fill-background-preserve") return 1;
  return -1;
}
}  // namespace

// frame_ reads hooks_ and not the parameter, which has been moved from by then. This relies on
// hooks_ being declared before frame_.
WexoEditCommands::WexoEditCommands(Hooks hooks) : hooks_(std::move(hooks)), frame_(hooks_.frame) {}

// Folds an unset callback, a null session and a session without a document into null, so callers
// need a single test.
std::shared_ptr<skiabridge::RasterSession> WexoEditCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

bool WexoEditCommands::runDivuzCommand(const std::string& label,
                                       std::function<bool(skiabridge::RasterSession&, std::string*)> operation) {
  WexoRasterCommand::Command command;
  command.name = label;
  command.area = "edit";
  command.operation = std::move(operation);
  // Reads the session it is given and captures nothing, so the text names the layer that is active
  // when the frame calls it.
  command.describe = [](skiabridge::RasterSession& m) {
    return m.activeLayerName() + " (" + m.modeName() + ", " + std::to_string(m.layerCount()) + " layers)";
  };
  return frame_.run(command) == WexoRasterCommand::Outcome::applied;
}

bool WexoEditCommands::performEditCommand(const std::string& id) {
  auto m = model();
  if (!m) return false;
  if (id == "copy") {
    if (m->selection().hasSelection()) copy();
  } else if (id == "cut") {
    if (m->selection().hasSelection()) cut();
  } else if (id == "paste") {
    paste(0);
  } else if (id == "delete") {
    if (m->selection().hasSelection() && hooks_.clearToBackground) hooks_.clearToBackground();
  } else if (const int kind = fill_kind(id); kind >= 0) {
    // fill_kind gives the plain and the -preserve id the same kind, so the suffix is read from the
    // id again here.
    if (hooks_.fillWithColor) hooks_.fillWithColor(kind, id.ends_with("-preserve"));
  } else {
    return false;
  }
  return true;
}

bool WexoEditCommands::canPerformEditCommand(const std::string& id) const {
  auto m = model();
  if (!m) return false;
  if (id == "copy" || id == "cut" || id == "delete") return m->selection().hasSelection() && m->activeLayerKind() == kPixelKind;
  // Off a pixel layer a fill is still allowed while the active paint target is other than 0.
  if (fill_kind(id) >= 0) return m->activeLayerKind() == kPixelKind || m->channelsAndMasks().activePaintTarget() != 0;
  if (id == "paste") {
    return skiabridge::SelectionJob::hasClipboardImage() ||
           (hooks_.pasteboardHasTIFFFile && hooks_.pasteboardHasTIFFFile());
  }
  return false;
}

void WexoEditCommands::copy() {
  runDivuzCommand("Copy", [](skiabridge::RasterSession& m, std::string* e) { return m.selection().copyToPasteboard(false, e); });
}

// The background is read before the frame runs and captured by value; white stands in when there
// is no callback.
void WexoEditCommands::cut() {
  const std::uint32_t background = hooks_.backgroundRGB ? hooks_.backgroundRGB() : 0xFFFFFFu;
  runDivuzCommand("Cut", [background](skiabridge::RasterSession& m, std::string* e) {
    return m.selection().cutToPasteboard(background, e);
  });
}

// Tests the selection itself, because no id in performEditCommand leads here to do it first. The
// true handed to copyToPasteboard is what sets it apart from copy.
void WexoEditCommands::copyMerged() {
  auto m = model();
  if (!m || !m->selection().hasSelection()) return;
  runDivuzCommand("Copy Merged",
                  [](skiabridge::RasterSession& m, std::string* e) { return m.selection().copyToPasteboard(true, e); });
}

void WexoEditCommands::paste(int mode) {
  auto m = model();
  if (!m) return;
  // Must come before kPasteLabels is indexed; a mode of 7 becomes a plain Paste.
  if (mode < 0 || mode > 2) mode = 0;
  // Placeable artwork has the first chance. If the callback took the paste, the frame is not run
  // at all.
  if (hooks_.placeClipboardArtwork && hooks_.placeClipboardArtwork(*m, mode)) return;
  const skiabridge::WexoDivuzRect target = hooks_.visibleImageRect ? hooks_.visibleImageRect() : skiabridge::WexoDivuzRect{};
  WexoRasterCommand::Command command;
  command.name = kPasteLabels[mode];
  command.area = "edit";
  command.operation = [mode, target](skiabridge::RasterSession& model, std::string* e) {
    // A result of 0 from pasteKind counts as failure.
    return model.selection().pasteKind(mode, target, e) != 0;
  };
  command.describe = [](skiabridge::RasterSession& model) {
    return model.activeLayerName() + " (" + std::to_string(model.layerCount()) + " layers)";
  };
  frame_.run(command);
}

}  // namespace brenlow
