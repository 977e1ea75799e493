/*
 * Resolves a font request to a typeface and wraps it in a sized font. A request is reduced to a
 * cache key; on a miss the font manager's match gets synthetic styling, then axis coordinates, and
 * is stored. Faces with an optical size axis go through a second lookup under a longer key. Fonts
 * and axis listings take the same path, so they share the cached faces. The cache locks per call,
 * not across a lookup and the store after it: two threads may build the same face, and the later
 * store replaces the earlier.
 */
#include "vector-engine/text/text_engine.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace svgscene {

namespace {

constexpr AxisTag kWdth = make_axis_tag('w', 'd', 't', 'h');
constexpr AxisTag kOpsz = make_axis_tag('o', 'p', 's', 'z');

// The cache key and the style given to the font manager both use these normalised values, so
// requests that mean the same style share one entry: weights 0 and 400 both become 400.
std::int32_t normal_weight(std::int32_t weight) { return weight < 1 ? 400 : (weight >= 1000 ? 1000 : weight); }
std::int32_t normal_width(std::int32_t width) { return width < 1 ? 1 : (width > 9 ? 9 : width); }
std::int32_t normal_slant(std::int32_t slant) { return slant == 1 || slant == 2 ? slant : 0; }

// C's "%.9g", without the locale.
void append_g9(std::string& out, double value) { out += platform::format_general(value, 9); }

}  // namespace

// True with a null `out` is a valid hit: a failed match is remembered too, so the return value,
// not the pointer, tells a miss.
bool TextEngine::TypefaceCache::find(const std::string& key, TypefaceRef& out) {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  // Splicing relinks the node without moving it, so the iterators and string views in the index
  // stay valid.
  recency_.splice(recency_.begin(), recency_, it->second);
  out = it->second->second;
  return true;
}

void TextEngine::TypefaceCache::put(const std::string& key, TypefaceRef typeface) {
  std::lock_guard<std::mutex> lock(lock_);
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->second = std::move(typeface);
    recency_.splice(recency_.begin(), recency_, it->second);
    return;
  }
  recency_.emplace_front(key, std::move(typeface));
  // The index key is a view of the string inside the list node, so the node has to exist first.
  index_.emplace(recency_.front().first, recency_.begin());
  while (recency_.size() > kCapacity) {
    // Erased before the node is popped, because the index key views that node's string.
    index_.erase(recency_.back().first);
    recency_.pop_back();
  }
}

std::size_t TextEngine::TypefaceCache::size() const {
  std::lock_guard<std::mutex> lock(lock_);
  return recency_.size();
}

// Example: the default request gives "Sans400,5,0,100", and a wght of 650 appends "wght=650".
// Size, spacing and scale are left out, since they don't affect the face stored under this key.
std::string typeface_cache_key(const TextFont& request) {
  std::string key = request.family;
  key += std::to_string(normal_weight(request.weight));
  key += ',';
  key += std::to_string(normal_width(request.width));
  key += ',';
  key += std::to_string(normal_slant(request.slant));
  key += ',';
  append_g9(key, request.stretch);
  for (const FontVariation& v : request.variations) {
    key += axis_tag_string(v.tag);
    key += '=';
    append_g9(key, v.value);
  }
  return key;
}

TextEngine::TextEngine() {
  font_mgr = wexofont::WebKitCompatFontMgr::create();
  if (font_mgr) shaper = std::make_unique<TextShaper>(font_mgr);
}

TextEngine::~TextEngine() = default;

