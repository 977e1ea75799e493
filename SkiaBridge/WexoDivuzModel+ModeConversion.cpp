// Image ▸ Mode: the whole document converted to another colour mode.

#include "SkiaBridge/WexoDivuzModel.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/modes/mode_conversion.h"

namespace skiabridge {

// Converts the document to another mode, then resets the channel state. Pending previews are
// cleared before the conversion, and a refusal returns before the channel fields are touched.
bool WexoDivuzModel::convertToMode(std::int64_t mode, const WexoDivuzConvertOptions& options, std::string* error) {
  if (!doc_ || !history_) return photodoc::refuse(error, "There is no raster document.");
  // Modes outside 0 to 6 are taken as RGB, so 9 asks for RGB.
  const photodoc::Mode target = mode >= 0 && mode <= 6 ? static_cast<photodoc::Mode>(mode) : photodoc::Mode::RGB;
  clearPreview();
  std::string message;
  if (!photodoc::mode_ops::convert_mode(*doc_, *history_, target, wexo_convert_options(options), &message))
    return photodoc::refuse(error, message.empty() ? "The mode conversion was refused." : message);
  // Channel numbers chosen in the old mode may not exist in the new one, so all three return to -1
  // before the view is applied.
  wexoActiveChannel_ = -1;
  wexoViewChannels_ = -1;
  wexoViewAlpha_ = -1;
  applyChannelView();
  return true;
}

}  // namespace skiabridge
