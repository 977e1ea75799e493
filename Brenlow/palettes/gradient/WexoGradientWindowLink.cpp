/*
 * Gives the gradient palette access to one document window through a weak pointer. Each call locks
 * it for its own duration, so the session stays alive until the call is through, while a closed
 * window turns the call into nothing, false or nullopt. Vector calls go on to the window's Skia
 * engine, raster calls to its raster model, and refusals to its command roads for reporting.
 */
#include "Brenlow/palettes/gradient/WexoGradientWindowLink.h"

#include <QApplication>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/log.h"

namespace brenlow {

bool WexoGradientWindowLink::hasWindow() const { return window_.lock() != nullptr; }

bool WexoGradientWindowLink::hasEngine() const {
  auto w = window_.lock();
  return w && w->vector().skia_engine();
}

// Needs both a raster model and a document in it; a model alone is not enough.
bool WexoGradientWindowLink::hasRasterDocument() const {
  auto w = window_.lock();
  return w && w->raster().divuz_model() && w->raster().divuz_model()->hasDocument();
}

std::optional<nlohmann::json> WexoGradientWindowLink::readGradient(std::string_view target) {
  auto w = window_.lock();
  if (!w || !w->vector().skia_engine()) return std::nullopt;
  return w->vector().skia_engine()->js_get_gradient_fill_a(target);
}

std::optional<nlohmann::json> WexoGradientWindowLink::readMesh(std::string_view target) {
  auto w = window_.lock();
  if (!w || !w->vector().skia_engine()) return std::nullopt;
  return w->vector().skia_engine()->js_get_mesh_gradient_a(target);
}

void WexoGradientWindowLink::setGradient(const nlohmann::json& payload) {
  if (auto w = window_.lock(); w && w->vector().skia_engine())
    w->vector().skia_engine()->js_set_gradient_fill_a(payload);
}

void WexoGradientWindowLink::applyMesh(const nlohmann::json& payload) {
  if (auto w = window_.lock(); w && w->vector().skia_engine())
    w->vector().skia_engine()->js_apply_mesh_gradient_a(payload);
}

// False covers a closed window, an engine that is not there and the engine's own false alike.
bool WexoGradientWindowLink::setMeshCorner(int row, int col, std::string_view colour, std::string_view target) {
  auto w = window_.lock();
  return w && w->vector().skia_engine() &&
         w->vector().skia_engine()->js_set_mesh_corner_color_a(row, col, colour, target);
}

void WexoGradientWindowLink::setPreview(const nlohmann::json& payload) {
  if (auto w = window_.lock(); w && w->vector().skia_engine()) w->vector().skia_engine()->setGradientPreview(payload);
}

// An empty payload is passed on as it is. False also comes back when there was no engine to ask.
bool WexoGradientWindowLink::endPreview(const std::optional<nlohmann::json>& payload) {
  auto w = window_.lock();
  return w && w->vector().skia_engine() && w->vector().skia_engine()->endGradientPreview(payload);
}

// Without a window or raster model it returns false and leaves error untouched, so a caller cannot
// count on a sentence there.
bool WexoGradientWindowLink::applyRasterGradient(const nlohmann::json& stops, bool radial, double angle, int opacity,
                                                 bool dither, bool reverse, int midpoint, bool transparency,
                                                 std::string* error) {
  auto w = window_.lock();
  if (!w || !w->raster().divuz_model()) return false;
  return w->raster().divuz_model()->channelsAndMasks().applyPaletteGradientStops(
      stops, radial, angle, opacity, dither, reverse, midpoint, transparency, error);
}

void WexoGradientWindowLink::rasterDocumentDidChange() {
  if (auto w = window_.lock()) w->raster().divuz_document_did_change();
}

// The beep and the log line come even when the window is gone; only the report inside that window
// needs it.
void WexoGradientWindowLink::reportRasterRefusal(const std::string& sentence) {
  QApplication::beep();
  platform::log(platform::LogLevel::Warn, "Brenlow", "[Brenlow][Gradient] Apply on the photo document refused: " + sentence);
  if (auto w = window_.lock()) w->roads().raster_command_roads().reportFailure("Gradient", sentence);
}

}  // namespace brenlow
