#pragma once

// Whether an ICC profile of an RGB or grey colour model uses the BT.2100
// transfer (PQ or HLG): its 'cicp' tag says so, or, without one, its tone
// curves follow PQ's EOTF or HLG's inverse OETF.

#include <cstdint>
#include <span>

namespace photodoc::color {

// False for bytes that are no profile, or a profile of another colour model
// than the one asked for (RGB when `rgb`, else grey).
bool profile_uses_bt2100_transfer(std::span<const std::uint8_t> icc, bool rgb);

}  // namespace photodoc::color
