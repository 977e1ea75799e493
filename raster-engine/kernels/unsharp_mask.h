#pragma once

// Unsharp Mask and High Pass: both blur the rect into the destination
// (gaussian_blur.h), then replace each blurred sample by a value computed
// from the untouched source sample s and its blur b.

#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// Adds amount % of d = s - b back where |d| reaches the threshold (levels
// of the plane's depth; 16-bit planes compare in 8-bit units). Amount must
// be 0…1000 and the threshold 0…255 (0…65535 for 16 bits), checked before
// anything else; radius is the blur's sigma.
template <typename View>
bool unsharp_mask_impl(const View& source, const View& destination, const IRect& rect, double radius,
                       double amount, int threshold, std::string* error);

// s - b around mid-grey (128, or 32896 for 16 bits), clamped.
template <typename View>
bool high_pass_impl(const View& source, const View& destination, const IRect& rect, double radius,
                    std::string* error);

extern template bool unsharp_mask_impl<View8>(const View8&, const View8&, const IRect&, double, double, int,
                                              std::string*);
extern template bool unsharp_mask_impl<View16>(const View16&, const View16&, const IRect&, double, double, int,
                                               std::string*);
extern template bool high_pass_impl<View8>(const View8&, const View8&, const IRect&, double, std::string*);
extern template bool high_pass_impl<View16>(const View16&, const View16&, const IRect&, double, std::string*);

}  // namespace photodoc::fast
