/*
 * Picks a grey space for writing: a missing, unreadable or non-monochrome profile, or another
 * document mode, falls through to gamma 2.2.
 */
#include "raster-formats/encode/document_color_space.h"

namespace photodoc {

ImageColorSpaceRef gray_colorspace_of(const DivuzDocument& document) {
  if (document.mode == Mode::Grayscale && !document.icc_profile.empty()) {
    ImageColorSpaceRef embedded = color_space_from_icc(document.icc_profile);
    if (embedded && embedded->model == ColorModel::Monochrome) return embedded;
  }
  return gray_gamma22_color_space();
}

}  // namespace photodoc
