#pragma once

// The pictures a raster print is made of: the print dialog's preview (the
// composite, the CMYK separated composite or one plate) and the printed
// image of the print run, both from the same separation options. A CMYK
// picture that cannot be made is a failure with a sentence, never an RGB
// picture in its place. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "SkiaBridge/raster-facade/print_composites.h"

namespace platform {
class UserDefaults;
}

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// Plate -1 is the full image; a plate that cannot be made shows the full
// CMYK image.
std::optional<skiabridge::WexoPrintImage> printPreviewImage(const skiabridge::RasterSession& model,
                                                            const platform::UserDefaults& defaults,
                                                            bool convertToCMYK, std::int64_t plate,
                                                            std::string* error = nullptr);

// What the print run prints, from the stored switches.
std::optional<skiabridge::WexoPrintImage> preparePrintImage(const skiabridge::RasterSession& model,
                                                            const platform::UserDefaults& defaults,
                                                            std::string* error = nullptr);

// Every print picture already has 8 bits per sample, so it comes back as
// it is.
skiabridge::WexoPrintImage convertPrintImageTo8Bit(skiabridge::WexoPrintImage image);

}  // namespace brenlow
