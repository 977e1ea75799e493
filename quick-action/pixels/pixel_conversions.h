#pragma once

// The pixel work of each conversion kind: the decoded image redrawn into
// another colour space (Little CMS, perceptual intent), flattened onto
// white, turned gray or inverted. Colours keep straight alpha; fully
// transparent pixels come out zero. Every function answers false, leaving
// `out` empty, when a transform or the memory cannot be had. The image is
// consumed: when the result has its layout (same colour model, depth and
// alpha) it is converted in its own memory and moved into `out`.

#include "quick-action/pixels/bitmap.h"

namespace quickaction {

// The image in `space` (RGB or gray) at its own depth, with alpha when
// `keep_alpha`, else composited onto white. Gray targets with alpha keep it.
bool redrawn_image(Bitmap& image, const ColorSpaceRef& space, bool keep_alpha, Bitmap* out);

// The JPEG conversion's preparation: an image without alpha unchanged (the
// caller uses `image` itself, untouched, and `out` stays empty);
// otherwise composited onto white in its own RGB or gray space (sRGB for
// any other).
bool flattened_image(Bitmap& image, Bitmap* out, bool* unchanged);

// The image in a gray space; alpha kept at the image's depth when
// `keep_alpha`. Falls back to the luma rendering when the space cannot be
// reached from the image's colours.
bool gray_image(Bitmap& image, const ColorSpaceRef& gray_space, bool keep_alpha, Bitmap* out);

// An sRGB rendering whose three channels hold Rec. 709 luma.
bool luma_image(Bitmap& image, Bitmap* out);

// Every colour channel inverted in the image's own RGB or gray space (sRGB
// for CMYK, and for gray with alpha), alpha unchanged.
bool inverted_image(Bitmap& image, bool keep_alpha, Bitmap* out);

}  // namespace quickaction
