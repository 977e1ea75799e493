#pragma once

// Where the renderer meets the filters: the element is drawn onto a
// surface of its own covering the filter region, cut to the visible frame
// plus how far the primitives reach; when the element is done, the program
// runs over those pixels and the result is painted where they belong.
// Internal to the renderer.

#include "vector-engine/render/render_context.h"

namespace svgscene::renderer {

// True when the element must now be drawn on ctx.canvas, which is the
// filter's surface until end_filter_layer; the caller reads ctx.canvas
// again after either call. False draws the element unfiltered: the filter
// has nothing to do, or its work area is past the picture caps (noted as
// "filter-limit"). Unsupported primitives are noted as "filter-primitive".
bool begin_filter_layer(Ctx& ctx, const Node& filter, const Rect& object_box);
void end_filter_layer(Ctx& ctx);

// How far, in device pixels under `device` (the element's user space to the
// canvas's pixels), the filter's primitives move content; 0 for a filter in
// error or unfiltered content.
double filter_layer_reach(Ctx& ctx, const Node& filter, const Rect& object_box, const Mat3& device);

}  // namespace svgscene::renderer
