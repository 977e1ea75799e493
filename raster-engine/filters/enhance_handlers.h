#pragma once

// Argument readers of the kernel table for Descreen, Remove Object, Clarity,
// Texture, Dehaze, Smart Sharpen and Deblur, one plane at a time. Same
// shape and contract as kernel_handlers.h; the joint road runs the
// multi-plane filters on all colour planes itself.

#include <string>

#include "raster-engine/filters/kernel_handlers.h"

namespace photodoc::fast {

#define KORVI_ENHANCE_HANDLER(name)                                                                     \
  bool name(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&, \
            std::string*);
KORVI_ENHANCE_HANDLER(descreen_handler8)
// With no hole mask the rect is copied: object removal needs the selection.
KORVI_ENHANCE_HANDLER(remove_object_handler8)
KORVI_ENHANCE_HANDLER(clarity_handler8)
KORVI_ENHANCE_HANDLER(texture_handler8)
KORVI_ENHANCE_HANDLER(dehaze_handler8)
KORVI_ENHANCE_HANDLER(smart_sharpen_handler8)
KORVI_ENHANCE_HANDLER(deblur_handler8)
#undef KORVI_ENHANCE_HANDLER

}  // namespace photodoc::fast
