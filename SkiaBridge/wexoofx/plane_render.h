#pragma once

// The pixel road of applying a plug-in to a raster document: one or three
// colour planes (or one channel) and an optional transparency plane, 8 or 16
// bits, turned into the float RGBA buffer, rendered, and written back inside
// the region, blended by the selection's coverage.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/registry.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/selection.h"

namespace wexoofx {

// A plane's sample (0, 0) and its row stride in samples; exactly one of the
// two data pointers is set.
struct PlaneView {
  std::uint8_t* data8 = nullptr;
  std::uint16_t* data16 = nullptr;
  std::int64_t stride = 0;
};

// `origin`: document rectangle of the planes' sample (0, 0) and the frame
// size; `region` inside it. Writes only inside the region; false with a
// sentence, leaving the planes as they were, on failure.
// With a waiter, the plug-in renders on a thread of its own while the
// waiter runs on the calling thread until its `done` answers true; the
// planes are read before and written after, on the calling thread.
using RenderWaiter = std::function<void(const std::function<bool()>& done)>;
bool render_planes(const photodoc::Selection& selection, const std::vector<PlaneView>& planes,
                   const std::optional<PlaneView>& transparency, const photodoc::IRect& origin,
                   const photodoc::IRect& region, const FoundPlugin& plugin, const nlohmann::json& params,
                   std::string& error, const RenderWaiter& waiter = nullptr);

// The selection blend of one 8-bit sample: coverage 0 keeps `old`, 255 takes `now`.
std::uint8_t blend_by_coverage(std::uint8_t old, std::uint8_t now, std::uint8_t coverage);
std::uint16_t blend_by_coverage16(std::uint16_t old, std::uint16_t now, std::uint8_t coverage);

}  // namespace wexoofx
