/*
 * Runs OpenFX plug-ins over the raster document, either for good or as a live preview. Applying
 * renders straight into the planes of the active layer or targeted channel inside one pixel
 * transaction, which is committed on success and rolled back when the render fails. A preview goes
 * through three calls in order: begin extracts a reduced proxy of the layer into a job, render
 * fills the job's output planes without touching the session, and arm hands those planes to the
 * compositor. A generation counter ties these together, so a job overtaken by a newer begin is not
 * shown. Renders take the registry lock first, then the instance lock.
 */
#include "SkiaBridge/raster-facade/ofx_job.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/values/WexoOFXPreviewJob.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/wexoofx/image_binding.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/plane_render.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/probe.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "platform/log.h"
#include "platform/set_error.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"

namespace skiabridge {

namespace {

// The rectangle's fields run top, left, bottom, right. For areas that do not meet, the result is
// inverted: rows 0 to 10 against rows 20 to 30 give top 20 and bottom 10. Callers must therefore
// test empty() before using it.
photodoc::IRect intersect(const photodoc::IRect& a, const photodoc::IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

std::string not_installed(const std::string& identifier) {
  return "The plug-in \u201C" + identifier + "\u201D is not installed (or no longer describes).";
}

wexoofx::PlaneView view_of(photodoc::Plane8& plane) { return {plane.data, nullptr, plane.stride}; }
// The 16-bit view passes the column count where the 8-bit view passes the stride, so it counts on
// rows that lie back to back without padding.
wexoofx::PlaneView view_of(photodoc::Plane16& plane) { return {nullptr, plane.data, plane.cols}; }

}  // namespace

OFXJob::OFXJob(RasterSession& session) : session_(session) {}

// Checks everything that can refuse the job before a transaction opens, so those refusals leave no
// history step behind. A targeted channel is handled on its own path and returns early; otherwise
// the active pixel layer is rendered with its colour planes and alpha together.
bool OFXJob::applyOFXPlugin(const std::string& identifier, const nlohmann::json& params, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::set_error(error, "There is no raster document."), false;
  if (identifier.empty()) return platform::set_error(error, "No plug-in was chosen."), false;
  photodoc::History& history = session_.history();
  if (history.open) return platform::set_error(error, "A History step is already open."), false;
  if (doc->mode != photodoc::Mode::Grayscale && doc->mode != photodoc::Mode::RGB)
    return platform::set_error(error,
                               "OpenFX plug-ins work on RGB and Grayscale documents. Convert the image with Mode ▸ "
                               "RGB Color first."),
           false;
  std::unique_lock registry(wexoofx::registry_mutex);
  const wexoofx::FoundPlugin* found = wexoofx::find_scanned_plugin(identifier);
  if (!found) return platform::set_error(error, not_installed(identifier)), false;
  // With a waiter the render runs on a thread of its own, which takes the
  // instance lock there; holding the registry keeps `found` alive meanwhile.
  std::unique_lock<std::recursive_mutex> instance;
  // Without a waiter the render happens on this thread. The instance lock is taken before the
  // registry lock is let go, so there is no moment at which neither is held while `found` is in
  // use.
  if (!renderWaiter_) {
    instance = std::unique_lock<std::recursive_mutex>(wexoofx::instance_mutex);
    registry.unlock();
  }
  session_.tonal().clearPreview();
  const std::string label = found->label.empty() ? found->identifier : found->label;
  // The flag outlives one call, so it is reset before the scope starts watching it; a cancel left
  // over from an earlier apply would otherwise stop this one.
  applyCancelled_.store(false);
  wexoofx::RenderCancelScope cancel(&applyCancelled_);
  const photodoc::IRect selection = doc->selection.bounds;
  std::string why;

  // A nonzero paint target means a single channel or mask plane is being edited instead of the
  // layer's colours.
  if (session_.channelsAndMasks().activePaintTarget() != 0) {
    photodoc::EditTarget ref = 0;
    photodoc::IRect rect;
    std::uint64_t layer_id = 0;
    photodoc::Plane8* plane = session_.channelsAndMasks().activeChannelPlane(&ref, &rect, &layer_id);
    if (!plane || !plane->data || rect.empty())
      return platform::set_error(error, "The targeted channel no longer exists."), false;
    // Empty selection bounds mean there is no selection, so the whole plane is rendered. The
    // bounds only limit the area; the selection itself is also passed to the render.
    const photodoc::IRect region = selection.empty() ? rect : intersect(rect, selection);
    if (region.empty()) return platform::set_error(error, "The selection does not touch that channel."), false;
    photodoc::PixelTx tx(history, *doc, label, error);
    if (!tx.is_open()) return false;
    // The region is registered before the render writes into the plane, because rollback depends
    // on the transaction knowing the pixels as they were.
    tx.touch_plane_rect(layer_id, ref, region);
    // The plane is rendered as a single grey plane without alpha. `rect` says where the plane lies
    // in the document and `region` which part of it may change.
    if (!wexoofx::render_planes(doc->selection, {view_of(*plane)}, std::nullopt, rect, region, *found, params, why, renderWaiter_)) {
      tx.rollback();
      return platform::set_error(error, why.empty() ? std::string("The plug-in could not be applied.") : why), false;
    }
    tx.mark_dirty(layer_id, region);
    tx.commit();
    return true;
  }

  // Returns 0 when there is no usable layer and has then already been given `error` to fill, so no
  // message is set here.
  const std::uint64_t layer_id = session_.activePixelLayerIdOrError(error);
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
  // Each colour plane has its own edit target, so one touch per plane is needed, plus one for
  // alpha below. All of them come before the render for the sake of rollback.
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
  // Whether there is alpha at all is decided by the 8-bit plane. A deep render prefers the 16-bit
  // alpha and falls back to the 8-bit one when the layer has none.
  if (has_alpha) alpha = deep && layer->deep_alpha ? view_of(*layer->deep_alpha) : view_of(*layer->alpha);
  if (!wexoofx::render_planes(doc->selection, planes, alpha, layer->bounds, region, *found, params, why, renderWaiter_)) {
    tx.rollback();
    return platform::set_error(error, why.empty() ? std::string("The plug-in could not be applied.") : why), false;
  }
  // The render wrote only the 16-bit samples, so the 8-bit planes are rebuilt from them over the
  // same region. Without this they would still show the picture from before the plug-in.
  if (deep) {
    layer->proxy_from_deep(region);
    tx.deep_written = true;
  }
  tx.mark_dirty(layer_id, region);
  tx.commit();
  return true;
}

// Renders into the caller's buffer in place, four floats per pixel, and returns an empty string on
// success or the message on failure. The document is not involved.
std::string OFXJob::renderOFXPlugin(const std::string& identifier, float* rgba, std::int64_t width,
                                    std::int64_t height, const nlohmann::json& params) {
  if (identifier.empty()) return "No OpenFX plug-in was chosen.";
  if (!rgba || width < 1 || height < 1) return "There are no pixels to render.";
  // Exactly 96,000,000 pixels still pass, for example 12000 by 8000. The limit on each side keeps
  // the casts to int below from losing digits.
  if (width * height >= 96000001 || width > INT32_MAX || height > INT32_MAX)
    return "The picture is too large to hand to an OpenFX plug-in.";
  std::unique_lock registry(wexoofx::registry_mutex);
  const wexoofx::FoundPlugin* found = wexoofx::find_scanned_plugin(identifier);
  if (!found) return not_installed(identifier);
  std::lock_guard instance(wexoofx::instance_mutex);
  registry.unlock();
  std::string error;
  wexoofx::render_mixed(error, *found, rgba, static_cast<int>(width), static_cast<int>(height), false, params,
                        std::nullopt);
  if (!error.empty()) return error;
  // The buffer is treated as opaque, so alpha is set to 1 whatever the plug-in left there. After
  // an error the function has already returned and alpha stays as the render left it.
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
  // Held across both calls so that no render holding the instance lock can run between the end of
  // the session and the clearing of the cache.
  std::lock_guard lock(wexoofx::instance_mutex);
  wexoofx::end_session();
  wexoofx::SectionCache::clear();
}

// The frame is the active pixel layer's size when it has any extent, otherwise the document's, and
// 0 by 0 without a document.
std::pair<double, double> OFXJob::ofxCanonicalFrameSize() const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return {0, 0};
  if (photodoc::PixelLayer* layer = doc->active_pixel_layer(); layer && !layer->bounds.empty())
    return {layer->bounds.width(), layer->bounds.height()};
  return {doc->width, doc->height};
}

// Estimates how many device pixels the rectangle covers at the present zoom. If 3,200,000 backing
// pixels show 1000 by 800 document pixels, the density is 4, and a 200 by 100 rectangle gives
// 80,000. Zero means unknown or nothing to show.
std::int64_t OFXJob::ofxPreviewVisiblePixelsForRect(const WexoDivuzRect& rect) const {
  auto view = session_.boundView();
  if (!view) return 0;
  double visible[4] = {};
  const double backing = view->divuzBackingPixels();
  // Written as !(x > 0) rather than x <= 0 so that NaN is turned away as well, before the
  // division.
  if (!view->divuzVisibleDocumentRect(visible) || !(visible[2] > 0) || !(visible[3] > 0) || !(backing > 0)) return 0;
  // Device pixels per document pixel of area, as the canvas shows it now.
  const double density = backing / (visible[2] * visible[3]);
  const double w = std::fabs(rect.width), h = std::fabs(rect.height);
  const double pixels = w * h * density;
  if (!(w > 0) || !(h > 0) || !std::isfinite(pixels)) return 0;
  // Capped while still a double, since converting a value too large for the integer type is
  // undefined.
  return static_cast<std::int64_t>(std::min(pixels, 1e12));
}

// Quality 0 takes the draft budget whatever the zoom. Other values follow the pixels on screen,
// held between the draft budget and the viewport maximum; when the size on screen is unknown the
// maximum is used.
std::int64_t OFXJob::ofxPreviewBudgetForRect(const WexoDivuzRect& rect, int quality) const {
  if (quality == 0) return kDraftBudget;
  const std::int64_t visible = ofxPreviewVisiblePixelsForRect(rect);
  if (visible < 1) return kViewportBudgetMax;
  return std::clamp(visible, kDraftBudget, kViewportBudgetMax);
}

// A second pass pays off only if it may use more pixels than the draft and the rectangle has more
// than the draft could hold; a smaller one already fits the draft budget.
bool OFXJob::ofxPreviewWouldRefineForRect(const WexoDivuzRect& rect) const {
  const double area = std::max(0.0, rect.width) * std::max(0.0, rect.height);
  return ofxPreviewBudgetForRect(rect, 1) > kDraftBudget && area > kDraftBudget;
}

// Returns null unless an RGB document has an active pixel layer, no channel is targeted and a
// compositor is bound. Later steps rely on the three colour planes checked here.
std::shared_ptr<WexoOFXPreviewJob> OFXJob::beginOFXPreviewForRect(const WexoDivuzRect& rect, int quality) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || doc->mode != photodoc::Mode::RGB || session_.channelsAndMasks().activePaintTarget() != 0 || !session_.tonal().boundCompositor())
    return nullptr;
  const std::uint64_t layer_id = session_.activePixelLayerIdOrError(nullptr);
  if (layer_id == 0) return nullptr;
  auto job = std::make_shared<WexoOFXPreviewJob>();
  job->quality = quality;
  job->budget = ofxPreviewBudgetForRect(rect, quality);
  auto round = [](double v) { return static_cast<std::int32_t>(std::round(v)); };
  // Sorts the corners, so a rectangle with negative sizes works too: y 50 with height -20 becomes
  // top 30 and bottom 50.
  const photodoc::IRect region{round(std::min(rect.y, rect.y + rect.height)), round(std::min(rect.x, rect.x + rect.width)),
                               round(std::max(rect.y, rect.y + rect.height)), round(std::max(rect.x, rect.x + rect.width))};
  if (!photodoc::extract_layer_rect(*doc, layer_id, region, job->budget, &job->proxy) || job->proxy.rect.empty() ||
      job->proxy.planes.size() < 3)
    return nullptr;
  job->layerId = layer_id;
  // The counter moves only once the proxy exists, so a begin that fails leaves the earlier job
  // current and still able to be armed.
  job->generation = ++previewGeneration_;
  // Raises the flag that the older job's render watches, so it can stop early. The link to the
  // current job is weak: the caller's pointer keeps a job alive, and a job already dropped needs
  // no signal.
  if (auto older = currentPreview_.lock()) older->superseded.store(true);
  currentPreview_ = job;
  platform::log(platform::LogLevel::Debug, "ofx-preview",
                "begin " + std::string(quality == 1 ? "viewport" : "draft") + " budget=" + std::to_string(job->budget) +
                    " proxy=" + std::to_string(job->proxyWidth()) + "x" + std::to_string(job->proxyHeight()) +
                    " rect=" + std::to_string(job->proxy.rect.width()) + "x" + std::to_string(job->proxy.rect.height()));
  return job;
}

