#pragma once

// Hands the Filter Gallery's picture to its preview view only when size or
// bytes changed, so flag updates never re-upload pixels. Main thread.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryPicture.h"

namespace brenlow {

class WexoFilterGalleryPreviewHost {
 public:
  // What the preview widget offers.
  class View {
   public:
    virtual ~View() = default;
    virtual void setCheckerboard(bool on) = 0;
    virtual void setBusy(bool busy) = 0;
    // `rgba` null with 0 x 0 clears the picture.
    virtual void setRGBA(const std::uint8_t* rgba, int width, int height) = 0;
    // The size of the picture the view holds now.
    virtual std::pair<int, int> pictureSize() const = 0;
  };

  // The bytes last handed to the view; none before the first or after a clear.
  struct Coordinator {
    std::optional<std::vector<std::uint8_t>> last;
  };

  static void update(View& view, Coordinator& coordinator, const std::optional<WexoFilterGalleryPicture>& picture,
                     bool checkerboard, bool busy);
};

}  // namespace brenlow
