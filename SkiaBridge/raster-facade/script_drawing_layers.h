#pragma once

// What a script draws on a raster document lands on its paths scene, which
// the document's layers, print and export leave out. Afterwards each filled
// shape the run left at the scene's root, outside the path records, becomes
// a shape layer of its outline and fill, as the shape tools draw, and leaves
// the scene. Text, images, unfilled shapes, groups holding any of them and
// the ruler guides stay where they are. Main thread only.

#include <cstddef>
#include <string>

namespace skiabridge {

class PathsJob;

// Each layer holds a whole canvas: a run that drew more shapes than this
// keeps its drawing on the paths scene.
inline constexpr std::size_t kMaxScriptShapeLayers = 256;

struct ScriptDrawingLayers {
  std::size_t made = 0;
  std::size_t tooMany = 0;  // the shapes drawn, when more than the limit
};

// Each layer made is a History step of its own; a script run folds them into
// its one step.
ScriptDrawingLayers shapeLayersFromScriptDrawing(PathsJob& paths, const std::string& label);

}  // namespace skiabridge
