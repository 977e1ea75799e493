/*
 * Hands CMYK rows to the colour library's 8-bit row converter with the arguments in the same
 * order, a null profile included.
 */
#include "raster-engine/compositor/cmyk_rows.h"

#include "raster-colour/cmyk_profile.h"

namespace photodoc {

void cmyk_rows_to_rgb(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                      const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                      int n, const color::CmykProfile* profile) {
  color::cmyk_to_rgb_row_u8(c, m, y, k, r, g, b, n, profile);
}

}  // namespace photodoc
