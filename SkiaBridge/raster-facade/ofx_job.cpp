#include "SkiaBridge/raster-facade/ofx_job.h"

#include <mutex>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoOFXParam.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/plane_render.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/probe.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "platform/set_error.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"

namespace skiabridge {

namespace {

photodoc::IRect intersect(const photodoc::IRect& a, const photodoc::IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

std::string not_installed(const std::string& identifier) {
  return "The plug-in \u201C" + identifier + "\u201D is not installed (or no longer describes).";
}

wexoofx::PlaneView view_of(photodoc::Plane8& plane) { return {plane.data, nullptr, plane.stride}; }
wexoofx::PlaneView view_of(photodoc::Plane16& plane) { return {nullptr, plane.data, plane.cols}; }

}  // namespace

OFXJob::OFXJob(WexoDivuzModel& facade) : facade_(facade) {}

bool OFXJob::applyOFXPlugin(const std::string& identifier, const nlohmann::json& params, std::string* error) {
  photodoc::DivuzDocument* doc = facade_.divuzDocument();
  if (!doc) return platform::set_error(error, "There is no raster document."), false;
  if (identifier.empty()) return platform::set_error(error, "No plug-in was chosen."), false;
  photodoc::History& history = facade_.history();
  if (history.open) return platform::set_error(error, "A History step is already open."), false;
  if (doc->mode != photodoc::Mode::Grayscale && doc->mode != photodoc::Mode::RGB)
    return platform::set_error(error,
                               "OpenFX plug-ins work on RGB and Grayscale documents. Convert the image with Mode ▸ "
                               "RGB Color first."),
           false;
  std::unique_lock registry(wexoofx::registry_mutex);
  if (!wexoofx::scan_started) wexoofx::scan_plugins();
  const wexoofx::FoundPlugin* found = wexoofx::find_plugin(identifier);
  if (!found) return platform::set_error(error, not_installed(identifier)), false;
  std::lock_guard instance(wexoofx::instance_mutex);
  registry.unlock();
  facade_.clearPreview();
  const std::string label = found->label.empty() ? found->identifier : found->label;
  applyCancelled_.store(false);
  wexoofx::RenderCancelScope cancel(&applyCancelled_);
  const photodoc::IRect selection = doc->selection.bounds;
  std::string why;

  if (facade_.activePaintTarget() != 0) {
    photodoc::EditTarget ref = 0;
    photodoc::IRect rect;
    std::uint64_t layer_id = 0;
    photodoc::Plane8* plane = facade_.activeChannelPlane(&ref, &rect, &layer_id);
    if (!plane || !plane->data || rect.empty())
      return platform::set_error(error, "The targeted channel no longer exists."), false;
    const photodoc::IRect region = selection.empty() ? rect : intersect(rect, selection);
    if (region.empty()) return platform::set_error(error, "The selection does not touch that channel."), false;
    photodoc::PixelTx tx(history, *doc, label, error);
    if (!tx.is_open()) return false;
    tx.touch_plane_rect(layer_id, ref, region);
    if (!wexoofx::render_planes(doc->selection, {view_of(*plane)}, std::nullopt, rect, region, *found, params, why)) {
      tx.rollback();
      return platform::set_error(error, why.empty() ? std::string("The plug-in could not be applied.") : why), false;
    }
    tx.mark_dirty(layer_id, region);
    tx.commit();
    return true;
  }

  const std::uint64_t layer_id = facade_.activePixelLayerIdOrError(error);
  if (layer_id == 0) return false;
  photodoc::PixelLayer* layer = photodoc::pixel_ops::resolve_pixel_layer(*doc, layer_id);
  if (!layer || layer->planes.empty()) return platform::set_error(error, "The active layer has no pixels."), false;
  const std::size_t count = layer->planes.size();
  if (count != 1 && count != 3)
    return platform::set_error(error, "OpenFX plug-ins need a Grayscale or RGB layer."), false;
  if (layer->bounds.empty()) return platform::set_error(error, "The layer is empty."), false;
  const photodoc::IRect region = selection.empty() ? layer->bounds : intersect(layer->bounds, selection);
  if (region.empty()) return platform::set_error(error, "The selection does not touch this layer."), false;
  photodoc::PixelTx tx(history, *doc, label, error);
  if (!tx.is_open()) return false;
  for (std::size_t k = 0; k < count; ++k)
    tx.touch_plane_rect(layer_id, photodoc::make_edit_target(photodoc::kColourPlaneTarget, static_cast<std::int32_t>(k)),
                        region);
  const bool has_alpha = layer->alpha && layer->alpha->data;
  if (has_alpha) tx.touch_plane_rect(layer_id, photodoc::make_edit_target(photodoc::kAlphaPlaneTarget), region);
  // A 16-bit document renders from and into its 16-bit samples.
  const bool deep = doc->depth == 16 && layer->has_deep_planes() && layer->deep_planes_consistent();
  std::vector<wexoofx::PlaneView> planes;
  std::optional<wexoofx::PlaneView> alpha;
  for (std::size_t k = 0; k < count; ++k)
    planes.push_back(deep ? view_of(layer->deep_planes[k]) : view_of(layer->planes[k]));
  if (has_alpha) alpha = deep && layer->deep_alpha ? view_of(*layer->deep_alpha) : view_of(*layer->alpha);
  if (!wexoofx::render_planes(doc->selection, planes, alpha, layer->bounds, region, *found, params, why)) {
    tx.rollback();
    return platform::set_error(error, why.empty() ? std::string("The plug-in could not be applied.") : why), false;
  }
  if (deep) {
    layer->proxy_from_deep(region);
    tx.deep_written = true;
  }
  tx.mark_dirty(layer_id, region);
  tx.commit();
  return true;
}

std::string OFXJob::renderOFXPlugin(const std::string& identifier, float* rgba, std::int64_t width,
                                    std::int64_t height, const nlohmann::json& params) {
  if (identifier.empty()) return "No OpenFX plug-in was chosen.";
  if (!rgba || width < 1 || height < 1) return "There are no pixels to render.";
  if (width * height >= 96000001 || width > INT32_MAX || height > INT32_MAX)
    return "The picture is too large to hand to an OpenFX plug-in.";
  std::unique_lock registry(wexoofx::registry_mutex);
  if (!wexoofx::scan_started) wexoofx::scan_plugins();
  const wexoofx::FoundPlugin* found = wexoofx::find_plugin(identifier);
  if (!found) return not_installed(identifier);
  std::lock_guard instance(wexoofx::instance_mutex);
  registry.unlock();
  std::string error;
  wexoofx::render_mixed(error, *found, rgba, static_cast<int>(width), static_cast<int>(height), false, params,
                        std::nullopt);
  if (!error.empty()) return error;
  for (std::int64_t i = 0; i < width * height; ++i) rgba[i * 4 + 3] = 1.0f;
  return {};
}

void OFXJob::setOFXDialogFrameSize(double width, double height) { wexoofx::set_dialog_frame_size(width, height); }

std::vector<WexoOFXParam> OFXJob::ofxBeginParameterSessionForPlugin(const std::string& identifier) {
  return wexoofx::begin_session(identifier);
}

std::vector<WexoOFXParam> OFXJob::ofxSessionSetParam(const std::string& name, const nlohmann::json& values,
                                                     const std::string& identifier) {
  return wexoofx::session_set_param(name, values, identifier);
}

void OFXJob::ofxEndParameterSession() {
  std::lock_guard lock(wexoofx::instance_mutex);
  wexoofx::end_session();
  wexoofx::SectionCache::clear();
}

std::pair<double, double> OFXJob::ofxCanonicalFrameSize() const {
  photodoc::DivuzDocument* doc = facade_.divuzDocument();
  if (!doc) return {0, 0};
  if (photodoc::PixelLayer* layer = doc->active_pixel_layer(); layer && !layer->bounds.empty())
    return {layer->bounds.width(), layer->bounds.height()};
  return {doc->width, doc->height};
}

int OFXJob::runOFXProbeWithArguments(const std::vector<std::string>& arguments) {
  return wexoofx::run_probe(arguments, stdout, stderr);
}

}  // namespace skiabridge
