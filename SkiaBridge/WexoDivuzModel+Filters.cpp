// Filters through the facade: applying by id, Last Filter and the throttled
// live preview of the visible area.

#include <chrono>
#include <cmath>

#include "SkiaBridge/WexoDivuzCanvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/interface_rects.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/set_error.h"
#include "platform/numbers.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/filters/filter_preview.h"
#include "raster-engine/filters/sksl_preview.h"

namespace skiabridge {

namespace {

constexpr double kFilterPreviewInterval = 0.08;  // seconds between CPU previews

std::string rect_text(const double rect[4]) {
  std::string text = "{{";
  text += platform::format_shortest(rect[0]) + ", " + platform::format_shortest(rect[1]) + "}, {";
  text += platform::format_shortest(rect[2]) + ", " + platform::format_shortest(rect[3]) + "}}";
  return text;
}

}  // namespace

std::uint64_t WexoDivuzModel::activePixelLayerIdOrError(std::string* error) const {
  if (!doc_) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  photodoc::Layer* layer = activeLayer();
  if (!layer || !layer->is_pixel()) {
    platform::set_error(error, "The active layer is not a pixel layer.");
    return 0;
  }
  return layer->id;
}

void WexoDivuzModel::forgetPendingFilterPreview() {
  pendingFilterPreviewTimer_.cancel();
  pendingFilterPreview_ = {};
  lastFilterPreviewKey_.clear();
}

std::vector<std::string> WexoDivuzModel::alphaChannelNames() const {
  std::vector<std::string> names;
  if (doc_)
    for (const photodoc::AlphaChannel& channel : doc_->alpha_channels) names.push_back(channel.name);
  return names;
}

std::optional<photodoc::filters::FilterSpec> WexoDivuzModel::documentFilterSpec(const std::string& filterId) const {
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!spec) return std::nullopt;
  return *spec;
}

const std::vector<photodoc::filters::FilterSpec>& WexoDivuzModel::filterRegistry() {
  return photodoc::filters::effect_catalog();
}

const photodoc::filters::FilterSpec* WexoDivuzModel::filterSpec(const std::string& filterId) {
  return photodoc::filters::find_filter(filterId);
}

bool WexoDivuzModel::applyFilter(const std::string& filterId, const WexoFilterArgsDictionary& args,
                                 std::string* error) {
  if (!doc_ || !history_) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!spec) {
    platform::set_error(error, "Unknown filter.");
    return false;
  }
  if (!photodoc::filters::mode_supports_filters(doc_->mode)) {
    platform::set_error(error, "Filters are not available in Bitmap or Indexed Color mode.");
    return false;
  }
  clearPreview();
  photodoc::filters::FilterArgs converted = convertFilterArgs(*spec, args, doc_.get());
  std::uint64_t layer_id = activePixelLayerIdOrError(error);
  if (layer_id == 0) return false;
  std::string engine_error;
  if (!photodoc::filters::apply_filter(*doc_, *history_, layer_id, spec->id, converted, &engine_error)) {
    platform::set_error(error, engine_error.empty() ? "The filter could not be applied." : engine_error.c_str());
    return false;
  }
  lastFilter_.filter_id = spec->id;
  lastFilter_.args = std::move(converted);
  lastFilterArgs_ = args;
  hasLastFilter_ = true;
  return true;
}

std::string WexoDivuzModel::lastFilterLabel() const {
  return photodoc::filters::last_filter_label(lastFilter_.filter_id.empty() ? nullptr : &lastFilter_.filter_id);
}

bool WexoDivuzModel::applyLastFilter(std::string* error) {
  if (lastFilter_.filter_id.empty()) {
    platform::set_error(error, "No filter has been applied yet.");
    return false;
  }
  if (!doc_ || !history_) {
    platform::set_error(error, "There is no raster document.");
    return false;
  }
  clearPreview();
  std::uint64_t layer_id = activePixelLayerIdOrError(error);
  if (layer_id == 0) return false;
  std::string engine_error;
  if (!photodoc::filters::apply_last_filter(*doc_, *history_, layer_id, lastFilter_, &engine_error)) {
    platform::set_error(error, engine_error.empty() ? "The filter could not be applied." : engine_error.c_str());
    return false;
  }
  return true;
}