TypefaceRef TextEngine::typeface(const TextFont& request) {
  if (!font_mgr) return nullptr;
  const std::string key = typeface_cache_key(request);
  TypefaceRef face;
  if (!cache.find(key, face)) {
    const wexofont::FontStyle style{normal_weight(request.weight), normal_width(request.width),
                                    normal_slant(request.slant)};
    face = font_mgr->legacy_make_typeface(request.family, style);
    // An empty family list asks for the default family in the same style.
    if (!face) face = font_mgr->legacy_make_typeface({}, style);
    face = with_synthetic_style(std::move(face), style);
    face = apply_request_variations(std::move(face), request);
    cache.put(key, face);
  }
  // Only faces with an optical size axis differ by size, so only they are
  // kept once per size.
  VariationAxis optical;
  double current = 0;
  if (!face || !face->find_axis(kOpsz, &optical, &current) || optical_size_is_set(request)) return face;
  // A NaN size would pass through the clamp unchanged and end up in the key and the coordinates.
  if (!std::isfinite(request.size)) return face;
  // On an axis from 8 to 144, a size of 200 becomes 144, so larger sizes share one entry.
  const double size = std::clamp(request.size, optical.min, optical.max);
  if (static_cast<float>(size) == static_cast<float>(current)) return face;
  std::string sized_key = key;
  sized_key += "@opsz=";
  append_g9(sized_key, size);
  TypefaceRef sized;
  if (cache.find(sized_key, sized)) return sized;
  sized = face->clone_with_variations({{kOpsz, static_cast<float>(size)}});
  // When cloning fails the unsized face is stored under the sized key, so the attempt isn't
  // repeated on each call.
  if (!sized) sized = face;
  cache.put(sized_key, sized);
  return sized;
}

bool optical_size_is_set(const TextFont& request) {
  return std::any_of(request.variations.begin(), request.variations.end(),
                     [](const FontVariation& v) { return v.tag == kOpsz; });
}

TypefaceRef with_synthetic_style(TypefaceRef face, const wexofont::FontStyle& style) {
  if (!face) return face;
  bool weight_axis = false;
  bool slant_axis = false;
  for (const VariationAxis& axis : face->variation_axes()) {
    weight_axis = weight_axis || axis.tag == make_axis_tag('w', 'g', 'h', 't');
    slant_axis = slant_axis || axis.tag == make_axis_tag('s', 'l', 'n', 't') || axis.tag == make_axis_tag('i', 't', 'a', 'l');
  }
  // Weight 700 asked of a face of class 400 is emboldened; asked of a face of class 600 it is not.
  const bool bold = style.weight >= 600 && !weight_axis && face->weight_class() < 600;
  const bool oblique = style.slant != 0 && !slant_axis && !face->slanted();
  if (!bold && !oblique) return face;
  return face->clone_with_synthetic(bold, oblique);
}

TypefaceRef apply_request_variations(TypefaceRef face, const TextFont& request) {
  if (!face) return face;
  std::vector<FontVariation> coords = request.variations;
  const bool explicit_width =
      std::any_of(coords.begin(), coords.end(), [](const FontVariation& v) { return v.tag == kWdth; });
  if (request.stretch > 0 && request.stretch != 100 && !explicit_width) {
    for (const VariationAxis& axis : face->variation_axes()) {
      if (axis.tag != kWdth) continue;
      // An axis that ends below 50 is not in percent: no coordinate for it.
      if (axis.max >= 50) coords.push_back({kWdth, static_cast<float>(request.stretch)});
      break;
    }
  }
  if (coords.empty()) return face;
  // Coordinates keep their written order, with the derived width last. If cloning fails, the face
  // is used unvaried.
  TypefaceRef clone = face->clone_with_variations(coords);
  return clone ? clone : face;
}

Font TextEngine::make_font(const TextFont& request) {
  return Font(typeface(request), request.size, edging.load(std::memory_order_relaxed));
}

std::vector<VariationAxis> TextEngine::variation_axes(const std::string& family, std::int32_t weight,
                                                      std::int32_t slant) {
  if (!font_mgr || family.empty()) return {};
  // The size stays at the default 24, which picks the instance of a face with an optical size
  // axis.
  TextFont request;
  request.family = family;
  request.weight = weight;
  request.slant = slant;
  const TypefaceRef face = typeface(request);
  if (!face) return {};
  return face->variation_axes();
}

}  // namespace svgscene
