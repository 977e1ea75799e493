#pragma once

// Offset: the plane shifted by whole rows and columns, what is uncovered
// filled by a background value, the repeated edge or the opposite side.
// Shifts are taken against the whole source plane, so a rect inside the
// plane shows the real neighbouring samples where they exist.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

enum class OffsetEdge : std::int32_t { background = 0, repeat = 1, wrap = 2 };

// Destination (r, c) takes source (rect.top + r - down, rect.left + c -
// right), placed by `edge`. An edge above 2 fails with "unknown Offset edge
// mode".
template <typename View>
bool offset_impl(const View& source, const View& destination, const IRect& rect, int down, int right, OffsetEdge edge,
                 typename SampleTraits<View>::Sample background, std::string* error);

extern template bool offset_impl<View8>(const View8&, const View8&, const IRect&, int, int, OffsetEdge, std::uint8_t,
                                        std::string*);
extern template bool offset_impl<View16>(const View16&, const View16&, const IRect&, int, int, OffsetEdge,
                                         std::uint16_t, std::string*);

}  // namespace photodoc::fast
