#pragma once

#include <cstdint>

#include "vector-engine/scene/changes.h"

namespace svgscene {

enum class ChangeReason : std::int32_t {
  commit = 0,  // tracked or untracked
  undo = 1,    // undo and rollback
  redo = 2,
};

// Told synchronously, on the thread that edits the scene, after every commit,
// rollback, undo and redo, with the ordered set of touched node ids. Whoever
// attaches an observer to a scene detaches it before destroying it.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  virtual void changed(const ChangeSet& changes, ChangeReason reason, const IdSet& ids) = 0;
};

}  // namespace svgscene
