/*
 * Publishes what the followed window's canvas can transform and passes the user's edits back to
 * it. `setDoc` chooses the window, and `refreshForced` is the one place where the canvas state is
 * read into the published fields. `refresh` leads there only while the palette shows, whereas each
 * edit that reaches the canvas ends there directly. The edits test the published target and flags,
 * so they depend on the last read.
 */
#include "Brenlow/doc-manager/WexoTransformVM.h"

#include <chrono>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include <nlohmann/json.hpp>
#include "Brenlow/windowing/palette_host.h"
#include "SkiaBridge/canvas_raster_host.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Stored choices are found by these two names. Under a changed name the constructor would find
// nothing and fall back to point 0 and linked.
constexpr const char* kReferenceKey = "WexoTransformReferencePoint";
constexpr const char* kLinkedKey = "WexoTransformLinked";

// A published value is assigned only when it changes, so a refresh that
// finds the same state tells nobody.
template <typename T>
void assign(WexoPublished<T>& field, const T& value) {
  if (field.get() != value) field.set(value);
}

}  // namespace

WexoTransformVM& WexoTransformVM::shared() {
  // Made on first use and not deleted, so it takes no part in the destruction of statics at exit.
  static WexoTransformVM* vm = new WexoTransformVM(platform::UserDefaults::shared());
  return *vm;
}

WexoTransformVM::WexoTransformVM(platform::UserDefaults& defaults)
    : WexoRasterPaletteVM(std::chrono::milliseconds(16)), defaults_(defaults) {
  const nlohmann::json reference = defaults_.get_json(kReferenceKey);
  // The type is tested before the value is taken. Only whole numbers from 0 to 8 are accepted: a
  // stored 8 is used, while 9 or the text "4" leaves the point at 0.
  if (reference.is_number_integer() && reference.get<std::int64_t>() >= 0 && reference.get<std::int64_t>() <= 8) {
    referencePoint_ = reference.get<std::int64_t>();
  }
  const nlohmann::json linked = defaults_.get_json(kLinkedKey);
  // A missing or non-boolean value means linked.
  linked_ = linked.is_boolean() ? linked.get<bool>() : true;
  paletteVisible = [] {
    const WexoPaletteHost* palettes = WexoPaletteHost::current();
    return palettes != nullptr && palettes->isPaletteVisible("Transform");
  };
}

void WexoTransformVM::setReferencePoint(std::int64_t index) {
  // The range is checked on loading, not here, so callers must pass 0 to 8.
  referencePoint_ = index;
  defaults_.set(kReferenceKey, index);
  refreshForced();
}

void WexoTransformVM::setLinked(bool linked) {
  // No refresh follows, since the switch changes none of the published values; it counts from the
  // next `apply`.
  linked_ = linked;
  defaults_.set(kLinkedKey, linked);
}

void WexoTransformVM::setDoc(const std::shared_ptr<WexoWindowSession>& controller) {
  // A window that has gone locks to null and would equal a null `controller`, so `expired` makes
  // that case rebind too. Null therefore rebinds every time, while the same live window is only
  // read again.
  if (doc.lock() != controller || doc.expired()) {
    doc = controller;
    didRebind();
  }
  refreshForced();
}

skiabridge::CanvasRasterHost* WexoTransformVM::raster_host() const {
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  return controller ? controller->canvas_raster() : nullptr;
}

void WexoTransformVM::refresh() {
  // An empty `paletteVisible` counts as visible.
  if (paletteVisible && !paletteVisible()) return;
  refreshForced();
}

void WexoTransformVM::refreshForced() {
  // This read does the work of a refresh still waiting, so that one is dropped.
  refresh_task.cancel();
  skiabridge::CanvasRasterHost* view = raster_host();
  if (view == nullptr) {
    reset(false);
    return;
  }
  const skiabridge::WexoDivuzTransformState state = view->divuzTransformStateForReferencePoint(referencePoint_);
  assign(target, state.target);
  if (state.target == skiabridge::WexoDivuzTransformTargetNone) {
    // The target was published just above, so only the other fields are cleared.
    reset(true);
    return;
  }
  assign(x, state.x);
  assign(y, state.y);
  assign(width, state.width);
  assign(height, state.height);
  assign(degrees, state.degrees);
  assign(canRotate, state.canRotate);
  assign(canFlip, state.canFlip);
}

