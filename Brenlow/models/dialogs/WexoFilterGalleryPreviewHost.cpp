/*
 * Passes flags to the preview view every time, but pixels only when they differ from the last ones
 * sent.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryPreviewHost.h"

namespace brenlow {

void WexoFilterGalleryPreviewHost::update(View& view, Coordinator& coordinator,
                                          const std::optional<WexoFilterGalleryPicture>& picture, bool checkerboard,
                                          bool busy) {
  // Set before the early returns below, which would otherwise skip them.
  view.setCheckerboard(checkerboard);
  view.setBusy(busy);
  if (picture) {
    // Bytes alone are not enough: 2 x 8 and 4 x 4 pictures both hold 64.
    if (view.pictureSize() == std::make_pair(picture->width, picture->height) && coordinator.last &&
        *coordinator.last == picture->rgba)
      return;
    view.setRGBA(picture->rgba.data(), picture->width, picture->height);
    coordinator.last = picture->rgba;
    return;
  }
  if (!coordinator.last) return;
  view.setRGBA(nullptr, 0, 0);
  coordinator.last.reset();
}

}  // namespace brenlow
