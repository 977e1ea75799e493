#pragma once

// The Displace filter's map picture as the facade loads it: one map for the
// whole process, shared by every document until another is loaded or it is
// cleared. Name and size are touched on the main thread only.

#include <cstdint>
#include <string>
#include <utility>

namespace skiabridge {

class DisplacementMapJob {
 public:
  // Decodes the file's first image into the map: red bytes move pixels
  // across, green bytes down, rows in the picture's own order (top first).
  // A failed load leaves the earlier map, name and size as they were.
  static bool loadDisplacementMap(const std::string& path, std::string* error);
  static void clearDisplacementMap();
  static bool hasDisplacementMap();
  // The file's last path component; empty without a map.
  static std::string displacementMapName();
  // Width and height; zero without a map.
  static std::pair<double, double> displacementMapSize();
};

}  // namespace skiabridge
