// Image ▸ Adjust ▸ White Balance…: the dialog's puck as a Global-wheel
// Color Wheels grade, previewed live and applied as one step that no
// action records.

#include <array>
#include <memory>

#include "Brenlow/models/actions/WexoActionsOnce.h"
#include "Brenlow/models/actions/recorded_tools.h"
#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"

namespace brenlow {

// Opens the dialog on an RGB document with a pixel layer active. canOpen answers the completion
// itself when it refuses, while the mode check below has to answer it, so a caller waiting on the
// result hears false on both paths.
void WexoAdjustCommands::showWhiteBalance(Completion completion) {
  if (!canOpen(completion)) return;
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (m->mode() != 3 || m->activeLayerKind() != 1) {
    if (completion) completion(false);
    return;
  }
  // Apply, cancel and dismissal share this guard, and the first of them to fire decides the
  // result. A null completion gives a null guard, which fire skips.
  auto guard = completion ? std::make_shared<WexoActionsOnce>(std::move(completion)) : nullptr;
  const auto fire = [](const std::shared_ptr<WexoActionsOnce>& g, bool applied) {
    if (g) g->fire(applied);
  };
  std::weak_ptr<WexoAdjustCommands> weak = weak_from_this();
  WexoWhiteBalanceDialog::Closures closures;
  closures.sampleComposite = [weak]() -> std::optional<WexoWhiteBalanceDialog::Composite> {
    auto self = weak.lock();
    auto session = self ? self->model() : nullptr;
    if (!session) return std::nullopt;
    auto picture = session->tonal().scopeCompositeRGBA(1024);
    if (!picture || picture->width <= 0 || picture->height <= 0) return std::nullopt;
    return WexoWhiteBalanceDialog::Composite{std::move(picture->rgba), picture->width, picture->height};
  };
  closures.onPreview = [weak](const WexoWhiteBalanceValues& v) {
    auto self = weak.lock();
    auto session = self ? self->model() : nullptr;
    if (!session) return;
    const std::array<double, 29> p = v.parameterVector();
    self->previewDone(session->adjustments().previewColorWheels(p.data()));
  };
  closures.onResetPreview = resetClosure();
  closures.onApply = [weak, guard, fire](const WexoWhiteBalanceValues& v) {
    auto self = weak.lock();
    if (!self) return;
    // The array is captured by value below, so the pointer handed to colorWheels belongs to the
    // operation's own copy and not to this stack frame.
    const std::array<double, 29> p = v.parameterVector();
    self->applyAdjustment(
        "White Balance", "", nlohmann::json::object(), false,
        [p](skiabridge::RasterSession& session, std::string* e) {
          return session.adjustments().colorWheels(p.data(), "White Balance", e);
        },
        [weak, guard, fire](bool applied) {
          auto owner = weak.lock();
          const WexoRasterCommand::Hooks* hooks = owner ? &owner->frame_.hooks() : nullptr;
          // The notice is for a successful apply during recording. Each hook is tested before its
          // call because calling an empty std::function throws.
          if (applied && hooks && hooks->isRecording && hooks->isRecording() && hooks->reportError) {
            if (std::optional<std::string> notice = notRecordedNotice("White Balance")) hooks->reportError(*notice);
          }
          fire(guard, applied);
        });
  };
  closures.onCancel = cancelClosure(guard);
  auto dialog = std::make_shared<WexoWhiteBalanceDialog>(WexoWhiteBalanceValues{}, std::move(closures));
  // A missing presenter and one that returns false end alike: no dialog is up to answer later, so
  // the completion gets false now. The callback covers a window closed without apply or cancel.
  if (!hooks_.presentWhiteBalance || !hooks_.presentWhiteBalance(dialog, [guard, fire] { fire(guard, false); })) {
    fire(guard, false);
  }
}

}  // namespace brenlow
