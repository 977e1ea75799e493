/*
 * Renders a plug-in over a picture in place and then fades the result back towards partial or
 * untouched versions of it. render_mixed first renders with the whole parameter set, then, for a
 * section below full mix, renders the saved input again without that section's parameters and
 * interpolates the two pictures. These extra renders live in one file-wide cache, keyed by
 * plug-in, size, view, picture digest and parameters. A last blend with the saved input applies
 * the global mix.
 */
#include "SkiaBridge/wexoofx/section_mix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/trace.h"

namespace wexoofx {

namespace {

struct CacheEntry {
  std::string key;
  std::vector<float> pixels;
  std::uint64_t last_use = 0;
};

std::vector<CacheEntry> cache;
// Sum of the pixel bytes held in `cache`; it must change with each push and erase, because
// eviction tests it.
std::uint64_t cache_bytes = 0;
// Stepped on a hit and on an insert, so the smallest last_use marks the entry left unused for
// longest.
std::uint64_t use_counter = 0;

}  // namespace

void SectionCache::clear() {
  std::lock_guard lock(instance_mutex);
  cache.clear();
  cache_bytes = 0;
}

std::size_t SectionCache::entries() { return cache.size(); }
std::uint64_t SectionCache::bytes() { return cache_bytes; }

std::uint64_t picture_digest(const float* pixels, int width, int height) {
  // FNV-1a over 64-bit words: every float counts, so an edit anywhere misses.
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint64_t word) { h = (h ^ word) * 1099511628211ull; };
  // The size goes in first, so a 2x8 and a 4x4 picture with the same bytes start from different
  // states.
  mix(static_cast<std::uint32_t>(width));
  mix(static_cast<std::uint32_t>(height));
  const std::size_t floats = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  std::size_t i = 0;
  for (; i + 8 <= floats * 4; i += 8) {
    std::uint64_t word;
    // Copied out because the pixels are aligned for float, not necessarily for a 64-bit word.
    std::memcpy(&word, bytes + i, 8);
    mix(word);
  }
  for (; i < floats * 4; ++i) mix(bytes[i]);
  return h;
}

