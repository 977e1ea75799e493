// The scripts of the agent's script tools. Each body sets R to its result
// object from the arguments A, in the window's script context: a vector
// document, or a raster document's paths overlay. The tools the vector
// engine answers with its own commands keep a body only for what a raster
// window draws with it.

#include "Brenlow/models/ai/WexoAITool.h"

namespace brenlow::ai::tool_scripts {

// Each script body below calls at least one of these helpers, so this text has to run in the
// context first. __sel gives an empty list when there is no document or reading the selection
// throws, which is what lets the bodies test only s.length. __selIds keeps one entry per selected
// item, with an empty string for an item without an id, so its length equals the selection's.
const char* const prelude = R"JS(
function __sel() { try { var s = app.activeDocument.selection; return s ? s : []; } catch (e) { return []; } }
function __id(el) {
  try { var v = el ? el.getAttribute("id") : null; return v ? String(v) : ""; } catch (e) { return ""; }
}
function __selIds() { var s = __sel(), out = []; for (var i = 0; i < s.length; i++) out.push(__id(s[i] && s[i]._el)); return out; }
)JS";

// Walks paths, then text, then groups, so the result is ordered by kind, not by stacking. Each
// property is read in its own try, so an item that lacks one is still listed without it; fill and
// stroke share a try, and a throw on fill leaves out both. A name is given only when it differs
// from the id.
const char* const list_elements = R"JS(
var doc = app.activeDocument, elements = [];
function __walk(list, kind) {
  var n = 0;
  try { n = list.length; } catch (e) { n = 0; }
  for (var i = 0; i < n; i++) {
    var item = list[i];
    if (!item) continue;
    var entry = { kind: kind, id: __id(item._el) };
    try { if (item.name && item.name !== entry.id) entry.name = item.name; } catch (e) {}
    try { entry.bounds = item.geometricBounds; } catch (e) {}
    try { entry.fill = item._el.getAttribute("fill"); entry.stroke = item._el.getAttribute("stroke"); } catch (e) {}
    elements.push(entry);
  }
}
__walk(doc.pathItems, "path");
__walk(doc.textFrames, "text");
__walk(doc.groupItems, "group");
R = { ok: true, elements: elements, count: elements.length };
)JS";

// For all but lines, x and y are the box's corner, not its centre: a circle at x 10, y 20 with
// radius 15 gets w 30, cx 25, cy 35 and rx 15. A width wins over a radius, and a width of 0 counts
// as not given. A line without a stroke is drawn black, since it has no fill to show it.
const char* const create_shape = R"JS(
var tag, at = {};
if (A.kind === "line") {
  tag = "line";
  at.x1 = A.x; at.y1 = A.y;
  at.x2 = A.x2 !== undefined && A.x2 !== null ? A.x2 : A.x + 100;
  at.y2 = A.y2 !== undefined && A.y2 !== null ? A.y2 : A.y;
  if (!A.stroke) at.stroke = "#000000";
} else if (A.kind === "rect") {
  tag = "rect";
  at.x = A.x; at.y = A.y; at.width = A.width || 100; at.height = A.height || 100;
} else {
  tag = "ellipse";
  var w = A.width ? A.width : (A.radius ? 2 * A.radius : 100);
  var h = A.kind === "circle" ? w : (A.height ? A.height : w);
  at.cx = A.x + w / 2; at.cy = A.y + h / 2; at.rx = w / 2; at.ry = h / 2;
}
if (A.fill !== undefined && A.fill !== null) at.fill = A.fill;
else if (tag !== "line") at.fill = "#000000";
if (A.stroke !== undefined && A.stroke !== null && A.stroke !== "") at.stroke = A.stroke;
if (A.stroke_width !== undefined && A.stroke_width !== null) at["stroke-width"] = A.stroke_width;
if (A.opacity !== undefined && A.opacity !== null) at.opacity = A.opacity;
var el = AI.create(tag, at);
R = { ok: !!el, id: el ? __id(el) : "" };
)JS";

// Without a fill the path gets "none", and then a black stroke unless one is given, so that it
// does not end up invisible. A path with a real fill gets no stroke of its own accord.
const char* const create_path = R"JS(
var at = { d: A.d };
at.fill = A.fill !== undefined && A.fill !== null ? A.fill : "none";
if (A.stroke !== undefined && A.stroke !== null) at.stroke = A.stroke;
else if (at.fill === "none") at.stroke = "#000000";
if (A.stroke_width !== undefined && A.stroke_width !== null) at["stroke-width"] = A.stroke_width;
var el = AI.create("path", at);
R = { ok: !!el, id: el ? __id(el) : "" };
)JS";

// The text is set after the element exists, through textContent first and setText when that
// throws. String() lets a number be passed as text. A size of 0 falls back to 24.
const char* const create_text = R"JS(
var at = { x: A.x, y: A.y, "font-size": A.size || 24, "font-family": A.font_family || "Helvetica", fill: A.fill || "#000000" };
if (A.anchor) at["text-anchor"] = A.anchor;
var el = AI.create("text", at);
if (el) {
  try { el.textContent = String(A.text); } catch (e) { try { el.setText(String(A.text)); } catch (e2) {} }
}
R = { ok: !!el, id: el ? __id(el) : "" };
)JS";

