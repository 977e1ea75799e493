#pragma once

// Every still render the raster facade asks for: the render driver plus the
// dialog's section mix (each group of parameters faded between its set
// values and its defaults by extra renders kept in a small cache) and the
// global mix between the effect and the untouched picture.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"

namespace wexoofx {

// The renders with one section left at its defaults, least recently used
// first out; touched only under instance_mutex.
class SectionCache {
 public:
  static constexpr std::size_t kMaxEntries = 6;
  static constexpr std::uint64_t kMaxBytes = 201326592;
  static constexpr std::uint64_t kMaxEntryBytes = 100663296;

  static void clear();
  static std::size_t entries();
  static std::uint64_t bytes();
};

// Renders in place; `error` empty on success; `defined` (optional) as
// render_plugin gives it. The caller holds no lock or registry_mutex.
void render_mixed(std::string& error, const FoundPlugin& plugin, float* pixels, int width, int height, bool has_alpha,
                  const nlohmann::json& params, const std::optional<RenderView>& view, PixelRect* defined = nullptr);

// A digest of every byte of the picture and its size.
std::uint64_t picture_digest(const float* pixels, int width, int height);

}  // namespace wexoofx