// Clearing `canFlip` along with the numbers also makes `flip` refuse until a later read allows it.
void WexoTransformVM::reset(bool keepTarget) {
  if (!keepTarget) assign<std::int64_t>(target, skiabridge::WexoDivuzTransformTargetNone);
  assign(x, 0.0);
  assign(y, 0.0);
  assign(width, 0.0);
  assign(height, 0.0);
  assign(degrees, 0.0);
  assign(canRotate, false);
  assign(canFlip, false);
}

void WexoTransformVM::apply(std::int64_t field, double value) {
  if (skiabridge::CanvasRasterHost* view = raster_host();
      view != nullptr && target() != skiabridge::WexoDivuzTransformTargetNone) {
    view->divuzTransformSetField(field, value, referencePoint_, linked_);
  }
  // Runs even if nothing was applied, so the fields hold the canvas's numbers rather than the
  // typed one.
  refreshForced();
}

void WexoTransformVM::flip(bool horizontal) {
  skiabridge::CanvasRasterHost* view = raster_host();
  if (view == nullptr || !canFlip()) return;
  view->divuzTransformActiveLayer(horizontal ? 0 : 1);
  refreshForced();
}

void WexoTransformVM::commit() {
  skiabridge::CanvasRasterHost* view = raster_host();
  // A layer target stops here: its typed values take effect at once, so there is nothing to
  // commit.
  if (view == nullptr || !hasSession()) return;
  view->divuzTransformCommit();
  refreshForced();
}

void WexoTransformVM::cancel() {
  skiabridge::CanvasRasterHost* view = raster_host();
  if (view == nullptr || !hasSession()) return;
  view->divuzTransformCancel();
  refreshForced();
}

// Only the cage and the placement stay open until they are committed or cancelled.
bool WexoTransformVM::hasSession() const {
  return target() == skiabridge::WexoDivuzTransformTargetCage || target() == skiabridge::WexoDivuzTransformTargetPlace;
}

std::string WexoTransformVM::title() const {
  switch (target()) {
    // `canRotate` is what tells a pixel layer from a smart object here and in `statusHelp`, so
    // changing when it is set also changes these texts.
    case skiabridge::WexoDivuzTransformTargetLayer: return canRotate() ? "Pixel Layer" : "Smart Object";
    case skiabridge::WexoDivuzTransformTargetCage: return "Free Transform";
    case skiabridge::WexoDivuzTransformTargetPlace: return "Place";
    default: break;
  }
  // With no target, the title still tells an open raster document from none. The window and its
  // model may each be null, hence the tests in this order.
  std::shared_ptr<WexoWindowSession> controller = doc.lock();
  return controller && controller->raster().divuz_model() && controller->raster().divuz_model()->hasDocument()
             ? "Nothing to transform"
             : "No document";
}

std::string WexoTransformVM::statusHelp() const {
  switch (target()) {
    case skiabridge::WexoDivuzTransformTargetLayer:
      return canRotate() ? "The active layer's frame. A typed value transforms the layer at once (one Free Transform "
                           "step)."
                         : "The smart object's extent. A typed value scales the placement at once (non-destructive).";
    case skiabridge::WexoDivuzTransformTargetCage:
      return "The \u2318T cage: the fields follow it live and a typed value edits it. Return or \u2713 commits, Esc or "
             "\u2715 cancels.";
    case skiabridge::WexoDivuzTransformTargetPlace:
      return "The Place box: a typed value moves or scales the placement. Return or \u2713 commits, Esc or \u2715 "
             "cancels.";
    default: return "Select a pixel layer or a smart object, or press \u2318T, to transform.";
  }
}

}  // namespace brenlow
