#pragma once

// The canvas's Color Proof on its raster document: a look drawn over the
// document, or a profile standing in for its own, kept across binds and
// handed to the canvas's compositor, redrawing when they changed. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoCanvasColourProof.h"

namespace skiabridge {

class WexoDivuzCanvas;

class CanvasColourProof {
 public:
  // The canvas's compositor and bound document, followed as they change;
  // `canvas` redraws the selection after a change.
  CanvasColourProof(std::unique_ptr<photodoc::RasterCompositor>& compositor, photodoc::DivuzDocument* const& document,
                    WexoDivuzCanvas& canvas)
      : compositor_(compositor), document_(document), canvas_(canvas) {}
  CanvasColourProof(const CanvasColourProof&) = delete;
  CanvasColourProof& operator=(const CanvasColourProof&) = delete;

  // See WexoCanvasColourProof; a change reaches the compositor at once.
  bool setLUTPreviewPath(const std::string& path, bool enabled, std::string* error);
  void setDisplayProfileOverride(const std::vector<std::uint8_t>& profile);
  // Hands the proof and the display space to the compositor, redrawing
  // when they changed; also after the document's profile changed.
  void push();
  WexoCanvasColourProof& proof() { return proof_; }
  const WexoCanvasColourProof& proof() const { return proof_; }

 private:
  std::unique_ptr<photodoc::RasterCompositor>& compositor_;
  photodoc::DivuzDocument* const& document_;
  WexoDivuzCanvas& canvas_;
  WexoCanvasColourProof proof_;
};

}  // namespace skiabridge
