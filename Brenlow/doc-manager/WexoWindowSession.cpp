/*
 * Finds the window's canvas and its parts through the document's main Skia view widget, looked up
 * afresh on each call, so callers get null, or no value, whenever there is no widget.
 */
#include "Brenlow/doc-manager/WexoWindowSession.h"

#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {

skiabridge::WexoSkiaView* WexoWindowSession::canvas() const {
  // The QPointer turns null by itself once Qt destroys the widget.
  const QPointer<skiabridge::WexoSkiaViewWidget>& widget = document().main_skia_view();
  return widget ? &widget->canvas() : nullptr;
}

skiabridge::CanvasNavigation* WexoWindowSession::canvas_navigation() const {
  skiabridge::WexoSkiaView* view = canvas();
  return view ? &view->navigation() : nullptr;
}

skiabridge::CanvasRasterHost* WexoWindowSession::canvas_raster() const {
  skiabridge::WexoSkiaView* view = canvas();
  return view ? &view->rasterHost() : nullptr;
}

std::optional<skiabridge::ToolRoles> WexoWindowSession::canvas_roles() const {
  skiabridge::WexoSkiaView* view = canvas();
  if (!view) return std::nullopt;
  return view->toolRoles();
}

}  // namespace brenlow
