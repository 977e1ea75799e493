#pragma once

// Edit ▸ Paste Artwork of a vector window: artwork another program put on
// the clipboard comes onto the page as one undo step: SVG text is
// imported, a PNG or TIFF picture is placed as an image centred on the
// page. Nothing usable on the clipboard: the window says so. Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
class WexoPasteboard;
}

namespace brenlow {

class WexoDocManager;

class WexoArtworkPasteRoad {
 public:
  static WexoMenuRowCommands menuCommands();

  // The largest picture taken from the clipboard: its pixels and its side.
  static constexpr std::int64_t kMaxPixels = 40'000'000;
  static constexpr int kMaxSide = 8192;

  // The one-element document that carries a pasted picture: its numbers in
  // plain decimals, the data URL escaped for an attribute.
  static std::string pastedImageWrapper(std::string_view data_url, double x, double y, double width,
                                        double height);

  struct Picture {
    std::string png;
    int width = 0, height = 0;
  };
  // PNG data as it is, else TIFF data as PNG; none when neither is there,
  // it does not decode, or it is larger than the bounds above.
  static std::optional<Picture> clipboardPicture(const skiabridge::WexoPasteboard& board);
  // SVG text from the clipboard: an SVG type's data, else plain text
  // holding "<svg".
  static std::optional<std::string> clipboardSVG(const skiabridge::WexoPasteboard& board);

  explicit WexoArtworkPasteRoad(WexoDocManager& manager) : manager_(manager) {}
  WexoArtworkPasteRoad(const WexoArtworkPasteRoad&) = delete;
  WexoArtworkPasteRoad& operator=(const WexoArtworkPasteRoad&) = delete;

  bool applies() const;
  // Paste Artwork; false when nothing was pasted (the window was told).
  bool pasteArtwork();
  // The picture centred on the page, one "Place Image" step.
  bool insertPicture(const Picture& picture);

 private:
  WexoDocManager& manager_;
};

}  // namespace brenlow
