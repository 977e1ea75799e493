#pragma once

// Brush painting on the raster document: a paint session for the active
// layer and the paint target (its pixels, its mask or the targeted alpha
// channel), the built-in brushes and Define Brush. Reaches the document
// only through its session. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/painting/paint_session.h"

namespace skiabridge {

class RasterSession;

class PaintJob {
 public:
  explicit PaintJob(RasterSession& session);
  PaintJob(const PaintJob&) = delete;
  PaintJob& operator=(const PaintJob&) = delete;

  // The options' target, channel and layer come from the session's paint
  // target; a mask or channel never erases to transparency. The session
  // may be not ready (its error says why); null without a document.
  std::unique_ptr<photodoc::PaintSession> openSession(photodoc::PaintOptions options, std::string* error);
  std::vector<photodoc::BrushSpec> builtinBrushes() const;
  bool defineBrush(photodoc::BrushSpec& spec, std::string* error) const;

 private:
  RasterSession& session_;
};

}  // namespace skiabridge
