/*
 * Picks which composite of the raster session serves as preview or as printed picture. The preview
 * is told by its caller whether to separate, while the print run reads that switch from the stored
 * settings; both take their separation options from the same defaults. A picture that cannot be
 * made comes back as nullopt.
 */
#include "Brenlow/models/dialogs/print_image.h"

#include "Brenlow/models/settings/print_settings.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// An empty reason ends the sentence with a full stop; otherwise the reason follows a colon as
// given.
std::string cmyk_failure(const std::string& why) {
  return "The image could not be separated to CMYK" + (why.empty() ? std::string(".") : ": " + why);
}

}  // namespace

std::optional<skiabridge::WexoPrintImage> printPreviewImage(const skiabridge::RasterSession& model,
                                                            const platform::UserDefaults& defaults,
                                                            bool convertToCMYK, std::int64_t plate,
                                                            std::string* error) {
  const skiabridge::PrintComposites& composites = model.printing();
  // Without separation the plate number is ignored, and a missing composite is returned without
  // any error text.
  if (!convertToCMYK) return composites.compositeImageForPrint();
  const skiabridge::WexoDivuzConvertOptions options = printSeparationOptions(defaults);
  // Only plates 0 to 3 are asked for. Any other number, or a plate that yields no image, falls
  // through to the full CMYK composite, and the failed plate is not reported.
  if (plate >= 0 && plate <= 3) {
    if (auto image = composites.compositeCMYKPlateImageForPrint(options, plate)) return image;
  }
  std::string why;
  if (auto image = composites.compositeCMYKImageForPrint(options, &why)) return image;
  // With no document open, the result is empty and error is left untouched, unlike in
  // preparePrintImage, which then writes a general sentence.
  if (model.document() != nullptr) platform::set_error(error, cmyk_failure(why));
  return std::nullopt;
}

std::optional<skiabridge::WexoPrintImage> preparePrintImage(const skiabridge::RasterSession& model,
                                                            const platform::UserDefaults& defaults,
                                                            std::string* error) {
  const WexoStoredPrintSettings settings = readStoredPrintSettings(defaults);
  const skiabridge::PrintComposites& composites = model.printing();
  // This branch returns in every case, so the 16-bit switch further down applies only to the
  // unseparated composite.
  if (settings.convertToCMYK) {
    std::string why;
    if (auto image = composites.compositeCMYKImageForPrint(printSeparationOptions(defaults), &why)) return image;
    platform::set_error(error, model.document() == nullptr ? std::string("The image could not be prepared for printing.")
                                                           : cmyk_failure(why));
    return std::nullopt;
  }
  std::optional<skiabridge::WexoPrintImage> image = composites.compositeImageForPrint();
  // The image is checked here because the conversion below dereferences it.
  if (!image) {
    platform::set_error(error, "The image could not be prepared for printing.");
    return std::nullopt;
  }
  if (settings.convert16To8 && model.files().bitDepth() == 16) return convertPrintImageTo8Bit(std::move(*image));
  return image;
}

skiabridge::WexoPrintImage convertPrintImageTo8Bit(skiabridge::WexoPrintImage image) { return image; }

}  // namespace brenlow