void render_mixed(std::string& error, const FoundPlugin& plugin, float* pixels, int width, int height, bool has_alpha,
                  const nlohmann::json& params, const std::optional<RenderView>& view, PixelRect* defined) {
  error.clear();
  const nlohmann::json* sections = nullptr;
  if (params.is_object())
    if (auto it = params.find("wexo.section_mix"); it != params.end() && it->is_array() && !it->empty())
      sections = &*it;
  // Here the driver gets params whole, "wexo.mix" included, and nothing is blended in this
  // function.
  if (!sections || width < 1 || height < 1 || !pixels) {
    error = render_plugin(plugin, pixels, width, height, has_alpha, params, view, defined);
    return;
  }
  // Held to the end, across the renders, because `other` may point into the cache.
  std::lock_guard lock(instance_mutex);
  const std::size_t floats = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // Room for two more copies, the saved input and one bypassed render: 1920x1080 takes 33,177,600
  // bytes each, so 66,355,200 are asked for.
  if (!fits_in_memory(floats * 4 * 2)) {
    error = "not enough memory for the OpenFX pixel buffers";
    return;
  }
  const std::vector<float> input(pixels, pixels + floats);
  const float mix = global_mix(params);
  nlohmann::json base = params;
  // Without these two keys the global mix is applied once, at the end, and changing it alone still
  // finds the cached renders.
  base.erase("wexo.section_mix");
  base.erase("wexo.mix");
  const RenderView v = view.value_or(RenderView{0, 0, 0, 0, 1});
  // Views that print alike share a cache key: origins 10.0001 and 10.0004 both give 10.000.
  char view_text[160];
  std::snprintf(view_text, sizeof view_text, "%.3f/%.3f/%.5f/%.1fx%.1f", v.origin_x, v.origin_y, v.scale, v.full_width,
                v.full_height);
  char digest[20];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(picture_digest(input.data(), width, height)));

  error = render_plugin(plugin, pixels, width, height, has_alpha, base, view, defined);
  if (!error.empty()) return;

  int bypassed = 0, hits = 0;
  std::string summary;
  const std::uint64_t size = floats * 4;
  for (const nlohmann::json& section : *sections) {
    if (!section.is_object()) continue;
    auto m_it = section.find("mix");
    auto p_it = section.find("params");
    if (m_it == section.end() || !m_it->is_number() || !(m_it->get<double>() < 1) || p_it == section.end() ||
        !p_it->is_array())
      continue;
    const std::string key = section.contains("key") && section["key"].is_string() ? section["key"].get<std::string>() : "?";
    const std::string off = section.contains("off") && section["off"].is_string() ? section["off"].get<std::string>() : "";
    nlohmann::json bypass = base;
    for (const auto& name : *p_it)
      if (name.is_string()) bypass.erase(name.get<std::string>());
    if (!off.empty()) bypass[off] = nlohmann::json::array({0});
    // nlohmann's objects iterate in ascending key order.
    std::string cache_key = plugin.identifier + "|" + std::to_string(width) + "x" + std::to_string(height) +
                            (has_alpha ? "|a" : "|-") + "|" + view_text + "|" + digest + "|";
    for (auto it = bypass.begin(); it != bypass.end(); ++it) cache_key += it.key() + "=" + it.value().dump() + ";";

    const std::vector<float>* other = nullptr;
    for (CacheEntry& entry : cache)
      if (entry.pixels.size() == floats && entry.key == cache_key) {
        entry.last_use = ++use_counter;
        ++hits;
        other = &entry.pixels;
        break;
      }
    std::vector<float> rendered;
    if (!other) {
      // Starts from the untouched picture, since `pixels` already holds the effect.
      rendered = input;
      error = render_plugin(plugin, rendered.data(), width, height, has_alpha, bypass, view);
      if (!error.empty()) return;
      ++bypassed;
      if (size >= 1 && size <= SectionCache::kMaxEntryBytes) {
        // An entry is at most half of kMaxBytes, so evicting always makes room. At 33,177,600
        // bytes each, six entries take 199,065,600 and the count limit is met first.
        while (!cache.empty() && (cache.size() >= SectionCache::kMaxEntries || cache_bytes + size > SectionCache::kMaxBytes)) {
          auto oldest = std::min_element(cache.begin(), cache.end(),
                                         [](const CacheEntry& a, const CacheEntry& b) { return a.last_use < b.last_use; });
          cache_bytes -= oldest->pixels.size() * 4;
          cache.erase(oldest);
        }
        cache.push_back({cache_key, rendered, ++use_counter});
        cache_bytes += size;
      }
      other = &rendered;
    }
    const float m = std::max(0.0f, static_cast<float>(m_it->get<double>()));
    const float* b = other->data();
    // Sections fold in order, each onto the result so far. A full render of 1.0 and a bypassed one
    // of 0.6 at m = 0.25 give 0.25 + 0.45 = 0.70.
    for (std::size_t i = 0; i < floats; ++i) pixels[i] = pixels[i] * m + b[i] * (1.0f - m);
    char percent[32];
    std::snprintf(percent, sizeof percent, " = %.0f %%", static_cast<double>(m) * 100);
    summary += (summary.empty() ? "" : "; ") + key + percent;
  }
  if (mix < 1.0f)
    for (std::size_t i = 0; i < floats; ++i) pixels[i] = pixels[i] * mix + input[i] * (1.0f - mix);
  char line[512];
  std::snprintf(line, sizeof line, ": section mix %s — %d bypassed render(s), %d from the cache (%zu entr%s, %.0f MB); global mix %.0f %%",
                summary.empty() ? "none" : summary.c_str(), bypassed, hits, cache.size(),
                cache.size() == 1 ? "y" : "ies", static_cast<double>(cache_bytes) / 1048576.0,
                static_cast<double>(mix) * 100);
  host_log("render " + plugin.identifier + " " + std::to_string(width) + "x" + std::to_string(height) + line);
  error.clear();
}

}  // namespace wexoofx