// Works from the job's proxy alone and leaves its result in the job. An empty return means the
// output planes are ready to arm.
std::string OFXJob::renderOFXPreviewJob(WexoOFXPreviewJob* job, const std::string& identifier,
                                        const nlohmann::json& params) {
  if (!job) return "There is nothing to preview.";
  if (identifier.empty()) return "No OpenFX plug-in was chosen.";
  std::unique_lock registry(wexoofx::registry_mutex);
  const wexoofx::FoundPlugin* found = wexoofx::find_scanned_plugin(identifier);
  if (!found) return not_installed(identifier);
  std::lock_guard instance(wexoofx::instance_mutex);
  registry.unlock();
  const auto started = std::chrono::steady_clock::now();
  // Output from an earlier render of the same job is dropped first, so a failure further down
  // cannot leave old planes to be armed.
  job->outputPlanes.clear();
  job->outputAlpha.reset();
  const photodoc::pixel_ops::SurrogatePreviewJob& proxy = job->proxy;
  const int w = job->proxyWidth(), h = job->proxyHeight();
  if (proxy.rect.empty() || proxy.planes.size() < 3 || !proxy.planes[0].data || w < 1 || h < 1)
    return "nothing to preview";
  if (!proxy.planes[1].data || !proxy.planes[2].data) return "the preview proxy has no pixels";
  std::vector<float> rgba;
  try {
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
  } catch (const std::bad_alloc&) {
    return "not enough memory for the OpenFX preview buffer";
  }
  const bool has_alpha = proxy.alpha && proxy.alpha->data;
  for (int r = 0; r < h; ++r) {
    // OpenFX images start at the bottom row, while the proxy starts at the top, so rows are
    // written in reverse: with h = 4, proxy row 0 goes to buffer row 3.
    float* row = rgba.data() + static_cast<std::size_t>(h - 1 - r) * w * 4;
    for (int c = 0; c < w; ++c) {
      // Scales 8-bit samples to the range 0 to 1, so 255 becomes about 1.0 and 128 about 0.502.
      for (int k = 0; k < 3; ++k) row[c * 4 + k] = proxy.planes[k].row(r)[c] * 0.003921569f;
      row[c * 4 + 3] = has_alpha ? proxy.alpha->row(r)[c] * 0.003921569f : 1.0f;
    }
  }
  const double scale = std::max(1, proxy.step);
  // Tells the plug-in where the proxy sits within the full layer, in full-size pixels with the
  // offset measured upward from the layer's bottom edge. With a layer bottom of 500 and a proxy
  // bottom of 300, the vertical offset is 200. The last value is the proxy's reduction step, at
  // least 1.
  const wexoofx::RenderView view{static_cast<double>(proxy.layer_bounds.width()),
                                 static_cast<double>(proxy.layer_bounds.height()),
                                 static_cast<double>(proxy.rect.left - proxy.layer_bounds.left),
                                 static_cast<double>(proxy.layer_bounds.bottom - proxy.rect.bottom), scale};
  std::string error;
  {
    // The block ends the cancel scope right after the render, so `superseded` is watched for the
    // plug-in call only.
    wexoofx::RenderCancelScope cancel(&job->superseded);
    wexoofx::render_mixed(error, *found, rgba.data(), w, h, has_alpha, params, view);
  }
  if (error.empty()) {
    for (int k = 0; k < 3; ++k) job->outputPlanes.push_back(photodoc::Plane8::allocate(h, w));
    for (const auto& plane : job->outputPlanes)
      if (!plane.data) error = "could not allocate the preview planes";
    if (error.empty() && has_alpha) {
      job->outputAlpha = photodoc::Plane8::allocate(h, w);
      if (!job->outputAlpha->data) error = "could not allocate the preview alpha";
    }
  }
  if (error.empty()) {
    wexoofx::PlaneTargets targets{job->outputPlanes[0].data, job->outputPlanes[0].stride, job->outputPlanes[1].data,
                                  job->outputPlanes[1].stride, job->outputPlanes[2].data, job->outputPlanes[2].stride};
    wexoofx::AlphaTarget alpha{has_alpha ? job->outputAlpha->data : nullptr, has_alpha ? job->outputAlpha->stride : 0};
    if (!wexoofx::rgba_to_planes(rgba.data(), w, h, 3, &targets, has_alpha ? &alpha : nullptr))
      error = "could not read the plug-in's result";
  }
  // The compositor is given no mask when the job is armed, so partial coverage has to be mixed
  // into the output here, from the proxy's own pixels and the rendered ones.
  if (error.empty() && proxy.mask && proxy.mask->data) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const std::uint8_t m = proxy.mask->row(r)[c];
        for (int k = 0; k < 3; ++k)
          job->outputPlanes[k].row(r)[c] = wexoofx::blend_by_coverage(proxy.planes[k].row(r)[c], job->outputPlanes[k].row(r)[c], m);
        if (has_alpha)
          job->outputAlpha->row(r)[c] = wexoofx::blend_by_coverage(proxy.alpha->row(r)[c], job->outputAlpha->row(r)[c], m);
      }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  char line[256];
  // Thousands of pixels are rounded to the nearest: 640 by 480 is 307,200 and logs as 307. An
  // overlong identifier is cut to fit the buffer.
  std::snprintf(line, sizeof line, "render %s %dx%d (%ld kpx) %.1f ms %s", identifier.c_str(), w, h,
                static_cast<long>((static_cast<long>(w) * h + 500) / 1000), ms, error.empty() ? "ok" : "failed");
  platform::log(platform::LogLevel::Info, "ofx-preview", line);
  // Errors can arise after the planes were allocated, so they are cleared; arming then refuses the
  // job because it has fewer than three planes.
  if (!error.empty()) {
    job->outputPlanes.clear();
    job->outputAlpha.reset();
  }
  return error;
}

