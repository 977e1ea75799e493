// The scripts of the agent's script tools. Each body sets R to its result
// object; one body serves the native script context (M null) and a web
// editor page (M its "main"), where only the page offers some features.

#include <map>
#include <string>
#include <string_view>

#include "Brenlow/models/ai/WexoAITool.h"

namespace brenlow::ai {

const std::string& ai_tool_prelude() {
  static const std::string prelude = R"JS(
function __sel() { try { var s = app.activeDocument.selection; return s ? s : []; } catch (e) { return []; } }
function __id(el) {
  try { var v = el ? el.getAttribute("id") : null; return v ? String(v) : ""; } catch (e) { return ""; }
}
function __selIds() { var s = __sel(), out = []; for (var i = 0; i < s.length; i++) out.push(__id(s[i] && s[i]._el)); return out; }
function __b64e(s) {
  if (typeof wkutil !== "undefined" && wkutil && typeof wkutil.b64EncodeUnicode === "function") return wkutil.b64EncodeUnicode(s);
  var bytes = unescape(encodeURIComponent(String(s)));
  var abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", out = "";
  for (var i = 0; i < bytes.length; i += 3) {
    var a = bytes.charCodeAt(i), b = i + 1 < bytes.length ? bytes.charCodeAt(i + 1) : -1,
        c = i + 2 < bytes.length ? bytes.charCodeAt(i + 2) : -1;
    out += abc.charAt(a >> 2) + abc.charAt(((a & 3) << 4) | (b < 0 ? 0 : b >> 4)) +
      (b < 0 ? "=" : abc.charAt(((b & 15) << 2) | (c < 0 ? 0 : c >> 6))) + (c < 0 ? "=" : abc.charAt(c & 63));
  }
  return out;
}
function __page(name) { return !!M && typeof M[name] === "function"; }
)JS";
  return prelude;
}

