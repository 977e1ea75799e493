#include "raster-engine/compositor/cmyk_rows.h"

namespace photodoc {

// Until the colour engine's press profile is linked in, inks combine as ideal
// subtractive filters.
void cmyk_rows_to_rgb(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                      const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                      int n, const color::CmykProfile*) {
  if (!c || !m || !y || !k || !r || !g || !b) return;
  for (int i = 0; i < n; ++i) {
    r[i] = static_cast<std::uint8_t>((c[i] * k[i] + 127) / 255);
    g[i] = static_cast<std::uint8_t>((m[i] * k[i] + 127) / 255);
    b[i] = static_cast<std::uint8_t>((y[i] * k[i] + 127) / 255);
  }
}

}  // namespace photodoc
