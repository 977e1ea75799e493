#pragma once

// The History record of a change to a document's paths scene. The scene
// keeps its own change sets; this record only undoes and redoes them through
// callbacks, so the raster History and the scene move in one order. The
// callbacks must hold their owner weakly and do nothing once it is gone.

#include <cstdint>
#include <functional>
#include <utility>

#include "raster-engine/document/irect.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class PathsSceneStep : public RasterChange {
 public:
  // `payload` is the paths text's length when the step was made; `rect` the
  // whole document.
  PathsSceneStep(std::function<void()> undo, std::function<void()> redo, std::uint64_t payload, const IRect& rect)
      : undo_(std::move(undo)), redo_(std::move(redo)), payload_(payload), rect_(rect) {}

  void apply(DivuzDocument& /*document*/) override {
    if (redo_) redo_();
  }
  void unapply(DivuzDocument& /*document*/) override {
    if (undo_) undo_();
  }
  std::uint64_t payload_bytes() const override { return payload_ + 96; }
  void dirty_rects(DirtyList& out) const override { out.push_back({0, rect_}); }
  const char* kind() const override { return "PathsScene"; }

 private:
  std::function<void()> undo_;
  std::function<void()> redo_;
  std::uint64_t payload_ = 0;
  IRect rect_;
};

}  // namespace photodoc
