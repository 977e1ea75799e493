#pragma once

// Nudge, delete and duplicate on the master of the vector facade, and the
// copy step that the transform commits share with the duplicate. Elements
// are named by their nids. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/scene/transaction.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorEdit {
 public:
  explicit VectorEdit(VectorSession& session) : session_(session) {}
  VectorEdit(const VectorEdit&) = delete;
  VectorEdit& operator=(const VectorEdit&) = delete;

  bool nudgeSelection(const std::vector<std::string>& nids, double dx, double dy);
  bool deleteSelection(const std::vector<std::string>& nids);
  // Copies stay in place on top of their siblings; the sources move by the
  // offset. Answers the sources' nids.
  std::vector<std::string> duplicateSelection(const std::vector<std::string>& nids, double offset_x,
                                              double offset_y);

  // The copy step inside `tx`: the copies of `ids` (with area partners),
  // inserted on top of their siblings. `named_copies` receives the copies of
  // the listed elements. Needs a master.
  std::vector<std::uint64_t> copySelection(svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids,
                                           std::vector<std::uint64_t>* named_copies);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
