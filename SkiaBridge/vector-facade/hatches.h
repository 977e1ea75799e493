#pragma once

// Hatch fills on the master: the selected closed shapes covered with rows
// of a motif clipped to their outlines, each fill a group directly above
// its shape; taking fills off again; and the definition the selected fills
// share. The definition of a new motif from the selection is the brush
// definition (`brushes().defineHatchJSON`). Hatch JSON is outside input:
// its markup passes the brush art rule and its grid is capped before
// anything is built. Apply and remove are one undo step each; a refusal
// changes nothing. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
}  // namespace svgscene

namespace skiabridge {

class VectorSession;

class VectorHatches {
 public:
  explicit VectorHatches(VectorSession& session) : session_(session) {}
  VectorHatches(const VectorHatches&) = delete;
  VectorHatches& operator=(const VectorHatches&) = delete;

  // The nids of the new hatch groups, selected; none when nothing was
  // hatched, with `refusal` given the first refused shape's sentence (a
  // grid over the cell cap, a refused motif) when there was one.
  std::optional<std::vector<std::string>> applyHatchToSelection(const std::vector<std::string>& nids,
                                                                std::string_view json,
                                                                std::string* refusal = nullptr);
  // The nids selected afterwards (the shapes the groups covered; possibly
  // none); no answer when no named element is a hatch group.
  std::optional<std::vector<std::string>> removeHatchFromSelection(const std::vector<std::string>& nids);
  // The definition text every named element shares as a hatch group.
  std::optional<std::string> hatchDefForSelection(const std::vector<std::string>& nids) const;

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
