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

// Replaces `plane` by a plane of the twin's size (and the plane's channel
// count) holding the high byte of every twin sample; false (plane unchanged)
// when the twin has no data or memory runs out.
bool proxy_from_twin(const Plane16& twin, Plane8& plane);
// Whether every sample of `proxy` is its twin sample's high byte, sizes
// equal and both with data.
bool proxy_matches_twin(const Plane8& proxy, const Plane16& twin);

}  // namespace photodoc