double WexoDivuzModel::previewNow() const {
  if (previewClock_) return previewClock_();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WexoDivuzModel::previewFilter(const std::string& filterId, const WexoFilterArgsDictionary& args, double x,
                                   double y, double width, double height) {
  if (activePaintTarget() != 0 || activePixelLayerIdOrError(nullptr) == 0) return false;
  photodoc::RasterCompositor* compositor = boundCompositor();
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  if (!compositor || !spec || !photodoc::filters::mode_supports_filters(doc_->mode)) return false;

  // No shader program exists here: the shader road always declines, so any
  // shader preview goes and the CPU road renders.
  compositor->clear_filter_preview();
  double rect[4] = {x, y, width, height};
  std::string key = filterId + "|" + describeFilterArgs(args) + "|" + rect_text(rect);
  if (key == lastFilterPreviewKey_ && tonal_->previewArmed()) return true;
  double now = previewNow();
  double since = now - lastFilterPreviewAt_;
  if (since < kFilterPreviewInterval) {
    // Held back, but the newest request is rendered when the interval ends,
    // so the preview always settles on the last values asked for.
    pendingFilterPreview_ = {filterId, args, {x, y, width, height}};
    auto remaining = std::chrono::milliseconds(
        static_cast<std::int64_t>(std::ceil((kFilterPreviewInterval - since) * 1000.0)));
    std::weak_ptr<WexoDivuzModel> weak = weak_from_this();
    pendingFilterPreviewTimer_ = platform::Timer::once(remaining, [weak] {
      auto model = weak.lock();
      if (!model || model->pendingFilterPreview_.filterId.empty()) return;
      PendingFilterPreview pending = std::move(model->pendingFilterPreview_);
      model->pendingFilterPreview_ = {};
      model->previewFilter(pending.filterId, pending.args, pending.rect[0], pending.rect[1], pending.rect[2],
                           pending.rect[3]);
    });
    return false;
  }
  pendingFilterPreviewTimer_.cancel();
  pendingFilterPreview_ = {};
  lastFilterPreviewAt_ = now;
  lastFilterPreviewKey_ = key;
  return renderFilterPreview(spec->id, args, rect);
}

bool WexoDivuzModel::renderFilterPreview(const std::string& filterId, const WexoFilterArgsDictionary& args,
                                         const double rect[4]) {
  photodoc::RasterCompositor* compositor = boundCompositor();
  const photodoc::filters::FilterSpec* spec = photodoc::filters::find_filter(filterId);
  std::uint64_t layer_id = activePixelLayerIdOrError(nullptr);
  if (!compositor || !spec || layer_id == 0) return false;
  photodoc::IRect area = irect_from_interface(rect[0], rect[1], rect[2], rect[3]);
  if (area.empty()) area = {0, 0, doc_->height, doc_->width};
  photodoc::filters::FilterArgs converted = convertFilterArgs(*spec, args, doc_.get());
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  photodoc::IRect covered;
  if (!photodoc::filters::preview_into(*doc_, layer_id, spec->id, converted, area, planes, alpha, nullptr,
                                       &covered))
    return false;
  std::vector<const photodoc::Plane8*> pointers;
  for (const photodoc::Plane8& plane : planes) pointers.push_back(&plane);
  std::uint64_t before = compositor->generation();
  compositor->set_preview_planes(layer_id, covered, doc_->mode, &doc_->color_table, pointers,
                                 alpha ? &*alpha : nullptr);
  if (compositor->generation() == before) return false;
  tonal_->notePreviewShown();
  if (filterPreviewInstalled) {
    if (alpha) pointers.push_back(&*alpha);
    filterPreviewInstalled(covered, pointers);
  }
  return true;
}

}  // namespace skiabridge
