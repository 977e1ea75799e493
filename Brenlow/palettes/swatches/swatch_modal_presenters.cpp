/*
 * Builds each swatch dialog's content, wraps it in a modal window and blocks in runSwatchModal
 * until a callback calls stopSwatchModal. New Swatch carries its answer out through a shared box,
 * while the options dialogs act on the swatches model directly from their callbacks. Window-level
 * cancel and confirm reach the content through guarded pointers, so they do nothing once the
 * content is gone.
 */
#include "Brenlow/palettes/swatches/swatch_modal_presenters.h"

#include <QLayout>
#include <QPointer>

#include <memory>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoSwatchModalHost.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-controller/swatch_options_handlers.h"
#include "Brenlow/palettes/swatches/WexoNewSwatchDialog.h"
#include "Brenlow/palettes/swatches/WexoSwatchOptionsView.h"
#include "Brenlow/palettes/swatches/WexoTintOptionsView.h"
#include "Brenlow/windowing/text_focus.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr int kMinWidth = 360;
constexpr int kMinHeight = 200;

// Fits the window to its content again with its top-left edge in place,
// once the new pane has been shown (its show is queued too).
void refit(QPointer<QWidget> window) {
  // The first post lines up behind a show that is already queued, and the second behind whatever
  // that turn queued in its place. The guarded pointer turns null if the window is destroyed
  // meanwhile, and the cast then yields null too.
  platform::main_queue_post([window] {
    platform::main_queue_post([window] {
      auto* dialog = dynamic_cast<WexoAuxDialogWindow*>(window.data());
      if (!dialog || !dialog->layout()) return;
      // Drops the cached sizes, so that the hint below is worked out from the pane now showing.
      dialog->layout()->invalidate();
      dialog->layout()->activate();
      const QSize fitting = dialog->sizeHint();
      if (fitting.width() <= 0 || fitting.height() <= 0) return;
      // The minimums apply to each side separately: a hint of 300 by 260 gives 360 by 260.
      const QSize size(std::max(fitting.width(), kMinWidth), std::max(fitting.height(), kMinHeight));
      if (size == dialog->size()) return;
      const QPoint topLeft = dialog->pos();
      // A minimum left from a larger pane would keep the window from shrinking to a smaller one.
      dialog->setMinimumSize(0, 0);
      dialog->set_client_size(size);
      dialog->move(topLeft);
    });
  });
}

}  // namespace

std::optional<WexoNewSwatchResult> presentNewSwatchDialog(WexoSwatchesVM& vm, WexoSpotLibraryStore& store,
                                                          platform::UserDefaults& defaults,
                                                          const WexoNewSwatchSeed& seed) {
  // Asked before anything is built, so an early return leaves no widgets behind.
  if (swatchModalBusy()) return std::nullopt;
  // Both holders are shared with the dialog's callbacks, so they stay valid for as long as a
  // callback exists. windowRef starts empty because the dialog needs its refit callback before the
  // window around it can be made; a refit in that gap finds a null pointer and does nothing.
  auto box = std::make_shared<std::optional<WexoNewSwatchResult>>();
  auto windowRef = std::make_shared<QPointer<QWidget>>();
  auto* dialog = new WexoNewSwatchDialog(
      std::make_unique<WexoNewSwatchDialogModel>(vm, store, defaults, seed.hex, seed.cmyk),
      [box] {
        box->reset();
        stopSwatchModal();
      },
      [box](const WexoNewSwatchResult& result) {
        *box = result;
        stopSwatchModal();
      },
      [windowRef] { refit(*windowRef); });
  QPointer<WexoNewSwatchDialog> guarded(dialog);
  // Window-level cancel and confirm are passed on just for the tint and spot models; under another
  // model these two handlers do nothing.
  auto inPanes = [guarded] {
    return guarded && (guarded->model().model == WexoNewSwatchModel::tint ||
                       guarded->model().model == WexoNewSwatchModel::spot);
  };
  WexoAuxDialogWindow* window = makeSwatchModalWindow("New Swatch", dialog, [guarded, inPanes] {
    if (inPanes()) guarded->cancel();
  });
  window->set_on_confirm([guarded, inPanes] {
    if (inPanes()) guarded->confirm();
  });
  *windowRef = window;
  // The name field takes the keyboard, its suggestion selected, once the
  // loop runs.
  QPointer<QWidget> focusWindow(window);
  // Has to be posted before runSwatchModal, which does not return until the dialog is closed. The
  // check covers a window closed or hidden before the post runs.
  platform::main_queue_post([focusWindow] {
    if (focusWindow && focusWindow->isVisible()) focus_text_field(focusWindow, true);
  });
  // A failed run answers none whatever the box holds. After a successful one the box is still
  // empty unless the confirm callback filled it.
  if (!runSwatchModal(window, dialog, kMinWidth, kMinHeight)) return std::nullopt;
  return *box;
}

void presentSwatchOptions(const WexoSwatch& swatch, WexoSwatchesVM& vm) {
  if (swatchModalBusy()) return;
  WexoAuxDialogWindow* window = nullptr;
  QWidget* content = nullptr;
  if (swatch.isTint()) {
    auto* view = new WexoTintOptionsView(
        swatch, vm.parentSwatch(swatch),
        [&vm, swatch] {
          revertTintPreview(vm, swatch);
          stopSwatchModal();
        },
        [&vm, swatch](const std::string& hex) { previewSwatchColor(vm, swatch, hex); },
        [&vm, swatch](double percent) {
          commitTintPercent(vm, swatch, percent);
          stopSwatchModal();
        });
    QPointer<WexoTintOptionsView> guarded(view);
    window = makeSwatchModalWindow("Tint Swatch Options", view, [guarded] {
      if (guarded) guarded->cancel();
    });
    window->set_on_confirm([guarded] {
      if (guarded) guarded->ok();
    });
    content = view;
  } else {
    // The colour at opening, kept as the one that Cancel goes back to after any number of
    // previews.
    const std::string opening = swatch.hex;
    auto* view = new WexoSwatchOptionsView(
        swatch,
        [&vm, swatch, opening] {
          revertSwatchPreview(vm, swatch, opening);
          stopSwatchModal();
        },
        [&vm, swatch](const std::string& hex) { previewSwatchColor(vm, swatch, hex); },
        [&vm, swatch](const std::string& name, const std::string& hex, bool asCMYK,
                      const std::optional<WexoCMYKPercent>& cmyk) {
          commitSwatchOptions(vm, swatch, name, hex, asCMYK, cmyk);
          stopSwatchModal();
        });
    QPointer<WexoSwatchOptionsView> guarded(view);
    window = makeSwatchModalWindow("Swatch Options", view, [guarded] {
      // Cancels through the picker's model, not the view. Unlike the tint branch, this one sets no
      // confirm handler on the window.
      if (guarded) guarded->picker().model().cancel();
    });
    content = view;
  }
  runSwatchModal(window, content, kMinWidth, kMinHeight);
}

}  // namespace brenlow
