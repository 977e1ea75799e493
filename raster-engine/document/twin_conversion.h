#pragma once

// Row kernels between 8-bit proxies and their 16-bit twins: a twin sample is
// the byte x 257, a proxy byte is the twin's high byte.

#include <cstddef>
#include <cstdint>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

void widen_row(const std::uint8_t* src, std::uint16_t* dst, std::size_t n);
void narrow_row(const std::uint16_t* src, std::uint8_t* dst, std::size_t n);
// Rewrites a twin sample only where the byte `now` differs from `before`,
// so samples whose byte did not change keep their low byte.
void widen_changed_row(const std::uint8_t* now, const std::uint8_t* before, std::uint16_t* twin, std::size_t n);

// `rect` (plane coordinates) clipped to both planes; nothing when either has
// no data. Large areas run in row bands on the worker pool.
void widen_rect(const Plane8& proxy, Plane16& twin, const IRect& rect);
void narrow_rect(const Plane16& twin, Plane8& proxy, const IRect& rect);

}  // namespace photodoc
