#pragma once

// Hide, Show All, Lock and Unlock All of the vector facade, the element rows
// of the Layers palette (named by element "id"), and element ids turned into
// nids for selecting. Hiding writes "visibility"; locking writes "se:locked"
// with "pointer-events". Each edit is one undo step or nothing. Main thread
// only.

#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorVisibility {
 public:
  explicit VectorVisibility(VectorSession& session) : session_(session) {}
  VectorVisibility(const VectorVisibility&) = delete;
  VectorVisibility& operator=(const VectorVisibility&) = delete;

  // "Hide"; the selection after it is empty.
  bool hideSelection(const std::vector<std::string>& nids);
  // Every hidden element but the layers; hidden layers stay hidden.
  bool showAll();
  // "Show" or "Hide".
  bool setElementsVisible(const std::vector<std::string>& element_ids, bool visible);
  // "Lock"; the selection after it is empty.
  bool lockSelection(const std::vector<std::string>& nids);
  // Element locks and layer-style locks alike.
  bool unlockAll();
  // "Lock" or "Unlock"; unlocking clears a layer-style lock too.
  bool setElementsLocked(const std::vector<std::string>& element_ids, bool locked);
  // The nids of the selectable elements the ids name, each once; elements
  // without a nid are given one (not an undo step).
  std::vector<std::string> nidsForElementIds(const std::vector<std::string>& element_ids);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
