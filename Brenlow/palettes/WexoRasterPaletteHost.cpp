/*
 * Chooses a model for the active document, listens to it and turns its changes into calls of
 * `rebuild()`. A show or a posted manager notice goes through `bindActiveDocument()`, which swaps
 * the model observer, hands the document over and rebuilds at once; a model notice goes through
 * `redrawSoon()` and rebuilds later. Callbacks that may outlive the widget test `alive_` before
 * touching `this`. The thumbnail source stands apart, locking its weakly held session anew for
 * each request.
 */
#include "Brenlow/palettes/WexoRasterPaletteHost.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "Brenlow/palettes/palette_strip.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"

namespace brenlow {

std::vector<std::uint8_t> WexoDivuzThumbnailSource::layerThumbnailRGBA(std::uint64_t layer, int maxWidth,
                                                                        int maxHeight, int* outWidth, int* outHeight) {
  // The lock keeps the session alive for this one request; without a session or document the
  // result is empty and the out sizes stay unwritten.
  auto m = model_.lock();
  if (!m || !m->hasDocument()) return {};
  return m->thumbnails().layerThumbnailRGBA(layer, maxWidth, maxHeight, outWidth, outHeight);
}

std::vector<std::uint8_t> WexoDivuzThumbnailSource::layerMaskThumbnailRGBA(std::uint64_t layer, int maxWidth,
                                                                            int maxHeight, int* outWidth,
                                                                            int* outHeight) {
  auto m = model_.lock();
  if (!m || !m->hasDocument()) return {};
  return m->thumbnails().layerMaskThumbnailRGBA(layer, maxWidth, maxHeight, outWidth, outHeight);
}

std::vector<std::uint8_t> WexoDivuzThumbnailSource::channelThumbnailRGBA(std::int64_t row, int maxWidth, int maxHeight,
                                                                          int* outWidth, int* outHeight) {
  auto m = model_.lock();
  if (!m || !m->hasDocument()) return {};
  photodoc::RgbaBitmap bitmap = m->channelsAndMasks().channelThumbnail(row, maxWidth, maxHeight);
  if (bitmap.empty()) return {};
  // The list wants premultiplied pixels; thumbnails come straight.
  for (std::size_t i = 0; i + 3 < bitmap.pixels.size(); i += 4) {
    // Adding 127 before dividing rounds to nearest: a value of 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100, and alpha 255 changes nothing.
    const unsigned a = bitmap.pixels[i + 3];
    for (int c = 0; c < 3; ++c) bitmap.pixels[i + c] = static_cast<std::uint8_t>((bitmap.pixels[i + c] * a + 127) / 255);
  }
  *outWidth = bitmap.width;
  *outHeight = bitmap.height;
  // A member of a local is not moved implicitly; a plain return would copy the pixels.
  return std::move(bitmap.pixels);
}

std::int64_t WexoDivuzThumbnailSource::cols() const {
  auto m = model_.lock();
  return m && m->hasDocument() ? m->cols() : 0;
}

std::int64_t WexoDivuzThumbnailSource::rows() const {
  auto m = model_.lock();
  return m && m->hasDocument() ? m->rows() : 0;
}

WexoRasterPaletteHost::WexoRasterPaletteHost(WexoPaletteManager& manager, ModelFor vm_for, QWidget* parent)
    : QWidget(parent), manager_(manager), vm_for_(std::move(vm_for)) {
  // Posted work can run after the widget is gone; `alive_` dies with it, so the failed lock stops
  // the closure before it reaches `isVisible()`.
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    // Told before the active document changes: bind after it did.
    platform::main_queue_post([this, alive] {
      if (alive.lock() && isVisible()) bindActiveDocument();
    });
  });
}

WexoRasterPaletteHost::~WexoRasterPaletteHost() {
  *alive_ = false;
  // The reference is used only while `existing()` still returns this same manager, since the
  // palette could outlive it.
  if (WexoPaletteManager* manager = WexoPaletteManager::existing(); manager == &manager_) {
    manager_.remove_observer(manager_observer_);
  }
  if (vm_) vm_->remove_observer(vm_observer_);
}

std::shared_ptr<WexoWindowSession> WexoRasterPaletteHost::activeDoc() const { return window_session(manager_.activeDoc()); }

void WexoRasterPaletteHost::observe(const std::shared_ptr<WexoRasterPaletteVM>& vm) {
  // Rebinding the same model keeps its observer; otherwise the old one is detached before
  // `vm_observer_` takes the new id.
  if (vm == vm_ && vm) return;
  if (vm_) vm_->remove_observer(vm_observer_);
  vm_ = vm;
  if (!vm) return;
  std::weak_ptr<bool> alive = alive_;
  vm_observer_ = vm->add_observer([this, alive] {
    if (alive.lock()) redrawSoon();
  });
}

void WexoRasterPaletteHost::bindActiveDocument() {
  // Without a document the model bound earlier stays and is still rebuilt from, with the widget
  // disabled; a null window is passed to `vm_for_` only when nothing is bound yet.
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  setEnabled(doc != nullptr);
  if (doc) {
    std::shared_ptr<WexoRasterPaletteVM> vm = vm_for_(doc.get());
    observe(vm);
    if (vm) vm->setDoc(doc);
  } else if (!vm_) {
    observe(vm_for_(nullptr));
  }
  // The rebuild below covers every request made so far, so a pending one would only repeat it.
  redraw_soon_.cancel();
  rebuild();
}

void WexoRasterPaletteHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  attach_options_menu();
  bindActiveDocument();
}

void WexoRasterPaletteHost::attach_options_menu() {
  if (options_menu_) return;
  QMenu* menu = enclosingOptionsMenu(this);
  if (!menu) return;
  options_menu_ = menu;
  option_rows_ = new QMenu(this);
  QObject::connect(options_menu_, &QMenu::aboutToShow, this, [this] { refreshOptionsMenu(); });
  refreshOptionsMenu();
}

void WexoRasterPaletteHost::refreshOptionsMenu() {
  if (!options_menu_) return;
  // `QMenu::clear()` deletes only actions that no other widget shows, so the old rows must leave
  // the frame's menu first or they would stay there beside the new ones.
  for (QAction* row : option_rows_->actions()) options_menu_->removeAction(row);
  option_rows_->clear();
  // A face the palette's slot does not show now adds nothing.
  if (!isVisible()) return;
  addOptionsMenuRows(*option_rows_);
  if (option_rows_->actions().isEmpty()) return;
  option_rows_->addSeparator();
  // With a null `first`, `insertActions` appends, which suits an empty menu.
  QAction* first = options_menu_->actions().isEmpty() ? nullptr : options_menu_->actions().front();
  options_menu_->insertActions(first, option_rows_->actions());
}

void WexoRasterPaletteHost::redrawSoon() { redraw_soon_.request(); }

QToolButton* WexoRasterPaletteHost::footerButton(QHBoxLayout* row, const char* icon, const char* glyph,
                                                 const char* tip, const char* name) {
  return paletteFooterButton(this, row, icon, glyph, tip, name);
}

}  // namespace brenlow
