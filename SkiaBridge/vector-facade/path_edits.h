#pragma once

// Path editing and distortion commands of the vector facade: Join, Smooth
// and Add Anchor Points worked out here, each one undo step; Round Corners,
// Roughen, Trim Path, Hatch Fill, Pattern Along Path and the distortions
// Punk & Bloat, Twirl, Zig Zag, Scribble and Tweak and Free Distort, each one
// engine command with its own step. Commands answer the nids of what they
// leave, or false or an empty list when nothing was done. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// False, leaving `out` alone, when the matrix cannot be inverted.
bool wexo_invert_mat(const svgscene::Mat3& m, svgscene::Mat3* out);
// Where the last segment ends (a closing segment: its subpath's start);
// (0, 0) for an empty path.
svgscene::Point wexo_path_end_point(const svgscene::PathData& path);

class VectorPathEdits {
 public:
  explicit VectorPathEdits(VectorSession& session) : session_(session) {}
  VectorPathEdits(const VectorPathEdits&) = delete;
  VectorPathEdits& operator=(const VectorPathEdits&) = delete;

  // Two paths: the upper one is appended to the lower one, from its nearer
  // end, and removed. Answers the lower path's nid.
  std::vector<std::string> joinPaths(const std::vector<std::string>& nids);
  // The scissors: the path or shape cut at parameter `t` of a segment, the
  // new anchor kept to whole view points at `zoom`, one "Cut path" step.
  // Answers the pieces' nids (selected) and the new second piece's, if any.
  struct Cut {
    bool ok = false;
    std::vector<std::string> pieces;
    std::string second;
  };
  Cut cutPath(std::string_view nid, int segment, double t, double zoom);
  bool smoothPaths(const std::vector<std::string>& nids);
  // Splits every line and cubic after the first move at its middle.
  bool addAnchorPoints(const std::vector<std::string>& nids);
  // Every segment of the listed paths and shapes split at its middle, shapes
  // becoming paths, one "Subdivide" step. Answers the selection afterwards
  // (also the elements left as they were).
  std::vector<std::string> subdividePaths(const std::vector<std::string>& nids);
  // Whether Subdivide would change any of them; false without a master.
  bool canSubdividePaths(const std::vector<std::string>& nids) const;

  std::vector<std::string> roundCorners(const std::vector<std::string>& nids, double radius);
  std::vector<std::string> roughen(const std::vector<std::string>& nids, double segment_length, double deviation,
                                   std::uint32_t seed);
  // The most points a roughened shape of `nids` would have; 0 without a master.
  double roughenPointCount(const std::vector<std::string>& nids, double segment_length) const;
  // The longest outline of one shape of `nids`; 0 without a master.
  double longestOutline(const std::vector<std::string>& nids) const;
  std::vector<std::string> trimPath(const std::vector<std::string>& nids, double start, double stop,
                                    bool complement);
  std::vector<std::string> hatchFill(const std::vector<std::string>& nids, double angle, double spacing,
                                     double line_width);
  // Stamps 1..3 and styles 1..2 pass; any other is 0.
  std::vector<std::string> patternAlongPath(const std::vector<std::string>& nids, std::int32_t stamp, double size,
                                            double spacing, double phase, std::int32_t style);
  std::vector<std::string> punkBloat(const std::vector<std::string>& nids, double amount);
  std::vector<std::string> twirl(const std::vector<std::string>& nids, double angle);
  std::vector<std::string> zigZag(const std::vector<std::string>& nids, double size, std::int32_t ridges,
                                  bool smooth);
  std::vector<std::string> tweak(const std::vector<std::string>& nids, double h, double v, bool anchors,
                                 bool in_ctrl, bool out_ctrl, std::uint32_t seed);
  std::vector<std::string> freeDistort(const std::vector<std::string>& nids, double dx0, double dy0, double dx1,
                                       double dy1, double dx2, double dy2, double dx3, double dy3);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
