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

// The number of shape layers made. Each is a History step of its own; a
// script run folds them into its one step.
std::size_t shapeLayersFromScriptDrawing(PathsJob& paths, const std::string& label);

}  // namespace skiabridge