// Shows a rendered job, provided no newer begin has moved the generation on. False means that
// nothing new was put on screen.
bool OFXJob::armOFXPreviewJob(const std::shared_ptr<WexoOFXPreviewJob>& job) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!job || !doc || job->outputPlanes.size() < 3 || job->generation != previewGeneration_) return false;
  photodoc::RasterCompositor* compositor = session_.tonal().boundCompositor();
  if (!compositor) return false;
  std::vector<const photodoc::Plane8*> planes;
  for (const photodoc::Plane8& plane : job->outputPlanes) planes.push_back(&plane);
  const std::uint64_t before = compositor->generation();
  compositor->set_preview_planes(job->layerId, job->proxy.rect, doc->mode, &doc->color_table, planes,
                                 job->outputAlpha ? &*job->outputAlpha : nullptr);
  // set_preview_planes reports nothing itself, so an unchanged compositor generation is taken as a
  // refusal, and the preview is then not noted as shown.
  if (compositor->generation() == before) return false;
  session_.tonal().notePreviewShown();
  return true;
}

void OFXJob::unloadOFXPlugins() { wexoofx::unload_registered_plugins(); }

int OFXJob::runOFXProbeWithArguments(const std::vector<std::string>& arguments) {
  return wexoofx::run_probe(arguments, stdout, stderr);
}

}  // namespace skiabridge
