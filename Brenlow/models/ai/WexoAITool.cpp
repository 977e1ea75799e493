/*
 * Builds the fixed table of drawing tools offered to a language model, decides by which road a
 * call to one of them is carried out, and writes the table out in the tool formats of Anthropic,
 * OpenAI and Gemini. Small helpers fill the entries in make_table, and all() builds the table once
 * and shares it with the lookup and the exporters. A call goes from find() to road(), and
 * vectorOnlyError() words the answer for a raster window that cannot run the tool. The summary and
 * schema of an entry tell the model what to send, while its roads, script body and engine command
 * steer the run, so a change to one side usually needs the same change to the other.
 */
#include "Brenlow/models/ai/WexoAITool.h"

#include <algorithm>
#include <cctype>

#include "Brenlow/models/ai/WexoAIVectorCommands.h"

namespace brenlow::ai {

namespace {

using json = nlohmann::json;
using T = WexoAITool;

// These shorthands fix the JSON Schema type word, so the table below spells out just the
// description. prop writes a type and a description and nothing else, so limits such as "0..1" or
// "1-20" reach the model as words, not as minimum or maximum keys.
json num(const char* d) { return T::prop("number", d); }
json str(const char* d) { return T::prop("string", d); }
json integer(const char* d) { return T::prop("integer", d); }
json boolean(const char* d) { return T::prop("boolean", d); }
// For values given as a closed list: the model sees the exact spellings, and these are the strings
// that later arrive in the arguments. Renaming one here changes what the executing code receives.
json choice(std::vector<std::string> values, const char* d) { return T::enumProp(values, d); }

using C = WexoAIVectorCommands;
using Road = WexoAIToolRoad;
using Command = json (WexoAIVectorCommands::*)(const json&);

// Starts with a space because it is appended straight after the full stop of a summary. It is text
// for the model only; what a raster window does with the tool is set by the roads, so moving a
// tool to another road means changing its summary as well.
constexpr const char* kVectorWindows = " Works in vector windows.";

// A tool whose body runs in both kinds of window.
WexoAITool script(const char* name, std::string summary, json schema, const char* code) {
  // Just the first five fields are given, so both roads keep the defaults of the struct.
  // engine_or_script relies on this: it overrides the vector road alone and leaves the raster road
  // as it is here.
  WexoAITool tool{name, std::move(summary), std::move(schema), "", false};
  // The shared prelude goes in front of the tool's own code within one string, so both are run as
  // a single script and the code may use what the prelude sets up.
  tool.body = std::string(tool_scripts::prelude) + code;
  return tool;
}

// A tool of the vector engine's commands; a raster window refuses it.
WexoAITool engine(const char* name, std::string summary, json schema, Command command) {
  // The values are positional: the vector road comes before the raster road, and swapping the two
  // would send raster documents to the engine and refuse vector ones. The command is a pointer to
  // a member function, so calling it takes a WexoAIVectorCommands object as well as the arguments.
  WexoAITool tool{name, std::move(summary), std::move(schema), "", false, Road::engine, Road::vector_only, command};
  return tool;
}

// A tool of the vector engine's commands whose body draws it on a raster
// document's paths.
WexoAITool engine_or_script(const char* name, std::string summary, json schema, const char* code, Command command) {
  // Begins as a plain script tool and then redirects vector windows to the engine. The entry
  // therefore carries both a body and a command, and road() picks between them by window;
  // svg_set_style, for example, runs its command in a vector window and its body in a raster one.
  WexoAITool tool = script(name, std::move(summary), std::move(schema), code);
  tool.in_vector = Road::engine;
  tool.command = command;
  return tool;
}

// A tool of the vector engine whose body answers the one op `op` in
// either window.
WexoAITool with_body_op(const char* op, const char* code, WexoAITool tool) {
  // The roads and the command of the tool passed in stay as they were, so operations other than
  // `op` still follow the window. The tool must have an "op" argument, since that is the one
  // road() looks at.
  tool.body = std::string(tool_scripts::prelude) + code;
  tool.body_op = op;
  return tool;
}

// The script library does not depend on the open document, so both windows get the same road. No
// body and no command are given, which leaves the tool's name as the only thing that tells these
// entries apart when they are run. They are also the only entries whose fifth value is true.
WexoAITool native(const char* name, std::string summary, json schema) {
  return WexoAITool{name, std::move(summary), std::move(schema), "", true, Road::library, Road::library};
}

// The order of the entries is the order in which the exporters list them. Names must be unique,
// because find() returns the first match and a second entry of the same name would still be
// exported but never reached.
std::vector<WexoAITool> make_table() {
  // Shared by the fill and stroke properties that also accept 'none'. The helpers take a C string
  // and prop copies it into the schema, so c_str() has to stay valid only for the length of each
  // call.
  const std::string css = "CSS color or 'none'";
  std::vector<WexoAITool> t;
  t.push_back(engine("svg_get_document", std::string("Return the current document's full SVG source.") + kVectorWindows,
                     T::objectSchema({{"strip", boolean("Strip editor metadata attributes")}}, {}), &C::getDocument));
  // With no properties and no required names the schema becomes {"type":"object","properties":{}}.
  // The Gemini export treats this shape specially and leaves the parameters out.
  t.push_back(script("svg_list_elements",
                     "List the document's elements (paths/shapes, texts, groups) with id, kind, name, bounds "
                     "[left,top,right,bottom], fill and stroke. Works natively.",
                     T::objectSchema({}, {}), tool_scripts::list_elements));
  t.push_back(engine("svg_import",
                     std::string("Import (add) SVG markup into the current document; the content is centered on the "
                                 "page. Use it to drop in a whole ready-made fragment.") +
                         kVectorWindows,
                     T::objectSchema({{"svg", str("SVG markup (a full <svg> or a fragment)")}}, {"svg"}), &C::import));
  t.push_back(engine("svg_set_canvas_size", std::string("Set the canvas/artboard size in px.") + kVectorWindows,
                     T::objectSchema({{"width", num("Canvas width in px")},
                                      {"height", num("Canvas height in px")},
                                      {"fit_content", boolean("Fit the canvas to the artwork")}},
                                     {"width", "height"}),
                     &C::canvasSize));
  t.push_back(engine("svg_undo",
                     std::string("Undo or redo the last edit(s). Each tool call is one undo step.") + kVectorWindows,
                     T::objectSchema({{"action", choice({"undo", "redo"}, "undo or redo")},
                                      {"times", integer("How many steps (1-20, default 1)")}},
                                     {"action"}),
                     &C::undo));
  // Only kind, x and y are required because the other values depend on the kind: a rect needs
  // width and height, a circle may take a radius instead, and a line takes x2 and y2. The schema
  // cannot express that dependency, so the descriptions carry it.
  t.push_back(script("svg_create_shape",
                     "Create a shape (rect, ellipse, circle or line) at SVG coordinates (y grows downward). Optionally "
                     "style it in the same call. Works natively. Returns the element id.",
                     T::objectSchema({{"kind", choice({"rect", "ellipse", "circle", "line"}, "Shape kind")},
                                      {"x", num("Top-left x (rect/ellipse/circle) or line start x")},
                                      {"y", num("Top-left y or line start y")},
                                      {"width", num("Required for rect/ellipse")},
                                      {"height", num("Required for rect/ellipse")},
                                      {"radius", num("circle radius (alternative to width/height)")},
                                      {"x2", num("line end x")},
                                      {"y2", num("line end y")},
                                      {"fill", str(css.c_str())},
                                      {"stroke", str(css.c_str())},
                                      {"stroke_width", num("Stroke width in px")},
                                      {"opacity", num("0..1")}},
                                     {"kind", "x", "y"}),
                     tool_scripts::create_shape));
  // The summary writes out the vector window sentence itself, since more text follows it and the
  // shared suffix fits only at the end.
  t.push_back(engine(
      "svg_create_shape_ex",
      "Create a parametric shape the basic one cannot: 'roundedrect' (x/y = top-left, width, height, corner_radius), "
      "'polygon' (x/y = CENTER, radius, sides) or 'star' (x/y = CENTER, radius = outer, inner_radius, points). Works "
      "in vector windows. The shape is left selected.",
      T::objectSchema({{"kind", choice({"roundedrect", "polygon", "star"}, "Shape kind")},
                       {"x", num("roundedrect: top-left x. polygon/star: CENTER x")},
                       {"y", num("roundedrect: top-left y. polygon/star: CENTER y")},
                       {"width", num("roundedrect only (> 0)")},
                       {"height", num("roundedrect only (> 0)")},
                       {"corner_radius", num("roundedrect corner radius, default 0")},
                       {"radius", num("polygon: circumscribed radius. star: OUTER radius")},
                       {"sides", integer("polygon sides, default 6")},
                       {"points", integer("star points (spikes), default 5")},
                       {"inner_radius", num("star inner radius, default radius/2")}},
                      {"kind", "x", "y"}),
      &C::shapeEx));
  t.push_back(
      script("svg_create_path",
             "Create a <path> from an SVG path 'd' string (absolute SVG user units). The preferred tool for real "
             "vector artwork (B\u00e9zier C/S/Q/T/A). Works natively. Returns the element id.",
             T::objectSchema({{"d", str("SVG path data, e.g. 'M 10 10 C 40 0, 60 20, 90 10 Z'")},
                              {"fill", str(css.c_str())},
                              {"stroke", str(css.c_str())},
                              {"stroke_width", num("Stroke width in px")}},
                             {"d"}),
             tool_scripts::create_path));
  t.push_back(script("svg_create_text",
                     "Create a text element at SVG coordinates (y = baseline). Works natively. Returns the element id.",
                     T::objectSchema({{"text", str("The text content")},
                                      {"x", num("x")},
                                      {"y", num("Baseline y")},
                                      {"font_family", str("CSS font-family")},
                                      {"size", num("Font size in px")},
                                      {"fill", str("CSS color")},
                                      {"anchor", choice({"start", "middle", "end"}, "text-anchor")}},
                                     {"text", "x", "y"}),
                     tool_scripts::create_text));
  // Nothing is required, because 'all' and 'none' need no ids and ids alone imply 'set'. Many of
  // the later tools act on the selection this one leaves, so the model has to call it, or a tool
  // that selects its result, before them.
  t.push_back(script("svg_select",
                     "Select elements by id (mode 'set'), select all, or clear the selection. Style/transform/boolean "
                     "tools act on the SELECTION. Returns the resulting selection.",
                     T::objectSchema({{"ids", T::arrayProp({{"type", "string"}},
                                                           "Element ids (from svg_list_elements or the create tools)")},
                                      {"mode", choice({"set", "all", "none"}, "Default 'set' when ids are given")}},
                                     {}),
                     tool_scripts::select));
  // The inner call makes an engine tool that raster windows refuse; the wrapper then adds a script
  // for "delete" alone. The first argument must match the "delete" entry of the op list letter for
  // letter, or road() would no longer recognise it and raster windows would refuse deletion too.
  t.push_back(with_body_op(
      "delete", tool_scripts::edit_selected_delete,
      engine(
          "svg_edit_selected",
          "Edit the selected elements: delete, duplicate, group, ungroup, move_to_front, move_to_back. "
          "Works in vector windows; delete works in raster windows too.",
          T::objectSchema({{"op", choice({"delete", "duplicate", "group", "ungroup", "move_to_front", "move_to_back"},
                                         "Operation")}},
                          {"op"}),
          &C::editSelected)));
  // Scale factors here are plain ratios where 1 means unchanged, unlike the pattern tool's scale,
  // which is a percentage where 100 means unchanged.
  t.push_back(script("svg_transform_selected",
                     "Transform the selected elements: translate by dx/dy (SVG units, y down), rotate (degrees) and/or "
                     "scale. Works natively.",
                     T::objectSchema({{"dx", num("Horizontal translation")},
                                      {"dy", num("Vertical translation (y down)")},
                                      {"rotate", num("Degrees, counter-clockwise")},
                                      {"scale", num("Uniform scale factor, 1 = unchanged")},
                                      {"scale_x", num("Horizontal scale factor")},
                                      {"scale_y", num("Vertical scale factor")}},
                                     {}),
                     tool_scripts::transform_selected));
  t.push_back(
      engine("svg_align_selected",
             std::string("Align the selected elements: left, center, right, top, middle, bottom.") + kVectorWindows,
             T::objectSchema({{"mode", choice({"left", "center", "right", "top", "middle", "bottom"}, "Alignment")}},
                             {"mode"}),
             &C::align));
  t.push_back(
      engine("svg_distribute",
             std::string("Distribute the SELECTED elements (3+ required): 'hl'/'hc'/'hr' horizontal by left "
                         "edges/centers/right edges, 'vt'/'vm'/'vb' vertical, 'hg'/'vg' equal gaps.") +
                 kVectorWindows,
             T::objectSchema({{"type", choice({"hl", "hc", "hr", "vt", "vm", "vb", "hg", "vg"}, "Distribution mode")}},
                             {"type"}),
             &C::distribute));
  // Every property is optional, so the model can change a single attribute and leave the others
  // out. Opacity is a fraction from 0 to 1 here.
  t.push_back(engine_or_script(
      "svg_set_style",
      "Set flat style on the selected elements: fill / stroke color ('none' allowed), stroke width, dash "
      "array, opacity, blur and blend mode. Works natively; blur and blend mode work in vector "
      "windows.",
      T::objectSchema({{"fill", str(css.c_str())},
                       {"stroke", str(css.c_str())},
                       {"stroke_width", num("Stroke width in px")},
                       {"stroke_dasharray", str("e.g. '4,2' or 'none'")},
                       {"opacity", num("0..1")},
                       {"blur", num("Blur amount (Gaussian stdDeviation px, 0 = none)")},
                       {"blend_mode", str("CSS mix-blend-mode")}},
                      {}),
      tool_scripts::set_style, &C::style));
  // The only schema nested more than one level deep: stops is an array whose items are objects
  // with properties of their own. It is the case that needs geminiSchema to recurse through both
  // "items" and "properties". The minimum of two stops is stated in the description, not as a
  // schema key.
  t.push_back(engine_or_script(
      "svg_set_gradient",
      "Apply a linear or radial gradient to the selected elements' fill (or stroke). Works natively.",
      T::objectSchema(
          {{"target", choice({"fill", "stroke"}, "Default 'fill'")},
           {"type", choice({"linear", "radial"}, "Default 'linear'")},
           {"angle", num("Degrees: 0 = left to right, 90 = bottom to top")},
           {"stops", T::arrayProp(T::objectSchema(
                                      {{"offset", num("0..1")}, {"color", str("CSS color")}, {"opacity", num("0..1")}},
                                      {"offset", "color"}),
                                  "At least 2 gradient stops")}},
          {"stops"}),
      tool_scripts::set_gradient, &C::gradient));
  // No property is required because there are two ways to give the tile: a procedural one by name,
  // or a raster one by href, which then needs width and height.
  t.push_back(engine_or_script(
      "svg_set_pattern",
      "Apply a pattern fill to the selected elements: procedural vector tiles (dots, stripes, stripes-h, stripes-d, "
      "checker, grid, crosshatch) or a raster tile via href (a data: URL). Works natively; a rotation, a scale or a "
      "tiling other than 'repeat' is "
      "not drawn, and the answer then says degraded.",
      T::objectSchema({{"target", choice({"fill", "stroke"}, "Default 'fill'")},
                       {"tile", choice({"dots", "stripes", "stripes-h", "stripes-d", "checker", "grid", "crosshatch"},
                                       "Procedural tile")},
                       {"color", str("Tile ink color")},
                       {"background", str("Tile background color")},
                       {"size", num("Tile edge px, default 12")},
                       {"repeat", choice({"repeat", "repeat-x", "repeat-y", "no-repeat"}, "Tiling mode")},
                       {"rotation", num("Degrees")},
                       {"scale", num("Percent, 100 = unchanged")},
                       {"href", str("Raster tile URL/data: (needs width/height)")},
                       {"width", num("Raster tile width")},
                       {"height", num("Raster tile height")}},
                      {}),
      tool_scripts::set_pattern, &C::pattern));
  t.push_back(engine(
      "svg_text_style",
      std::string("Style the SELECTED <text> element(s): font_family, size, bold/italic, anchor, leading, "
                  "tracking, word_spacing, text_case.") +
          kVectorWindows,
      T::objectSchema({{"font_family", str("CSS font-family")},
                       {"size", num("Font size in px")},
                       {"bold", boolean("Bold")},
                       {"italic", boolean("Italic")},
                       {"anchor", choice({"start", "middle", "end"}, "text-anchor")},
                       {"leading", num("Line spacing in px")},
                       {"tracking", num("Letter-spacing in px")},
                       {"word_spacing", num("Extra space between words in px")},
                       {"text_case", choice({"upper", "lower", "title", "sentence"}, "Rewrite the letter case")}},
                      {}),
      &C::textStyle));
  t.push_back(engine("svg_pathfinder",
                     std::string("Boolean/pathfinder operation on the 2+ SELECTED elements: unite, subtract (top from "
                                 "bottom), intersect, exclude, subtract_back, divide, trim, merge, crop.") +
                         kVectorWindows,
                     T::objectSchema({{"op", choice({"unite", "subtract", "intersect", "exclude", "subtract_back",
                                                     "divide", "trim", "merge", "crop"},
                                                    "Operation")}},
                                     {"op"}),
                     &C::pathfinder));
  // The amount stays optional because only round_corners and offset take one.
  t.push_back(engine(
      "svg_modify_path",
      std::string("Modify the selected path(s): smooth, round_corners (amount = radius), offset (amount = "
                  "distance), outline_stroke, join.") +
          kVectorWindows,
      T::objectSchema({{"op", choice({"smooth", "round_corners", "offset", "outline_stroke", "join"}, "Operation")},
                       {"amount", num("Radius/distance where the op takes one")}},
                      {"op"}),
      &C::modifyPath));
  // Opacity is a percentage from 0 to 100 here, while svg_set_style takes a fraction from 0 to 1;
  // half opacity is 50 in one and 0.5 in the other.
  t.push_back(
      engine("svg_drop_shadow",
             std::string("Apply a real SVG drop shadow (feDropShadow) to the SELECTED elements, or remove it with "
                         "remove:true.") +
                 kVectorWindows,
             T::objectSchema({{"dx", num("Horizontal offset px, default 0")},
                              {"dy", num("Vertical offset px, default 0")},
                              {"blur", num("Blur stdDeviation px, default 3")},
                              {"color", str("Shadow color '#rrggbb', default '#000000'")},
                              {"opacity", num("Shadow opacity 0-100, default 50")},
                              {"remove", boolean("true = strip the drop shadow")}},
                             {}),
             &C::dropShadow));
  // Only op is required, since 'list' needs no layer name and the remaining properties each belong
  // to a single operation.
  t.push_back(engine(
      "svg_layers",
      std::string("Manage layers: list, create, delete, rename, select (make current), set_visible, "
                  "set_locked.") +
          kVectorWindows,
      T::objectSchema(
          {{"op", choice({"list", "create", "delete", "rename", "select", "set_visible", "set_locked"}, "Operation")},
           {"name", str("Layer name (all ops but list)")},
           {"new_name", str("rename only: the new name")},
           {"visible", boolean("set_visible only")},
           {"locked", boolean("set_locked only")}},
          {"op"}),
      &C::layers));
  // The next three entries form a sequence for the model: list the scripts, read one for its
  // source or as an example, then save under a name. The summaries refer to each other by tool
  // name, so renaming one means editing the others.
  t.push_back(native("svg_list_scripts",
                     "List the scripts of the Scripts palette (Window \u25b8 Scripts): the bundled 'demo' ones and the "
                     "user's 'imported' ones. Returns name (file name), display_name and kind. Use it before "
                     "svg_read_script or before overwriting a script.",
                     T::objectSchema({}, {})));
  t.push_back(native("svg_read_script",
                     "Return the source of ONE script from the Scripts palette library, by file name or display name "
                     "(see svg_list_scripts). Only library scripts are readable \u2014 no arbitrary file paths. Use it "
                     "to modify an existing script and save it back with svg_save_script.",
                     T::objectSchema({{"name", str("Script file name ('duplicate-selection.jsx') or display name "
                                                   "('Duplicate Selection')")}},
                                     {"name"})));
  t.push_back(native(
      "svg_save_script",
      "Save a script into the user library of the Scripts palette (the same folder the palette's Import\u2026 uses); "
      "the palette list refreshes at once and the user can select it and press Run. Use this when the user asks you "
      "to WRITE/CREATE/SAVE a script instead of performing the edit yourself. `source` must be a standalone .jsx file "
      "in ES5 ExtendScript (var/function only \u2014 NO let/const, arrow functions, template literals or classes: it "
      "runs through the Illustrator compatibility layer), written against the app's Illustrator scripting API exactly "
      "like the bundled demo scripts: `var doc = app.activeDocument;`, doc.pathItems.rectangle(top,left,w,h) / "
      ".ellipse / .add() with setEntirePath, doc.textFrames.add(), doc.selection, "
      "item.translate/rotate/resize/duplicate/remove, colors via `var c = new RGBColor(); c.red = \u2026`, "
      "`app.redraw();` and `$.writeln(\"\u2026\")` for the palette's output pane. Read a demo script with "
      "svg_read_script first if you need the exact conventions. Names may only contain letters, digits, spaces, '-' "
      "and '_' (the .jsx extension is added).",
      T::objectSchema({{"name", str("Script name, e.g. 'Duplicate Selection' (no path, no slashes)")},
                       {"source", str("The full ES5 .jsx source of the script")},
                       {"overwrite", boolean("Replace an existing script with the same name (default false)")}},
                      {"name", "source"})));
  // Written out in full because none of the helpers sets the own_code road. The body stays empty,
  // as the source to run arrives in the "code" argument, and the shared prelude is not added here.
  t.push_back(WexoAITool{
      "svg_run_jsx",
      "ADVANCED escape hatch: run raw ExtendScript/JS in the editor's script context (Illustrator DOM: app, "
      "activeDocument, pathItems, \u2026; the Illustrator DOM only \u2014 `main` / `svgCanvas` no longer exist). The "
      "value of the LAST expression is returned. Prefer the dedicated svg_* tools; use this for anything they do not "
      "cover.",
      T::objectSchema({{"code", str("ES5 ExtendScript source; the last expression is the result")}}, {"code"}), "",
      false, Road::own_code, Road::own_code});
  return t;
}

// Turns "string" into "STRING", the spelling Gemini uses for schema types. The lambda takes an
// unsigned char because std::toupper is undefined for negative values, which a plain char may hold
// for bytes outside ASCII.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// An empty array passes, because all_of is true for an empty range. One element that is not a
// string fails the whole list.
bool text_list(const json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

}  // namespace

const std::vector<WexoAITool>& WexoAITool::all() {
  // Built on the first call, and C++ guarantees that this happens once even when several threads
  // arrive together. The table is const afterwards, so references and pointers into it stay valid
  // until the program exits.
  static const std::vector<WexoAITool> table = make_table();
  return table;
}

// The operation is checked before the window, since a body_op tool runs its script in either one.
// For svg_edit_selected, op "delete" gives script everywhere, while op "group" gives engine in a
// vector window and vector_only in a raster one.
WexoAIToolRoad WexoAITool::road(WexoAIWindow window, const json& arguments) const {
  if (!body_op.empty()) {
    // On a value that is not an object, find returns end(), so null or malformed arguments fall
    // through to the choice by window instead of throwing.
    auto op = arguments.find("op");
    // Compared as JSON values, so an op that is not a string is simply unequal and needs no type
    // check first.
    if (op != arguments.end() && *op == body_op) return WexoAIToolRoad::script;
  }
  return window == WexoAIWindow::raster ? in_raster : in_vector;
}

// Names the operation only for a tool with a body_op, because there the refusal concerns one
// operation and not the whole tool. With op "group" it reads "svg_edit_selected group works in
// vector windows; this is a raster document.", whereas svg_layers with op "list" is named without
// its operation.
std::string WexoAITool::vectorOnlyError(const json& arguments) const {
  std::string what = name;
  auto op = arguments.find("op");
  // The is_string test must come before get, which throws on any other type.
  if (!body_op.empty() && op != arguments.end() && op->is_string()) what += " " + op->get<std::string>();
  return what + " works in vector windows; this is a raster document.";
}

const WexoAITool* WexoAITool::find(std::string_view name) {
  // An exact, case-sensitive comparison over the whole table. The pointer returned belongs to the
  // table and must not be deleted; an unknown name gives nullptr, which the caller has to check.
  for (const WexoAITool& tool : all())
    if (tool.name == name) return &tool;
  return nullptr;
}

json WexoAITool::prop(const std::string& type, const std::string& description) {
  // In nlohmann::json a braced list whose elements are all pairs starting with a string becomes an
  // object, not an array. The schema builders below depend on the same rule.
  return {{"type", type}, {"description", description}};
}

json WexoAITool::enumProp(const std::vector<std::string>& values, const std::string& description) {
  // The type is always string, so this suits lists of words and not of numbers.
  return {{"type", "string"}, {"enum", values}, {"description", description}};
}

json WexoAITool::arrayProp(json items, const std::string& description) {
  // `items` is the schema that each element follows, such as {"type":"string"} for the ids of
  // svg_select.
  return {{"type", "array"}, {"items", std::move(items)}, {"description", description}};
}

json WexoAITool::objectSchema(const std::vector<std::pair<std::string, json>>& properties,
                              const std::vector<std::string>& required) {
  // Starting from an explicit object makes a tool without arguments export "properties" as {} and
  // not as null.
  json props = json::object();
  // nlohmann::json keeps object keys sorted, so the properties come out in alphabetical order
  // whatever order the table lists them in. A name given twice keeps its last schema.
  for (const auto& [name, property] : properties) props[name] = property;
  json schema = {{"type", "object"}, {"properties", std::move(props)}};
  // The key is left out altogether when nothing is required, instead of being written as an empty
  // array.
  if (!required.empty()) schema["required"] = required;
  return schema;
}

// Anthropic takes the schema as it stands, under the name "input_schema".
json WexoAITool::anthropicTools() {
  // Created as an array so that push_back appends each braced list as one object. The tool data is
  // copied, so the caller may change the result without touching the table.
  json out = json::array();
  for (const WexoAITool& t : all())
    out.push_back({{"name", t.name}, {"description", t.summary}, {"input_schema", t.schema}});
  return out;
}

// The Chat Completions form wraps the name, description and parameters in a nested "function"
// object.
json WexoAITool::openAIChatTools() {
  json out = json::array();
  for (const WexoAITool& t : all())
    out.push_back({{"type", "function"},
                   {"function", {{"name", t.name}, {"description", t.summary}, {"parameters", t.schema}}}});
  return out;
}

// The Responses form holds the same data as the chat form but flat, with the name beside the type.
// The two are not interchangeable, so the caller must choose the one that fits the endpoint.
json WexoAITool::openAIResponsesTools() {
  json out = json::array();
  for (const WexoAITool& t : all())
    out.push_back({{"type", "function"}, {"name", t.name}, {"description", t.summary}, {"parameters", t.schema}});
  return out;
}

json WexoAITool::geminiFunctionDeclarations() {
  json out = json::array();
  for (const WexoAITool& t : all()) out.push_back(geminiDeclaration(t));
  return out;
}

// Adds the parameters only when the schema has at least one property. svg_list_scripts, which
// takes no arguments, is therefore declared with just its name and description.
json WexoAITool::geminiDeclaration(const WexoAITool& tool) {
  json out = {{"name", tool.name}, {"description", tool.summary}};
  auto props = tool.schema.find("properties");
  if (props != tool.schema.end() && props->is_object() && !props->empty()) out["parameters"] = geminiSchema(tool.schema);
  return out;
}

// Copies only the keys it knows, so a new schema keyword used in the table does not reach Gemini
// until it is added here. The input is left unchanged, and a value that is not an object gives an
// empty object.
json WexoAITool::geminiSchema(const json& schema) {
  json out = json::object();
  if (!schema.is_object()) return out;
  // A type given as anything but a single string, such as a list of types, is dropped rather than
  // converted.
  if (auto it = schema.find("type"); it != schema.end() && it->is_string()) out["type"] = upper(it->get<std::string>());
  if (auto it = schema.find("description"); it != schema.end() && it->is_string()) out["description"] = *it;
  // Both keys hold lists of strings and are copied whole or not at all. The enum values keep their
  // case; only the type word is changed.
  for (const char* key : {"enum", "required"})
    if (auto it = schema.find(key); it != schema.end() && text_list(*it)) out[key] = *it;
  // Recursion is needed here because the element schema has a type word of its own to convert: in
  // svg_set_gradient, stops becomes ARRAY, its items OBJECT and each offset NUMBER.
  if (auto it = schema.find("items"); it != schema.end() && it->is_object()) out["items"] = geminiSchema(*it);
  if (auto it = schema.find("properties"); it != schema.end() && it->is_object()) {
    json props = json::object();
    // The keys at this level are argument names, not schema keywords, so they are copied as they
    // are and only their values are converted. svg_distribute has an argument named "type": the
    // name survives, and the "string" inside its schema becomes "STRING".
    for (auto p = it->begin(); p != it->end(); ++p)
      if (p->is_object()) props[p.key()] = geminiSchema(*p);
    out["properties"] = std::move(props);
  }
  return out;
}

}  // namespace brenlow::ai
