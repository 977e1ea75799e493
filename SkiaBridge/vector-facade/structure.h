#pragma once

// Structure commands of the vector facade: Convert to Path, compound paths,
// blends, crop marks, Expand and Expand Appearance, Flatten Transparency,
// groups, clipping masks, Create Symbol, Outline Stroke, Offset Path and
// Create Outlines, with the availability queries the menus ask first. Each
// command is one engine command, which records its own labelled undo step;
// this type picks the selection, draws the element ids and answers the nids
// of what the engine reports. Failure answers the empty value and leaves no
// step. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorStructure {
 public:
  struct BlendCaps {
    bool make = false;
    bool release = false;
    std::int32_t steps = -1;
    bool operator==(const BlendCaps&) const = default;
  };
  struct Caps {
    bool make = false;
    bool release = false;
    bool operator==(const Caps&) const = default;
  };
  // What Rasterize draws and where the picture goes: `svg` a standalone
  // document of the selected elements whose page is their painted box, in
  // points (one point a user unit); the box in document units.
  struct RasterizePlan {
    std::string svg;
    double x = 0, y = 0, width = 0, height = 0;
  };

  explicit VectorStructure(VectorSession& session) : session_(session) {}
  VectorStructure(const VectorStructure&) = delete;
  VectorStructure& operator=(const VectorStructure&) = delete;

  std::vector<std::string> convertToPath(const std::vector<std::string>& nids);
  // Rotated or skewed shapes get their transform baked into their geometry,
  // one "Reset Bounding Box" step after any open preview is rolled back; the
  // selection afterwards (also the elements left as they were).
  std::vector<std::string> resetBoundingBox(const std::vector<std::string>& nids);
  bool canResetBoundingBox(const std::vector<std::string>& nids) const;
  // Two or more elements.
  std::vector<std::string> compoundMake(const std::vector<std::string>& nids);
  // The first element only; one id is drawn for each of its subpaths.
  std::vector<std::string> compoundRelease(const std::vector<std::string>& nids);
  // Steps are held to 1..256 by the engine (below 2 become 1).
  std::vector<std::string> blendMake(const std::vector<std::string>& nids, std::int64_t steps);
  std::vector<std::string> blendSetSteps(const std::vector<std::string>& nids, std::int64_t steps);
  std::vector<std::string> blendRelease(const std::vector<std::string>& nids);
  BlendCaps blendCaps(const std::vector<std::string>& nids);
  // Marks around the selection's bounds; answers the nids it was given.
  std::vector<std::string> cropMarksMake(const std::vector<std::string>& nids);
  bool cropMarksRelease();
  Caps cropMarksCaps(const std::vector<std::string>& nids);
  std::vector<std::string> expandAppearance(const std::vector<std::string>& nids);
  bool canExpandAppearance(const std::vector<std::string>& nids);
  // Fills and, when asked, strokes become plain paths.
  std::vector<std::string> expandSelection(const std::vector<std::string>& nids, bool outline_strokes);
  // An absent background is the engine's own (white).
  bool flattenTransparency(const std::vector<std::string>& nids, std::optional<std::string_view> background);
  bool canFlattenTransparency(const std::vector<std::string>& nids);
  // Into the named layer, else the current one, else the top-most layer,
  // else the document's svg element. An area text goes with its frame.
  std::vector<std::string> group(const std::vector<std::string>& nids, std::optional<std::string_view> layer);
  std::vector<std::string> ungroup(const std::vector<std::string>& nids);
  std::vector<std::string> clipMake(const std::vector<std::string>& nids);
  // The first element only.
  std::vector<std::string> clipRelease(const std::vector<std::string>& nids);
  Caps clipCaps(const std::vector<std::string>& nids);
  std::vector<std::string> symbolCreate(const std::vector<std::string>& nids);
  std::vector<std::string> outlineStroke(const std::vector<std::string>& nids);
  bool canOutlineStroke(const std::vector<std::string>& nids);
  // An absent join is "miter"; a distance of 0 is refused.
  std::vector<std::string> offsetPath(const std::vector<std::string>& nids, double distance,
                                      std::optional<std::string_view> join);
  std::vector<std::string> createOutlines(const std::vector<std::string>& nids);
  // The selection's raster box with a unit of margin; artwork that paints
  // nothing takes the page. None when nothing is named.
  std::optional<RasterizePlan> rasterizePlan(const std::vector<std::string>& nids);
  // The elements (with their area partners) give way to one embedded image
  // of the box, where the top-most of them was, as one "Rasterize" step;
  // the image becomes the selection. Answers its nid.
  std::vector<std::string> replaceWithImage(const std::vector<std::string>& nids, std::string_view href, double x,
                                            double y, double width, double height);

 private:
  svgscene::Scene* master() const;
  std::vector<std::uint64_t> resolve(const std::vector<std::string>& nids) const;
  std::vector<std::string> answer(const std::vector<std::uint64_t>& ids);

  VectorSession& session_;
};

}  // namespace skiabridge
