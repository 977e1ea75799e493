#pragma once

// The names the command groups' headers of the vector facade take by
// pointer or reference only.

namespace svgscene {
class Scene;
struct Node;
}  // namespace svgscene

namespace skiabridge {
class VectorSession;
}  // namespace skiabridge
