// The Filter Gallery's side of the raster model: the gallery's filters, the
// layer it works on, its preview proxy, and the two commits of a chain:
// destructively into the pixels, or appended to the layer's filter effects.

#include <algorithm>
#include <utility>

#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/set_error.h"
#include "raster-engine/actions/json_value.h"
#include "raster-engine/filters/filter_chain.h"

namespace skiabridge {

namespace {

// The first enabled effect that names no catalogue filter; null when none.
const photodoc::FilterEffect* first_unknown(const std::vector<photodoc::FilterEffect>& effects) {
  // Effects that are switched off are skipped, so an unknown id on one of them does not block the
  // chain. The result points into the caller's vector and is valid only as long as that vector is.
  for (const photodoc::FilterEffect& effect : effects)
    if (effect.on && !photodoc::filters::find_filter(effect.id)) return &effect;
  return nullptr;
}

}  // namespace

std::vector<photodoc::FilterEffect> WexoDivuzModel::parseFilterChain(const nlohmann::json& chain) {
  // Input that is not an array gives the same empty list as text that fails to parse, so callers
  // cannot tell the two apart.
  if (!chain.is_array()) return {};
  // The gallery and scripts write "enabled" as a boolean; the parser reads
  // numbers, so a switched-off effect would run.
  nlohmann::json entries = chain;
  // Works on the copy, leaving the caller's JSON alone. An "enabled" of false becomes 0 and true
  // becomes 1; numbers and absent keys stay as they are.
  for (nlohmann::json& entry : entries) {
    if (!entry.is_object()) continue;
    auto enabled = entry.find("enabled");
    if (enabled != entry.end() && enabled->is_boolean()) *enabled = enabled->get<bool>() ? 1 : 0;
  }
  // The replace handler substitutes invalid UTF-8, where the default handler would throw from
  // dump.
  const std::string text = entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  photodoc::json::JsonValue value;
  if (!photodoc::json::parse_json_document(text, &value)) return {};
  return parse_filter_chain(value);
}

const std::vector<const photodoc::filters::FilterSpec*>& WexoDivuzModel::filterGalleryRegistry() {
  // Built once on the first call and shared afterwards. An entry is kept only if filterSpec also
  // knows its id, and it is filterSpec's pointer that is stored.
  static const std::vector<const photodoc::filters::FilterSpec*> registry = [] {
    std::vector<const photodoc::filters::FilterSpec*> out;
    for (const photodoc::filters::FilterSpec* spec : photodoc::filters::gallery_filters())
      if (spec && filterSpec(spec->id)) out.push_back(filterSpec(spec->id));
    return out;
  }();
  return registry;
}

// The checks run from document to mode to paint target to layer, and the first failure supplies
// the message. The returned layer still belongs to the document, so callers must not delete it.
photodoc::PixelLayer* WexoDivuzModel::galleryTargetLayer(std::string* error) const {
  if (!doc_ || !history_) {
    platform::set_error(error, "There is no raster document.");
    return nullptr;
  }
  if (!photodoc::filters::mode_supports_filters(doc_->mode)) {
    platform::set_error(error, "Filters are not available in Bitmap or Indexed Color mode.");
    return nullptr;
  }
  if (activePaintTarget() != 0) {
    platform::set_error(error,
                        "The Filter Gallery works on a layer's pixels: target the layer, not its mask or channel.");
    return nullptr;
  }
  photodoc::Layer* layer = activeLayer();
  auto* pixels = layer && layer->is_pixel() ? static_cast<photodoc::PixelLayer*>(layer) : nullptr;
  if (!pixels || pixels->planes.empty()) {
    platform::set_error(error, "Select a pixel layer first.");
    return nullptr;
  }
  return pixels;
}

std::shared_ptr<WexoFilterGalleryProxy> WexoDivuzModel::filterGalleryProxyWithMaxDim(std::int64_t maxDim) const {
  // Passing null for the error drops the reason; the caller just gets a null proxy.
  photodoc::PixelLayer* layer = galleryTargetLayer(nullptr);
  if (!layer) return nullptr;
  return WexoFilterGalleryProxy::initWithDocument(*doc_, *layer, maxDim);
}

bool WexoDivuzModel::applyFilterChain(const nlohmann::json& chain, const std::string& label, std::string* error) {
  photodoc::PixelLayer* layer = galleryTargetLayer(error);
  if (!layer) return false;
  // Comes after the target check, so a refused call leaves the preview standing, and before the
  // filters run on the document.
  clearPreview();
  const std::vector<photodoc::FilterEffect> effects = parseFilterChain(chain);
  std::string why;
  const bool ok = photodoc::filters::apply_filter_chain(*doc_, *history_, layer->id, effects,
                                                        label.empty() ? "Filter Gallery" : label, &why);
  if (!ok) platform::set_error(error, why.empty() ? std::string("The Filter Gallery could not be applied.") : why);
  return ok;
}

bool WexoDivuzModel::addSmartFilterChain(const nlohmann::json& chain, std::string* error) {
  photodoc::PixelLayer* layer = galleryTargetLayer(error);
  if (!layer) return false;
  const std::vector<photodoc::FilterEffect> effects = parseFilterChain(chain);
  // The whole chain is refused on one unknown enabled effect, before anything is written. This is
  // also what lets the loop below dereference find_filter without a null test.
  if (const photodoc::FilterEffect* unknown = first_unknown(effects)) {
    platform::set_error(error, "The Filter Gallery has no filter \u201C" + unknown->id + "\u201D.");
    return false;
  }
  std::vector<const photodoc::FilterEffect*> kept;
  for (const photodoc::FilterEffect& effect : effects)
    if (effect.on) kept.push_back(&effect);
  if (kept.empty()) {
    platform::set_error(error, "Nothing to add: every effect of the gallery is switched off.");
    return false;
  }
  // A local dictionary, so a return before setLayerEffects leaves the layer's effects as they
  // were.
  WexoLayerEffectsDictionary d = layerEffects(layer->id).value_or(WexoLayerEffectsDictionary{});
  std::int64_t first = 0;
  // A missing or negative stored count is treated as 0.
  if (auto n = effect_integer(d, "flt.n")) first = std::max<std::int64_t>(0, *n);
  const auto count = first + static_cast<std::int64_t>(kept.size());
  if (count > kMaxFilterEffects) {
    platform::set_error(error, "A layer holds at most " + std::to_string(kMaxFilterEffects) + " filter effects.");
    return false;
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const photodoc::FilterEffect& effect = *kept[k];
    // New effects are numbered after the existing ones: with two stored and two kept, the keys
    // start with "flt.2." and "flt.3.", and "flt.n" becomes 4.
    const std::string prefix = "flt." + std::to_string(first + static_cast<std::int64_t>(k)) + ".";
    d[prefix + "on"] = true;
    d[prefix + "ps"] = photodoc::filters::find_filter(effect.id)->psCommand;
    d[prefix + "id"] = effect.id;
    for (const auto& [name, value] : effect.params) d[prefix + "v." + name] = value;
  }
  d["flt.n"] = static_cast<std::int32_t>(count);

  std::vector<std::int32_t> stored;
  if (auto n = effect_integer(d, "ord.n")) {
    // The clamp bounds the loop whatever count is stored; positions without an entry are skipped.
    const std::int64_t length = std::clamp<std::int64_t>(*n, 0, 4096);
    for (std::int64_t k = 0; k < length; ++k)
      if (auto entry = effect_integer(d, "ord." + std::to_string(k))) stored.push_back(static_cast<std::int32_t>(*entry));
  }
  // Normalized against the old count, because the new ids are inserted by hand below.
  std::vector<std::int32_t> order = photodoc::normalize_effect_order(stored, static_cast<std::int32_t>(first));
  // Picks the place before the first filter id or id 9, whichever comes first, or the end if there
  // is neither.
  auto at = std::find_if(order.begin(), order.end(),
                         [](std::int32_t id) { return id >= photodoc::kFirstFilterEffectId || id == 9; });
  std::vector<std::int32_t> added;
  // Counts down, so the last effect of the chain lands first. With first 2 and count 4, the ids at
  // offsets 3 and 2 go in, in that order, ahead of the existing filter ids.
  for (std::int64_t i = count - 1; i >= first; --i)
    added.push_back(photodoc::kFirstFilterEffectId + static_cast<std::int32_t>(i));
  order.insert(at, added.begin(), added.end());
  // Clears the old order keys first, so no stale entry survives beyond the new length. Continuing
  // from erase's return value keeps the iterator valid.
  for (auto it = d.begin(); it != d.end();) it = it->first.starts_with("ord.") ? d.erase(it) : std::next(it);
  d["ord.n"] = static_cast<std::int32_t>(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) d["ord." + std::to_string(k)] = order[k];

  const std::string label = "Filter Gallery";
  return setLayerEffects(layer->id, d, &label, error);
}

}  // namespace skiabridge
