/*
 * Runs one colour pick from request to answer. present() closes any earlier picker and builds an
 * Opening, which the new window's callbacks share; live changes raise the engine's preview flag
 * and go to the request, while OK, Cancel and closing take the preview down and answer once. OK
 * may also queue pinSwatchCMYK, which writes the typed CMYK values through a swatches model bound
 * to the window's engine.
 */
#include "Brenlow/doc-manager/XColors.h"

#include <QMainWindow>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/models/controls/WexoCMYKPin.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

// What one opening's handlers share for as long as its window lives.
struct XColors::Opening {
  bool finished = false;
  WexoColorPickRequest request;
  std::weak_ptr<WexoWindowSession> window;
  // The window's engine as it was at opening, kept while the picker lives.
  std::shared_ptr<WexoSkiaEngine> engine;

  void apply(const std::string& hex) {
    if (request.apply) request.apply(normalizedColorHex(hex));
  }
  // Clearing the flag first makes a second call do nothing, which matters because OK and Cancel
  // end the preview and then close the window, whose close handler ends it again.
  void endPreview() {
    if (!engine || !engine->paintPreviewActive) return;
    engine->paintPreviewActive = false;
    if (engine->native_model) engine->native_model->paint().clearPreview();
    if (engine->onTransformPreviewRepaint) engine->onTransformPreviewRepaint();
  }
  void finish(bool ok) {
    if (finished) return;
    // Set before the callback runs, so a done handler that closes the picker cannot cause a second
    // answer.
    finished = true;
    if (request.done) request.done(ok);
  }
  void closeWindow() {
    if (std::shared_ptr<WexoWindowSession> owner = window.lock()) owner->tools().color_picker().close();
  }
};

XColors::~XColors() {
  // The window may outlive this object, so the close handler from present() is taken off it.
  if (color_window_) color_window_->onClose = nullptr;
}

void XColors::close() {
  if (color_window_) color_window_->close();
}

void XColors::present(WexoColorPickRequest request) {
  close();
  auto opening = std::make_shared<Opening>();
  opening->window = window_.weak_session();
  opening->engine = window_.vector().skia_engine();

  std::optional<WexoCMYKPercent> pinned;
  // Just the seven-character form is looked up in the library: "#ff8800" may bring a pin, while
  // "none" and "#f80" never do.
  if (request.initial && request.initial->size() == 7 && request.initial->front() == '#' && opening->engine) {
    pinned = swatchCMYKFor(opening->engine->js_swatch_get_library_a(), *request.initial);
  }
  const std::string start =
      !request.initial || request.initial->empty() || *request.initial == "none" ? "#000000" : *request.initial;
  const WexoRgb rgb = rgbFromHex(start);
  // Moved only after the initial colour has been read above; from here on the request lives in the
  // opening.
  opening->request = std::move(request);

  WexoPickerCallbacks callbacks;
  callbacks.onChange = [opening](const std::string& hex) {
    // A field that loses focus as the window goes must not preview again.
    if (opening->finished) return;
    // Raised before the colour is applied, so the opener's paint code runs with the preview
    // already marked active.
    if (opening->engine) opening->engine->paintPreviewActive = true;
    opening->apply(hex);
  };
  callbacks.onOKCMYK = [opening](const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) {
    if (opening->finished) return;
    opening->endPreview();
    opening->apply(hex);
    if (opening->request.target && cmyk && !opening->window.expired()) {
      std::weak_ptr<WexoWindowSession> window = opening->window;
      // Runs from the queue, after this handler has returned. The values are copied and the window
      // is held weakly, since both picker and window may be gone by then.
      platform::main_queue_post([window, target = *opening->request.target, hex = normalizedColorHex(hex),
                                 values = *cmyk] { pinSwatchCMYK(window, target, hex, values); });
    }
    // Must come before closeWindow(): the close handler answers false, and only the finished flag
    // keeps it from overriding this true.
    opening->finish(true);
    opening->closeWindow();
  };
  callbacks.onCancel = [opening] {
    if (opening->finished) return;
    opening->endPreview();
    opening->finish(false);
    opening->closeWindow();
  };

  QWidget* parent = window_.document().current_vc() ? window_.document().current_vc()->window() : nullptr;
  auto* panel = new WexoColorPickerWindow(QString::fromStdString(opening->request.title),
                                          {rgb.r, rgb.g, rgb.b}, std::move(callbacks), parent);
  // Qt deletes the window when it closes, and color_window_, a QPointer, then reads as null.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->picker().model().pinCMYK(pinned);
  panel->picker().refresh();
  // After OK or Cancel both calls below find their work done; for any other closing they drop the
  // preview and answer false.
  panel->onClose = [opening] {
    opening->endPreview();
    opening->finish(false);
    platform::main_queue_post([] {
      if (WexoPaletteHost* palettes = WexoPaletteHost::current()) palettes->handKeyboardToDocument();
    });
  };
  color_window_ = panel;
  panel->present();
}

void XColors::pinSwatchCMYK(std::weak_ptr<WexoWindowSession> window, const std::string& target, const std::string& hex,
                            const WexoCMYKPercent& cmyk) {
  // The window may have closed or lost its engine since the pin was queued; the pin is then
  // dropped.
  std::shared_ptr<WexoWindowSession> owner = window.lock();
  if (!owner || !owner->vector().skia_engine()) return;
  // One undoable step of the swatches model, which the palette shows.
  // The window's swatches model shows the pin at once; while it is bound
  // elsewhere (or not yet), one of its own writes the step and the model's
  // load reads it later.
  WexoSwatchesVM unbound;
  WexoSwatchesVM* swatches = owner->palettes().svg_swatches_vm().get();
  if (swatches->js() != owner->vector().skia_engine()) {
    unbound.setJs(owner->vector().skia_engine());
    swatches = &unbound;
  }
  if (!swatches->pinCMYK(hex, cmyk)) return;
  platform::log(platform::LogLevel::Debug, "", cmykPinLogLine(cmyk, target, hex));
}

}  // namespace brenlow
