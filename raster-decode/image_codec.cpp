/*
 * Adapts whole-image decoding to the band interface for codecs that do not stream rows.
 */
#include "raster-decode/image_codec.h"

namespace photodoc {

bool ImageCodec::decode_rows(int index, RowSink& sink, std::string* err) {
  DecodedImage image;
  if (!decode(index, &image, err) || !image.has_pixels()) return false;
  // A sink that declines in begin gets no rows, yet the call still reports success.
  if (sink.begin(image.shape())) sink.rows(0, image);
  return true;
}

}  // namespace photodoc
