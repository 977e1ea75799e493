#pragma once

// The preset menu's pictures: each preset's PNG as a thumbnail of 40 points
// on its longer side, kept in a process-wide cache by the PNG file's
// signature, and the placeholder drawn while none is cached. Any thread.

#include <QImage>

#include <filesystem>
#include <optional>

namespace brenlow {

// A rounded box of 40 x 27 points, made once.
QImage HeskPresetPlaceholderImage();
// The cached thumbnail of the PNG file as it is now, without reading it.
std::optional<QImage> HeskCachedPresetThumbnail(const std::filesystem::path& png);
// The cached thumbnail, or one made from the file (at most 80 pixels on the
// longer side, its orientation applied) and cached; none when the file does
// not decode.
std::optional<QImage> HeskPresetThumbnail(const std::filesystem::path& png);

}  // namespace brenlow
