#pragma once

// The recently opened documents, most recent first, kept in the user
// defaults for File ▸ Open Recent. Main thread only.

#include <string>
#include <vector>

namespace brenlow {

struct WexoRecentDocuments {
  static constexpr std::size_t kMaximum = 10;
  static std::vector<std::string> paths();
  // Moves `path` to the top of the list (absolute paths only).
  static void note(const std::string& path);
  static void clear();
};

// The item titles of the paths: the file name, followed by " — " and the
// folder's name where two files share a name.
std::vector<std::string> recent_item_titles(const std::vector<std::string>& paths);

// The framed picture's placement in an 18-point square: a picture is never
// enlarged, and is centred. Zero size for a picture without pixels.
struct WexoThumbnailFrame {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WexoThumbnailFrame&) const = default;
};
WexoThumbnailFrame recent_thumbnail_frame(double picture_width, double picture_height, double side = 18);

}  // namespace brenlow