namespace {

const std::map<std::string_view, const char*>& codes() {
  static const std::map<std::string_view, const char*> table = {
      {"svg_get_document", R"JS(
if (!__page("js_get_svgstring")) R = { ok: false, error: "get_document is not available in this build" };
else R = { ok: true, svg: M.js_get_svgstring(!!A.strip) };
)JS"},
      {"svg_list_elements", R"JS(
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
)JS"},
      {"svg_import", R"JS(
if (!__page("js_import_svg")) R = { ok: false, error: "import is not available in this build" };
else R = { ok: M.js_import_svg(__b64e(A.svg)) !== false };
)JS"},
      {"svg_set_canvas_size", R"JS(
if (!__page("js_set_canvas_size")) R = { ok: false, error: "canvas size is not available in this build" };
else { M.js_set_canvas_size(A.width, A.height, !!A.fit_content); R = { ok: true, width: A.width, height: A.height }; }
)JS"},
      {"svg_undo", R"JS(
if (!__page("js_menu_undo")) R = { ok: false, error: "undo is not available in this build" };
else {
  var n = A.times || 1;
  for (var i = 0; i < n; i++) { if (A.action === "redo") M.js_menu_redo(); else M.js_menu_undo(); }
  R = { ok: true, action: A.action, times: n };
}
)JS"},
      {"svg_create_shape", R"JS(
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
)JS"},
      {"svg_create_shape_ex", R"JS(
if (!__page("js_create_shape_ex")) R = { ok: false, error: "create_shape_ex is not available in this build" };
else if (A.kind === "roundedrect" && !(A.width > 0 && A.height > 0)) R = { ok: false, error: "roundedrect needs width and height > 0" };
else if (A.kind !== "roundedrect" && !(A.radius > 0)) R = { ok: false, error: A.kind + " needs radius > 0" };
else {
  var shape = { kind: A.kind, x: A.x, y: A.y };
  if (A.kind === "roundedrect") { shape.w = A.width; shape.h = A.height; if (A.corner_radius !== undefined && A.corner_radius !== null) shape.rx = A.corner_radius; }
  else if (A.kind === "polygon") { shape.r = A.radius; if (A.sides !== undefined && A.sides !== null) shape.sides = A.sides; }
  else {
    shape.r = A.radius;
    if (A.inner_radius !== undefined && A.inner_radius !== null) shape.r2 = A.inner_radius;
    if (A.points !== undefined && A.points !== null) shape.points = A.points;
  }
  if (M.js_create_shape_ex(__b64e(JSON.stringify(shape))) === false) R = { ok: false, error: "create_shape_ex failed (invalid parameters?)" };
  else { var s = __sel(); R = { ok: true, kind: A.kind, id: s.length ? __id(s[0]._el) : "" }; }
}
)JS"},
      {"svg_create_path", R"JS(
var at = { d: A.d };
at.fill = A.fill !== undefined && A.fill !== null ? A.fill : "none";
if (A.stroke !== undefined && A.stroke !== null) at.stroke = A.stroke;
else if (at.fill === "none") at.stroke = "#000000";
if (A.stroke_width !== undefined && A.stroke_width !== null) at["stroke-width"] = A.stroke_width;
var el = AI.create("path", at);
R = { ok: !!el, id: el ? __id(el) : "" };
)JS"},
      {"svg_create_text", R"JS(
if (__page("js_create_text")) {
  var nid = M.js_create_text(__b64e(JSON.stringify(A)));
  if (!nid) R = { ok: false, error: "create_text failed" };
  else { var s = __sel(); R = { ok: true, nid: String(nid), id: s.length ? __id(s[0]._el) : "" }; }
} else {
  var at = { x: A.x, y: A.y, "font-size": A.size || 24, "font-family": A.font_family || "Helvetica", fill: A.fill || "#000000" };
  if (A.anchor) at["text-anchor"] = A.anchor;
  var el = AI.create("text", at);
  if (el) {
    try { el.textContent = String(A.text); } catch (e) { try { el.setText(String(A.text)); } catch (e2) {} }
  }
  R = { ok: !!el, id: el ? __id(el) : "" };
}
)JS"},
      {"svg_select", R"JS(
var canvas = null;
try { canvas = AI.canvas(); } catch (e) { canvas = null; }
var mode = A.mode ? A.mode : (A.ids !== undefined && A.ids !== null ? "set" : null);
if (mode && !(canvas && canvas.clearSelection)) R = { ok: false, error: "changing the selection is not available in this build" };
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
)JS"},
      {"svg_edit_selected", R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else if (A.op === "delete") {
  if (__page("js_delete_selected")) M.js_delete_selected();
  else for (var i = 0; i < s.length; i++) { try { s[i].remove(); } catch (e) {} }
  R = { ok: true, deleted: s.length };
} else if (!M) R = { ok: false, error: A.op + " is not available in this build" };
else {
  if (A.op === "duplicate") M.js_duplicate_selected();
  else if (A.op === "group") M.js_group();
  else if (A.op === "ungroup") M.js_ungroup();
  else if (A.op === "move_to_front") M.js_move_to_front();
  else M.js_move_to_back();
  R = { ok: true };
}
)JS"},
      {"svg_transform_selected", R"JS(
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
)JS"},
      {"svg_align_selected", R"JS(
if (!__page("js_align_element")) R = { ok: false, error: "align is not available in this build" };
else {
  M.js_align_element({ left: "l", center: "c", right: "r", top: "t", middle: "m", bottom: "b" }[A.mode]);
  R = { ok: true, mode: A.mode };
}
)JS"},
      {"svg_distribute", R"JS(
if (!__page("js_distribute")) R = { ok: false, error: "distribute is not available in this build" };
else if (__sel().length < 3) R = { ok: false, error: "distribute needs at least 3 selected elements" };
else { M.js_distribute(A.type); R = { ok: true, type: A.type }; }
)JS"},
      {"svg_set_style", R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  var fields = [["fill", A.fill], ["stroke", A.stroke], ["stroke-width", A.stroke_width], ["stroke-dasharray", A.stroke_dasharray], ["opacity", A.opacity]];
  for (var i = 0; i < s.length; i++)
    for (var f = 0; f < fields.length; f++)
      if (fields[f][1] !== undefined && fields[f][1] !== null) AI._setAttr(s[i]._el, fields[f][0], fields[f][1]);
  R = { ok: true, styled: s.length };
  var blur = A.blur !== undefined && A.blur !== null, blend = A.blend_mode !== undefined && A.blend_mode !== null;
  if (blur || blend) {
    if (M) { if (blur) M.js_change_blur(A.blur); if (blend) M.js_set_blend_mode(A.blend_mode); }
    else R.warning = "blur/blend_mode are not available in this build (skipped)";
  }
}
)JS"},
      {"svg_set_gradient", R"JS(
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
  R = { ok: true, applied: s.length, degraded: !M };
}
)JS"},
      {"svg_set_pattern", R"JS(
var s = __sel();
if (!s.length) R = { ok: false, error: "nothing selected" };
else {
  var p = new Pattern();
  if (A.tile) p.tile = A.tile;
  if (A.color) p.color = A.color;
  if (A.size) p.size = A.size;
  if (A.repeat) p.repeat = A.repeat;
  if (A.background !== undefined && A.background !== null) p.background = A.background;
  if (A.href) { p.href = A.href; p.width = A.width; p.height = A.height; }
  var paint = new PatternColor();
  paint.pattern = p;
  if (A.rotation) paint.rotation = A.rotation;
  if (A.scale !== undefined && A.scale !== null) paint.scaleFactor = A.scale;
  for (var k = 0; k < s.length; k++) { if (A.target === "stroke") s[k].strokeColor = paint; else s[k].fillColor = paint; }
  R = { ok: true, applied: s.length, degraded: !M };
}
)JS"},
      {"svg_text_style", R"JS(
var s = __sel(), texts = 0;
for (var i = 0; i < s.length; i++) { try { if (s[i]._el.tagName === "text") texts++; } catch (e) {} }
function __given(v) { return v !== undefined && v !== null; }
if (!__page("js_set_font_family")) R = { ok: false, error: "text_style is not available in this build" };
else if (!texts) R = { ok: false, error: "select a <text> element first" };
else {
  var applied = [];
  if (__given(A.font_family)) { M.js_set_font_family(A.font_family); applied.push("font_family"); }
  if (__given(A.size)) { M.js_set_font_size(A.size); applied.push("size"); }
  if (__given(A.bold) || __given(A.italic)) {
    M.js_set_font_bold_italic(__given(A.bold) ? A.bold : svgCanvas.getBold(), __given(A.italic) ? A.italic : svgCanvas.getItalic());
    if (__given(A.bold)) applied.push("bold");
    if (__given(A.italic)) applied.push("italic");
  }
  if (__given(A.anchor)) { M.js_set_text_anchor(A.anchor); applied.push("anchor"); }
  if (__given(A.leading)) { M.js_set_text_leading(A.leading); applied.push("leading"); }
  if (__given(A.tracking)) { M.js_set_text_tracking(A.tracking); applied.push("tracking"); }
  if (__given(A.word_spacing)) { M.js_set_text_word_spacing(A.word_spacing); applied.push("word_spacing"); }
  if (__given(A.text_case)) { M.js_set_text_case(A.text_case); applied.push("text_case"); }
  R = applied.length ? { ok: true, applied: applied } : { ok: false, error: "no style field given" };
}
)JS"},
      {"svg_pathfinder", R"JS(
var ex = A.op === "divide" || A.op === "trim" || A.op === "merge" || A.op === "crop";
if (!__page(ex ? "js_pathfinder_ex" : "js_pathfinder")) R = { ok: false, error: "pathfinder is not available in this build" };
else if (__sel().length < 2) R = { ok: false, error: "pathfinder needs at least 2 selected elements" };
else { if (ex) M.js_pathfinder_ex(A.op); else M.js_pathfinder(A.op); R = { ok: true, op: A.op, result_ids: __selIds() }; }
)JS"},
      {"svg_modify_path", R"JS(
if (!M) R = { ok: false, error: "modify_path is not available in this build" };
else if (!__sel().length) R = { ok: false, error: "nothing selected" };
else {
  var amount = A.amount || 5;
  if (A.op === "smooth") M.js_smooth_path();
  else if (A.op === "round_corners") M.js_round_corners(amount);
  else if (A.op === "offset") M.js_offset_path(amount, "round");
  else if (A.op === "outline_stroke") M.js_outline_stroke();
  else M.js_path_join();
  R = { ok: true, op: A.op };
}
)JS"},
      {"svg_drop_shadow", R"JS(
function __or(v, d) { return v !== undefined && v !== null ? v : d; }
if (!__page("js_filter_drop_shadow")) R = { ok: false, error: "drop shadow is not available in this build" };
else if (!__sel().length) R = { ok: false, error: "nothing selected" };
else {
  var shadow = { dx: __or(A.dx, 0), dy: __or(A.dy, 0), blur: __or(A.blur, 3), color: A.color || "#000000", opacity: __or(A.opacity, 50), remove: !!A.remove };
  if (M.js_filter_drop_shadow(__b64e(JSON.stringify(shadow))) === false) R = { ok: false, error: "drop shadow failed (is anything selected?)" };
  else R = { ok: true, removed: !!A.remove };
}
)JS"},
      {"svg_layers", R"JS(
if (!__page("js_get_layers")) R = { ok: false, error: "layers are not available in this build" };
else if (A.op === "list") {
  var layers;
  try { layers = JSON.parse(M.js_get_layers()); } catch (e) { layers = M.js_get_layers(); }
  R = { ok: true, layers: layers };
} else if (A.op === "create") { M.js_layer_create(A.name || "Layer"); R = { ok: true }; }
else if (!A.name) R = { ok: false, error: "name required" };
else if (A.op === "delete") { M.js_layer_delete(A.name); R = { ok: true }; }
else if (A.op === "rename") { M.js_layer_rename(A.name, A.new_name || A.name); R = { ok: true }; }
else if (A.op === "select") { M.js_layer_select(A.name); R = { ok: true }; }
else if (A.op === "set_locked") { var locked = A.locked !== false; M.js_layer_set_locked(A.name, locked); R = { ok: true, locked: locked }; }
else { M.js_layer_set_visible(A.name, A.visible !== false); R = { ok: true }; }
)JS"},
  };
  return table;
}

}  // namespace

std::string ai_tool_code(std::string_view name) {
  auto it = codes().find(name);
  return it == codes().end() ? std::string() : std::string(it->second);
}

}  // namespace brenlow::ai
