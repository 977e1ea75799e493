#pragma once

// Finishing a replacement element before a transaction inserts it: these
// change a node outside the scene directly and record nothing, so they must
// never be given a node of the document tree. Names are compared as stored,
// prefix included ("xlink:href" is not "href"). New paths and groups are
// make_element("path", …) and make_container_element("g", …).

#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Drops the geometry attributes of the basic shapes (x, y, width, height,
// rx, ry, cx, cy, r, x1, y1, x2, y2, points) and every child, and makes the
// node a self-closing "path"; everything else stays as it was.
void retag_as_path(Node& node);

// Removes every attribute stored under `name`.
void erase_attr_in_place(Node& node, std::string_view name);

// The first attribute stored under `name` gets the value where it stands,
// double-quoted and marked changed; without one, a new attribute is appended.
void put_attr_in_place(Node& node, std::string_view name, std::string_view value);
// The attribute gets the value where it stands, double-quoted and marked changed.
void put_attr_value(Attr& attr, std::string_view value);

}  // namespace svgscene