// Without a mode, given ids mean "set"; with neither, the script changes nothing and only reports
// the selection, which works even without a canvas. Ids that match no element are dropped, and an
// empty list clears the selection. The reply is read back from the document afterwards, so it
// shows what is really selected.
const char* const select = R"JS(
var canvas = null;
try { canvas = AI.canvas(); } catch (e) { canvas = null; }
var mode = A.mode ? A.mode : (A.ids !== undefined && A.ids !== null ? "set" : null);
if (mode && !(canvas && canvas.clearSelection)) R = { ok: false, error: "this window's scripts cannot change the selection" };
else {
  if (mode === "none") canvas.clearSelection();
  else if (mode === "all") { canvas.clearSelection(); canvas.selectAllInCurrentLayer(); }
  else if (mode === "set") {
    var found = [], ids = A.ids || [];
    for (var i = 0; i < ids.length; i++) { var el = document.getElementById(String(ids[i])); if (el) found.push(el); }
    canvas.clearSelection();
    if (found.length) canvas.addToSelection(found);
  }
  var ids2 = __selIds();
  R = { ok: true, count: ids2.length, ids: ids2 };
}
)JS";

// An item whose removal throws does not stop the rest from being removed.
const char* const edit_selected_delete = R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  for (var i = 0; i < s.length; i++) { try { s[i].remove(); } catch (e) {} }
  R = { ok: true, deleted: s.length };
}
)JS";

// Each item is moved, then turned, then scaled. dy counts downwards, so it is negated when the
// coordinate system is bottom-up. resize takes percent: scale 1.5 becomes 150 by 150, while
// scale_x 2 alone becomes 200 by 100. An axis's own scale wins over the common one.
const char* const transform_selected = R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  var up = typeof AIConfig !== "undefined" && AIConfig.coordinateSystem === "bottomup";
  var sx = A.scale_x !== undefined && A.scale_x !== null ? A.scale_x : (A.scale !== undefined && A.scale !== null ? A.scale : undefined);
  var sy = A.scale_y !== undefined && A.scale_y !== null ? A.scale_y : (A.scale !== undefined && A.scale !== null ? A.scale : undefined);
  for (var i = 0; i < s.length; i++) {
    if (A.dx || A.dy) s[i].translate(A.dx || 0, up ? -(A.dy || 0) : (A.dy || 0));
    if (A.rotate) s[i].rotate(A.rotate);
    if (sx !== undefined || sy !== undefined) s[i].resize((sx !== undefined ? sx : 1) * 100, (sy !== undefined ? sy : 1) * 100);
  }
  R = { ok: true, transformed: s.length };
}
)JS";

// Only null and undefined mean "leave alone", so an opacity of 0 or an empty string is still
// written.
const char* const set_style = R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  var fields = [["fill", A.fill], ["stroke", A.stroke], ["stroke-width", A.stroke_width], ["stroke-dasharray", A.stroke_dasharray], ["opacity", A.opacity]];
  for (var i = 0; i < s.length; i++)
    for (var f = 0; f < fields.length; f++)
      if (fields[f][1] !== undefined && fields[f][1] !== null) AI._setAttr(s[i]._el, fields[f][0], fields[f][1]);
  R = { ok: true, styled: s.length };
  var blur = A.blur !== undefined && A.blur !== null, blend = A.blend_mode !== undefined && A.blend_mode !== null;
  if (blur || blend) R.warning = "blur and blend_mode work in vector windows; this is a raster document.";
}
)JS";

// Offsets and opacities arrive as fractions and are set as percent: offset 0.25 gives rampPoint
// 25. One paint object is assigned to every selected item.
const char* const set_gradient = R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else if (!A.stops || A.stops.length < 2) R = { ok: false, error: "a gradient needs at least 2 stops" };
else {
  var g = new Gradient();
  g.type = A.type === "radial" ? GradientType.RADIAL : GradientType.LINEAR;
  for (var i = 0; i < A.stops.length; i++) {
    var stop = g.gradientStops.add();
    stop.rampPoint = A.stops[i].offset * 100;
    stop.color = AI.cssToRGB(A.stops[i].color);
    if (A.stops[i].opacity !== undefined && A.stops[i].opacity !== null) stop.opacity = A.stops[i].opacity * 100;
  }
  var paint = new GradientColor();
  paint.gradient = g;
  paint.angle = A.angle || 0;
  for (var k = 0; k < s.length; k++) { if (A.target === "stroke") s[k].strokeColor = paint; else s[k].fillColor = paint; }
  R = { ok: true, applied: s.length, degraded: true };
}
)JS";

// A rotation of 0 is skipped as no change, but a scale is passed on whenever it is given, even 0.
const char* const set_pattern = R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  // A pattern here is drawn flat in its tile colour, the one member the
  // model's Pattern offers.
  var p = new Pattern();
  if (A.color) p.color = A.color;
  var paint = new PatternColor();
  paint.pattern = p;
  if (A.rotation) paint.rotation = A.rotation;
  if (A.scale !== undefined && A.scale !== null) paint.scaleFactor = A.scale;
  for (var k = 0; k < s.length; k++) { if (A.target === "stroke") s[k].strokeColor = paint; else s[k].fillColor = paint; }
  R = { ok: true, applied: s.length, degraded: true };
}
)JS";

}  // namespace brenlow::ai::tool_scripts
