#pragma once

// CMYK rows (ink inverted: 255 is no ink) to display RGB rows.

#include <cstdint>

namespace photodoc {

namespace color {
class CmykProfile;
}

// Through `profile`, or the built-in profile when null.
void cmyk_rows_to_rgb(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                      const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                      int n, const color::CmykProfile* profile);

}  // namespace photodoc
