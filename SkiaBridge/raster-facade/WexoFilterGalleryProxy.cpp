/*
 * Keeps a small private document with two layers, a source that holds the reduced pixels and a
 * hidden scratch layer, and renders filter chains on it. initReducedFrom goes through
 * initWithDocument, which reduces the planes and passes them to initWithPlanes, where the document
 * is built. renderChain filters the source, parks the result in the scratch layer so that
 * layer_thumbnail can convert it to RGBA, and empties the scratch layer again. The mutex covers
 * that borrowed use of the scratch layer. parse_filter_chain turns JSON into the effect list that
 * renderChain takes.
 */
#include "SkiaBridge/raster-facade/WexoFilterGalleryProxy.h"

#include <algorithm>
#include <cstring>

#include "raster-engine/filters/filter_effects.h"
#include "raster-engine/filters/gallery_reduction.h"
#include "raster-engine/layers/layer_thumbnails.h"

namespace skiabridge {

namespace {

// Null for an unknown id as well as for a layer of another kind; the is_pixel test is what makes
// the static_cast valid.
photodoc::PixelLayer* pixel_layer(photodoc::DivuzDocument& document, std::uint64_t id) {
  photodoc::Layer* layer = document.layers.find(id);
  return layer != nullptr && layer->is_pixel() ? static_cast<photodoc::PixelLayer*>(layer) : nullptr;
}

}  // namespace

std::vector<photodoc::FilterEffect> parse_filter_chain(const photodoc::json::JsonValue& chain) {
  using photodoc::json::JsonKind;
  std::vector<photodoc::FilterEffect> effects;
  if (chain.kind != JsonKind::array) return effects;
  for (const photodoc::json::JsonValue& item : chain.items) {
    if (item.kind != JsonKind::object) continue;
    const photodoc::json::JsonValue* id = item.find("id");
    if (id == nullptr || id->kind != JsonKind::string || id->string.empty()) continue;
    photodoc::FilterEffect effect;
    effect.id = id->string;
    const photodoc::json::JsonValue* enabled = item.find("enabled");
    // 0 switches the effect off and other numbers switch it on; a missing or non-numeric value, a
    // JSON boolean included, leaves the default of FilterEffect.
    if (enabled != nullptr && enabled->kind == JsonKind::number) effect.on = enabled->number != 0;
    const photodoc::json::JsonValue* args = item.find("args");
    if (args != nullptr && args->kind == JsonKind::object) {
      for (const photodoc::json::JsonMember& member : args->members) {
        if (member.key.empty() || member.value.kind != JsonKind::number) continue;
        effect.params.emplace(member.key, member.value.number);  // the first of duplicate keys holds
      }
    }
    effects.push_back(std::move(effect));
  }
  return effects;
}

WexoFilterGalleryProxy::WexoFilterGalleryProxy() = default;
WexoFilterGalleryProxy::~WexoFilterGalleryProxy() = default;

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initWithPlanes(
    std::vector<photodoc::Plane8>* planes, std::optional<photodoc::Plane8>* alpha, photodoc::Mode mode,
    const photodoc::DivuzDocument* colorTableDocument, std::int64_t reduction) {
  // These checks come before anything is moved, so a caller whose planes are rejected here still
  // has them.
  if (planes == nullptr || planes->empty() || !(*planes)[0].has_data()) return nullptr;
  const std::int32_t rows = (*planes)[0].rows, cols = (*planes)[0].cols;
  for (const photodoc::Plane8& p : *planes) {
    if (p.rows != rows || p.cols != cols) return nullptr;
  }
  // An alpha plane without data counts as no alpha; one with data must match the colour planes in
  // size.
  const bool given_alpha = alpha != nullptr && alpha->has_value() && (*alpha)->has_data();
  if (given_alpha && ((*alpha)->rows != rows || (*alpha)->cols != cols)) return nullptr;
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::DivuzDocument::create(mode, rows, cols, false, 72);
  if (document == nullptr) return nullptr;
  if (colorTableDocument != nullptr) document->color_table = colorTableDocument->color_table;
  photodoc::PixelLayer* source = document->background_layer();
  if (source == nullptr) return nullptr;
  source->planes = std::move(*planes);
  // A moved-from vector may hold anything, so it is cleared to keep the promise that the caller's
  // vector ends up empty.
  planes->clear();
  if (given_alpha) {
    source->alpha = std::move(**alpha);
    alpha->reset();
    source->background = false;
  } else {
    source->alpha.reset();
    source->background = true;
  }
  source->drop_deep_planes();
  source->bounds = {0, 0, rows, cols};
  photodoc::PixelLayer* scratch =
      photodoc::add_empty_pixel_layer(*document, "Gallery result", {0, 0, rows, cols}, source->id);
  if (scratch == nullptr) return nullptr;
  scratch->visible = false;
  scratch->planes.clear();  // it holds pixels only during a render
  scratch->alpha.reset();
  scratch->bounds = {0, 0, 0, 0};

  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<WexoFilterGalleryProxy> proxy(new WexoFilterGalleryProxy());
  // The layers are remembered by id and looked up again for each use, so no pointer into the
  // document's layer list is kept.
  proxy->sourceLayerId_ = source->id;
  proxy->scratchLayerId_ = scratch->id;
  proxy->document_ = std::move(document);
  proxy->hasAlpha_ = given_alpha;
  proxy->width_ = cols;
  proxy->height_ = rows;
  // At least 1, so that the product formed in initReducedFrom cannot become zero.
  proxy->reduction_ = std::max<std::int64_t>(1, reduction);
  return proxy;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initWithDocument(
    const photodoc::DivuzDocument& document, const photodoc::PixelLayer& layer, std::int64_t maxDim) {
  if (layer.planes.empty() || layer.bounds.empty()) return nullptr;
  const std::int64_t f = photodoc::filters::gallery_reduction_factor(layer.bounds.width(), layer.bounds.height(), maxDim);
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  const photodoc::Plane8* layer_alpha = layer.alpha && layer.alpha->has_data() ? &*layer.alpha : nullptr;
  if (!photodoc::filters::reduce_for_gallery(layer.planes, layer_alpha, f, planes, alpha)) return nullptr;
  return initWithPlanes(&planes, &alpha, document.mode, &document, f);
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::initReducedFrom(const WexoFilterGalleryProxy& other,
                                                                                std::int64_t maxDim) {
  // Locks the proxy that is read, not the new one, which no other thread can reach yet.
  std::lock_guard<std::mutex> lock(other.mutex_);
  if (other.document_ == nullptr) return nullptr;
  const photodoc::PixelLayer* source = pixel_layer(*other.document_, other.sourceLayerId_);
  if (source == nullptr) return nullptr;
  std::shared_ptr<WexoFilterGalleryProxy> proxy = initWithDocument(*other.document_, *source, maxDim);
  // initWithDocument knows only its own step, so the factors are multiplied: a proxy reduced by 2
  // and then by 3 stands at 6 against the full-size layer.
  if (proxy != nullptr) proxy->reduction_ *= other.reduction_;
  return proxy;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoFilterGalleryProxy::proxyScaledToMaxDim(std::int64_t maxDim) const {
  return initReducedFrom(*this, maxDim);
}

std::optional<std::vector<std::uint8_t>> WexoFilterGalleryProxy::renderChain(
    const std::vector<photodoc::FilterEffect>& chain, std::int32_t* outWidth, std::int32_t* outHeight,
    std::int32_t* outOriginX, std::int32_t* outOriginY, std::string* error) {
  for (std::int32_t* out : {outWidth, outHeight, outOriginX, outOriginY}) {
    if (out != nullptr) *out = 0;
  }
  if (document_ == nullptr) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  const photodoc::PixelLayer* source = pixel_layer(*document_, sourceLayerId_);
  photodoc::PixelLayer* scratch = pixel_layer(*document_, scratchLayerId_);
  if (source == nullptr || scratch == nullptr) return std::nullopt;

  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  // Stays at the source's bounds for an empty chain, which makes the reported origin 0, 0.
  photodoc::IRect rendered = source->bounds;
  if (chain.empty()) {
    // Cloned, because the planes are moved into the scratch layer below and the source must
    // survive for the next render.
    for (const photodoc::Plane8& p : source->planes) {
      planes.push_back(p.clone());
      if (!planes.back().has_data()) return std::nullopt;
    }
    if (source->alpha && source->alpha->has_data()) {
      alpha = source->alpha->clone();
      if (!alpha->has_data()) return std::nullopt;
    }
  } else {
    std::vector<const photodoc::FilterEffect*> effects;
    // The pointers refer to the caller's chain, which outlives this call.
    for (const photodoc::FilterEffect& effect : chain) effects.push_back(&effect);
    std::string message;
    if (!photodoc::filters::render_filter_effects(*document_, *source, effects, nullptr, planes, alpha, &rendered,
                                                   &message)) {
      if (error != nullptr) *error = message.empty() ? "The filter chain could not be rendered." : message;
      return std::nullopt;
    }
  }
  if (planes.empty() || !planes[0].has_data()) return std::nullopt;

  const std::int32_t rows = planes[0].rows, cols = planes[0].cols;
  scratch->planes = std::move(planes);
  scratch->alpha = std::move(alpha);
  // The scratch layer starts at 0, 0 even when the result spread past the source's edges; that
  // shift is reported only through the origin outputs.
  scratch->bounds = {0, 0, rows, cols};
  std::vector<std::uint8_t> rgba;
  std::int32_t w = 0, h = 0;
  const bool converted = photodoc::layer_thumbnail(*document_, scratchLayerId_, cols, rows, rgba, &w, &h, false);
  // Emptied before the result is judged, so a failed conversion leaves no pixels behind either.
  scratch->planes.clear();
  scratch->alpha.reset();
  scratch->bounds = {0, 0, 0, 0};
  if (!converted || w < 1 || h < 1 || rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return std::nullopt;
  // Cuts any surplus, so the returned size is exactly w × h × 4 bytes.
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (outWidth != nullptr) *outWidth = w;
  if (outHeight != nullptr) *outHeight = h;
  // If a blur widens bounds starting at 0 to start at -5, the origin is 0 - (-5) = 5: the source
  // begins five pixels into the result.
  if (outOriginX != nullptr) *outOriginX = source->bounds.left - rendered.left;
  if (outOriginY != nullptr) *outOriginY = source->bounds.top - rendered.top;
  return rgba;
}

}  // namespace skiabridge
