// The raster object model as its users write scripts, against a small
// stand-in for the window's raster tools: each script is checked in the
// stand-in's document afterwards, and its steps are undone one by one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "script_support.h"

namespace svgscene::testing {
namespace {

using json = nlohmann::json;

// A document of layers and a History: every changing request is one step,
// kept as the state before it, so that undo and goto restore it exactly.
struct RasterStandIn {
  // Names only, and the run's own document is not among them. They are kept outside doc, so
  // undoing a step does not touch them.
  std::vector<std::string> others;  // the other open windows' documents
  // Has the shape that bq_get_document_info returns. Layers are stored from the bottom up, while
  // scripts see the topmost first, so a layer added above Background is /layers/1 here and
  // layers[0] in a script. Opacity is held as 0 to 255, not as a percentage.
  json doc = {{"ok", true},        {"name", "Photo"}, {"path", "/photos/photo.tif"}, {"mode", "rgb"},
              {"mode_depth", "8 bits/channel"}, {"width", 600}, {"height", 400},     {"dpi", 300},
              {"active_layer_id", 1}, {"has_selection", false}, {"selection_bounds", nullptr},
              {"layers", json::array({json{{"id", 1}, {"parent_id", 0}, {"index", 0}, {"name", "Background"},
                                           {"kind", "pixel"}, {"visible", true}, {"locked", false},
                                           {"opacity", 255}, {"blend", "normal"}, {"is_background", true},
                                           {"bounds", {{"x", 0}, {"y", 0}, {"width", 600}, {"height", 400}}}}})}};
  std::vector<json> before;  // the document before each step
  // Runs parallel to before: labels[i] names the step that began from before[i]. The two are cut
  // and extended together in change.
  std::vector<std::string> labels;
  // The number of steps now in force. Going back lowers it but leaves the later entries in both
  // lists until the next change cuts them off.
  std::size_t cursor = 0;
  // Holds each request in order, including reads and refused ones. Going back in the History does
  // not shorten it.
  std::vector<json> requests;
  // Starts after Background's id 1 and is not wound back with the document, so an id given out in
  // an undone step is not used again.
  std::uint64_t next_id = 2;

  // Returns a reference into doc, which callers write through, or a null value when no layer has
  // the id. The reference must not be kept across a change to the layers array.
  json& layer(std::uint64_t id) {
    for (json& l : doc["layers"])
      if (l["id"] == id) return l;
    static json none;
    // Set to null at each miss, because the shared object is handed out for writing and could
    // still hold what an earlier caller put in it.
    none = nullptr;
    return none;
  }
  // Must run before the document is altered, since it saves doc as the state to return to. A
  // request that may be refused therefore makes its checks first and calls this afterwards. The
  // reply it returns can be extended, for example with a layer_id.
  json change(const std::string& label) {
    // Drops the steps beyond the cursor. After three steps and a return to the first, a new change
    // discards the second and third and becomes step two.
    before.resize(cursor);
    labels.resize(cursor);
    before.push_back(doc);
    labels.push_back(label);
    ++cursor;
    return {{"ok", true}, {"step", label}};
  }
  // Only goes back; an index at or above the cursor changes nothing. From three steps to index 1
  // it restores before[2] and then before[1], which is the document as the first step left it.
  void go_to(std::size_t index) {
    while (cursor > index) {
      doc = before[--cursor];
    }
  }
  // Answers one tool request as the window would. Refusals return ok false with a sentence and
  // make no step, and changing requests go through change. The order of the branches matters for
  // bq_transform, which has a special case ahead of its general one.
  json answer(const std::string& tool, const json& a) {
    // Recorded before anything is decided, so a test can also see a request that was refused.
    requests.push_back({{"tool", tool}, {"args", a}});
    // Without a numeric id the active layer is meant. The type test is needed because bq_filter
    // uses the same key for the filter's name, such as gaussian_blur.
    const std::uint64_t id =
        a.contains("id") && a["id"].is_number() ? a["id"].get<std::uint64_t>() : doc["active_layer_id"].get<std::uint64_t>();
    if (tool == "bq_documents") return {{"ok", true}, {"others", others}};
    if (tool == "bq_get_document_info") {
      // The cursor is added to a copy. In doc itself it would be saved with each step and upset
      // the comparisons with the original document.
      json d = doc;
      d["undo_cursor"] = cursor;
      return d;
    }
    if (tool == "bq_history") {
      if (a.value("action", "get") == "goto") {
        // The index counts steps, so 0 is the document as opened. Anything above the cursor is
        // refused, which means that a step gone back from cannot be redone here.
        const std::size_t index = a.value("index", std::size_t(0));
        if (index > cursor) return {{"ok", false}, {"error", "bq_history goto: no such state"}};
        go_to(index);
        return {{"ok", true}, {"cursor", cursor}};
      }
      // Lists only the steps in force, because labels may still hold some beyond the cursor.
      return {{"ok", true}, {"cursor", cursor}, {"steps", std::vector<std::string>(labels.begin(), labels.begin() + long(cursor))}};
    }
    if (tool == "bq_layers") {
      const std::string action = a.value("action", "");
      if (action == "select") {
        // Selecting makes no step of its own. The active id still belongs to the document, so
        // undoing an earlier step also restores which layer was active then.
        if (layer(id).is_null()) return {{"ok", false}, {"error", "bq_layers select: unknown layer id"}};
        doc["active_layer_id"] = id;
        return {{"ok", true}};
      }
      if (action == "new" || action == "new_group" || action == "duplicate") {
        // The new layer is built apart from the document, so the state saved by change below does
        // not contain it. A duplicate starts as a full copy and then gets its own id, name and
        // index. A new layer has empty bounds, which bq_text_item later reports as empty.
        json made = action == "duplicate" ? layer(id) : json{{"kind", action == "new" ? "pixel" : "group"},
                                                             {"visible", true}, {"opacity", 255}, {"blend", "normal"},
                                                             {"is_background", false}, {"parent_id", 0},
                                                             {"bounds", {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}}}};
        json r = change(action == "new" ? "New Layer" : action == "new_group" ? "New Group" : "Duplicate Layer");
        made["id"] = next_id;
        // The name comes from the id, so the first layer added over Background is called Layer 2.
        made["name"] = action == "duplicate" ? made["name"].get<std::string>() + " copy" : "Layer " + std::to_string(next_id);
        made["index"] = doc["layers"].size();
        made["is_background"] = false;
        doc["layers"].push_back(made);
        doc["active_layer_id"] = next_id;
        // The id moves on only here, after it has served as the layer's id, part of its name and
        // the active layer.
        r["layer_id"] = next_id++;
        return r;
      }
      // Stands after the making of layers because it guards the remaining actions, which work on a
      // layer that must already exist.
      if (layer(id).is_null()) return {{"ok", false}, {"error", "bq_layers: unknown layer id"}};
      if (action == "rename") {
        json r = change("Rename Layer");
        layer(id)["name"] = a["name"];
        return r;
      }
      if (action == "set") {
        // A fixed refusal that gives the tests an error coming from the tool rather than from the
        // script model. It comes before change, so it leaves no step.
        if (a.contains("blend") && a["blend"] == "dissolve") return {{"ok", false}, {"error", "bq_layers set blend: refused"}};
        json r = change("Layer Properties");
        // Copies just the properties the request names and leaves the others as they were.
        for (const char* key : {"visible", "locked", "blend"})
          if (a.contains(key)) layer(id)[key] = a[key];
        // Requests give a percentage and the document stores 0 to 255, rounded. 50 percent is
        // 127.5, and the added half makes it 128.
        if (a.contains("opacity")) layer(id)["opacity"] = int(a["opacity"].get<double>() * 255 / 100 + 0.5);
        return r;
      }
      if (action == "delete") {
        json r = change("Delete Layer");
        // Builds the list again without the layer, which is simpler than erasing while looping
        // over it.
        json kept = json::array();
        for (const json& l : doc["layers"])
          if (l["id"] != id) kept.push_back(l);
        doc["layers"] = kept;
        return r;
      }
      if (action == "flatten") {
        json r = change("Flatten Image");
        // The first layer is the bottom one, so Background is what remains.
        doc["layers"] = json::array({doc["layers"][0]});
        return r;
      }
      if (action == "reorder") {
        json r = change("Layer Order");
        layer(id)["index"] = a["index"];
        return r;
      }
    }
    if (tool == "bq_image_size" || tool == "bq_canvas_size" || tool == "bq_crop") {
      json r = change(tool == "bq_crop" ? "Crop" : tool == "bq_image_size" ? "Image Size" : "Canvas Size");
      // Each key is optional: a resolution change without resampling sends only dpi and must leave
      // both sides alone. A crop to the box 10, 20, 110, 70 arrives as width 100 and height 50.
      if (a.contains("width")) doc["width"] = a["width"];
      if (a.contains("height")) doc["height"] = a["height"];
      if (a.contains("dpi")) doc["dpi"] = a["dpi"];
      return r;
    }
    // A type layer's place lives in its type record, so a move shifts x and y there. Other
    // transforms, and moves of ordinary layers, fall through to the general branch below.
    if (tool == "bq_transform" && a.value("action", "") == "move" && layer(id).contains("type")) {
      json r = change("Move");
      json& type = layer(id)["type"];
      type["x"] = type["x"].get<double>() + a["dx"].get<double>();
      type["y"] = type["y"].get<double>() + a["dy"].get<double>();
      return r;
    }
    if (tool == "bq_filter" || tool == "bq_adjust" || tool == "bq_fill" || tool == "bq_stroke" || tool == "bq_transform" ||
        tool == "bq_mode" || tool == "bq_rotate_flip") {
      // The only argument check among the effects. It lets a test make a run fail after an earlier
      // step has already been taken.
      if (tool == "bq_filter" && a.value("id", "") == "gaussian_blur" && a["args"].value("radius", 0.0) > 1000) {
        return {{"ok", false}, {"error", "bq_filter gaussian_blur: radius lies between 0.1 and 1000"}};
      }
      // Pixels are not modelled, so an effect is just a step labelled with its tool's name. The
      // History then reads bq_filter or bq_adjust for these.
      return change(tool);
    }
    if (tool == "bq_select") {
      json r = change("Select");
      const std::string action = a.value("action", "");
      // Every action but none leaves a selection, including invert, expand and contract.
      doc["has_selection"] = action != "none";
      // Bounds are known only for a plain rectangle. After any other action they are null, so a
      // script that wants them has to read them before it inverts or expands.
      doc["selection_bounds"] = action == "rect" ? json{{"x", a["x"]}, {"y", a["y"]}, {"width", a["width"]}, {"height", a["height"]}}
                                                 : json(nullptr);
      return r;
    }
    if (tool == "bq_histogram") {
      // Channel c spreads evenly over 20 + 10c … 200 + 10c, with one stray pixel at 0.
      const int c = a.value("channel", -1) + 1;
      // Channel -1 is the composite and spans 20 to 200; channels 0, 1 and 2 span 30 to 210, 40 to
      // 220 and 50 to 230. Each span has 181 levels of 1000 pixels, which with the stray one makes
      // the total of 181001.
      std::vector<int> bins(256, 0);
      for (int v = 20 + 10 * c; v <= 200 + 10 * c; ++v) bins[std::size_t(v)] = 1000;
      // One pixel in 181001 is too few to count as the darkest tone. Automatic levels that took
      // the first filled bin would start at 0 instead of 20.
      bins[0] = 1;
      return {{"ok", true}, {"bins", bins}, {"pixels", 181001}};
    }
    // Accepted without a step and without changing doc. What the tests look at is the requests
    // themselves, above all their check flag.
    if (tool == "bq_open" || tool == "bq_new_document") return {{"ok", true}};
    if (tool == "bq_convert_profile") {
      // One profile name is known, and any other gives the sentence that the failure test expects
      // word for word.
      if (a.value("profile", "") != "Working RGB") {
        return {{"ok", false}, {"error", "convertProfile: No installed RGB profile is named \u201c" + a.value("profile", "") + "\u201d."}};
      }
      json r = change("Convert to Profile");
      doc["profile_intent"] = a["intent"];
      return r;
    }
    if (tool == "bq_layer_fill") {
      if (layer(id).is_null()) return {{"ok", false}, {"error", "fillOpacity: no layer has that id"}};
      // Without a fill value the request is a read. It answers 100 for a layer whose fill was not
      // set and makes no step.
      if (!a.contains("fill")) return {{"ok", true}, {"fill", layer(id).value("fill", 100)}};
      json r = change("Blending Options");
      layer(id)["fill"] = a["fill"];
      return r;
    }
    // A type layer is a smart object whose "type" holds what bq_text set;
    // an edit makes it again under a new id, as the window does.
    if (tool == "bq_text") {
      // A request without an action creates a layer.
      const bool create = a.value("action", "create") == "create";
      // An edit needs a layer that already holds a type record, so pixel layers are refused here
      // before any step is made.
      if (!create && (layer(id).is_null() || !layer(id).contains("type"))) {
        return {{"ok", false}, {"error", "bq_text edit: this layer is not an editable type layer (or it is locked)."}};
      }
      // An edit starts from a copy of the present record and lays the given keys over it, so
      // members the request does not name survive. A creation starts from the position and a size
      // of 24.
      json type = create ? json{{"x", a["x"]}, {"y", a["y"]}, {"size", 24}} : layer(id)["type"];
      for (const char* key : {"text", "font_family", "size", "color", "bold", "italic", "anchor", "letter_spacing"})
        if (a.contains(key)) type[key] = a[key];
      json r = change(create ? "Type" : "Edit Type");
      if (create) {
        // The id 0 is only a placeholder until the new id is assigned a few lines below.
        doc["layers"].push_back({{"kind", "smart_object"}, {"visible", true}, {"opacity", 255}, {"blend", "normal"},
                                 {"is_background", false}, {"parent_id", 0}, {"index", doc["layers"].size()},
                                 {"bounds", {{"x", 0}, {"y", 0}, {"width", 40}, {"height", 20}}}, {"id", 0}});
      }
      // Taken after the push, which may move the array's elements and would leave an earlier
      // reference dangling.
      json& made = create ? doc["layers"].back() : layer(id);
      // The active layer follows the edited one to its new id only if that layer was active.
      // Editing some other text layer leaves the choice alone.
      if (!create && doc["active_layer_id"] == id) doc["active_layer_id"] = next_id;
      if (create) doc["active_layer_id"] = next_id;
      made["id"] = next_id;
      // A type layer is named after its text, so editing the contents renames it too.
      made["name"] = type["text"];
      made["type"] = type;
      // The caller has to take up this id, because the one it sent no longer names a layer after
      // an edit.
      r["layer_id"] = next_id++;
      return r;
    }
    if (tool == "bq_text_item") {
      if (layer(id).is_null()) return {{"ok", false}, {"error", "textItem: no layer has the id"}};
      if (!layer(id).contains("type")) {
        // Zero width marks a layer with nothing on it, as new layers are made. Setting a layer's
        // kind to text depends on this answer: Background is 600 wide and is refused.
        return {{"ok", true}, {"type_layer", false}, {"empty", layer(id)["bounds"]["width"] == 0}};
      }
      json out = layer(id)["type"];
      out["ok"] = true;
      out["type_layer"] = true;
      return out;
    }
    if (tool == "bq_color" || tool == "bq_export" || tool == "bq_clipboard") {
      // The same reply for reading and setting. A foreground colour that a script sets is visible
      // in the request but not in what the script reads back.
      return {{"ok", true}, {"foreground", "#102030"}, {"background", "#ffffff"}};
    }
    return {{"ok", false}, {"error", "unknown raster tool: " + tool}};
  }
};

// Connects scripts to the host model below: each run sends its tool requests as JSON text to
// answer, and a test then inspects the script's result, the requests and the document.
class RasterModel : public ::testing::Test {
 protected:
  void SetUp() override {
    use_source_assets();
    // The callback looks at the member host on each call, so a test can assign a fresh
    // RasterStandIn between runs without registering again.
    set_divuz_host([this](const std::string& request) {
      const json r = json::parse(request, nullptr, false);
      return host.answer(r.value("tool", ""), r.value("args", json::object())).dump();
    });
  }
  void TearDown() override { use_source_assets(); }
  // Each call builds a new scene, so script variables do not pass from one run to the next. The
  // document in host does carry over unless the test replaces it.
  JsxResult run(const std::string& script) {
    ScriptScene paths("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // The same size as the host's document. It is also where the vector model gets its width of
    // 600 when there is no raster document.
    paths.place = {"", 600, 400};
    return paths.run(script);
  }
  struct Refusal {
    const char* script;
    const char* error;  // the start of the run's error
  };
  // Each script, run on a fresh stand-in, fails with its sentence and
  // leaves no step behind.
  template <std::size_t N>
  void expect_refusals(const Refusal (&refusals)[N]) {
    // The array's length is deduced from the argument, so callers pass the table alone.
    for (const Refusal& c : refusals) {
      // Makes the counts below belong to this script only. After the loop, host holds what the
      // last script of the table left there.
      host = RasterStandIn();
      JsxResult failed = run(c.script);
      EXPECT_FALSE(failed.ok) << c.script;
      // Compares only the beginning, so a table can leave out a tail such as the note that steps
      // were taken back. An error shorter than expected still fails.
      EXPECT_EQ(failed.error.substr(0, std::string(c.error).size()), c.error) << c.script;
      // Also covers scripts that add a layer before the line that fails: that step must have been
      // undone.
      EXPECT_EQ(host.cursor, 0u) << c.script;
    }
  }
  // The requests of one tool, in order.
  std::vector<json> asked(const std::string& tool) const {
    std::vector<json> out;
    for (const json& r : host.requests)
      if (r["tool"] == tool) out.push_back(r["args"]);
    return out;
  }
  RasterStandIn host;
};

// Runs each script on a new document and checks its value, its number of steps, one place in the
// document and the way back. The expected values follow from 600 by 400 pixels at 300 dpi: the
// width is 2 inches, 2.54 cm is 300 pixels, and 50 percent of the width gives 300x200.
TEST_F(RasterModel, ScriptsReachTheRasterToolsAndEachCallIsOneStep) {
  const struct {
    const char* what;
    const char* script;
    const char* value;
    // Counts changing calls only. The filter case has one added layer, six filters and seven
    // adjustments, which make 14, while choosing the active layer adds none. historyStates is one
    // longer than this, because it starts with the state as opened.
    std::size_t steps;
    const char* check;  // a JSON pointer into the document and the value it holds afterwards
    const char* holds;
  } cases[] = {
      {"the document's size, resolution, mode and depth", "var d = app.activeDocument;"
       "[d.width.value, d.height.as('px'), d.resolution, d.mode, d.bitsPerChannel, d.name, d.layers.length].join(' ')",
       "600 400 300 DocumentMode.RGB BitsPerChannelType.EIGHT Photo 1", 0, "/width", "600"},
      {"lengths in the ruler's units", "app.preferences.rulerUnits = Units.INCHES; var d = app.activeDocument;"
       "d.width + ' ' + UnitValue(1, 'in').as('px') + ' ' + new UnitValue('2.54 cm').as('px')", "2 300 300", 0, "/dpi", "300"},
      {"art layers made, named, shown and blended", "var d = app.activeDocument; var l = d.artLayers.add();"
       "l.name = 'Shade'; l.opacity = 50; l.blendMode = BlendMode.MULTIPLY; l.visible = false;"
       "[d.layers.length, d.layers[0].name, l.opacity, l.blendMode, l.visible, d.activeLayer.name].join(' ')",
       "2 Shade 50 BlendMode.MULTIPLY false Shade", 5, "/layers/1/blend", "\"multiply\""},
      {"a layer's fill opacity apart from its opacity", "var l = app.activeDocument.layers[0]; l.fillOpacity = 40;"
       "l.fillOpacity + ' ' + l.opacity", "40 100", 1, "/layers/0/fill", "40"},
      {"a conversion to the working profile with an intent", "app.activeDocument.convertProfile('Working RGB', Intent.PERCEPTUAL);"
       "app.activeDocument.historyStates.length", "2", 1, "/profile_intent", "0"},
      {"a layer set and its layers", "var d = app.activeDocument; var s = d.layerSets.add(); s.name = 'Group';"
       "d.layerSets.length + ' ' + d.artLayers.length + ' ' + s.typename", "1 1 LayerSet", 2, "/layers/1/kind", "\"group\""},
      {"resizeImage keeps the aspect from a width in percent", "app.activeDocument.resizeImage(UnitValue(50, '%'));"
       "app.activeDocument.width + 'x' + app.activeDocument.height", "300x200", 1, "/height", "200"},
      {"resizeCanvas and crop", "var d = app.activeDocument; d.resizeCanvas(800, 500, AnchorPosition.TOPLEFT);"
       "d.crop([10, 20, 110, 70]); d.width.value + 'x' + d.height.value", "100x50", 2, "/width", "100"},
      {"filters and adjustments on the layer they are called on",
       "var d = app.activeDocument; var l = d.artLayers.add(); d.activeLayer = d.layers[1];"
       "l.applyGaussianBlur(4); l.applyUnsharpMask(80, 1.5, 2); l.applyAddNoise(10, NoiseDistribution.GAUSSIAN, true);"
       "l.applyMedianNoise(2); l.applyMotionBlur(45, 12); l.applyHighPass(3);"
       "l.adjustBrightnessContrast(10, -5); l.adjustLevels(10, 240, 1.2, 0, 255); l.adjustCurves([[0, 0], [128, 150], [255, 255]]);"
       "l.invert(); l.desaturate(); l.threshold(100); l.posterize(4); d.activeLayer.name",
       "Layer 2", 14, "/active_layer_id", "2"},
      {"the selection: a box, its bounds, fill and stroke", "var d = app.activeDocument; var red = new SolidColor(); red.rgb.hexValue = 'FF0000';"
       "d.selection.select([[10, 10], [60, 10], [60, 40], [10, 40]]); d.selection.fill(red); d.selection.stroke(red, 2);"
       "var b = d.selection.bounds; d.selection.invert(); d.selection.deselect(); b.join(',')",
       "10 px,10 px,60 px,40 px", 5, "/has_selection", "false"},
      {"the History: states and going back to one", "var d = app.activeDocument; d.flatten(); d.resizeImage(100, 100);"
       "var h = d.historyStates; d.activeHistoryState = h[1]; h.length + ' ' + h[2].name + ' ' + d.activeHistoryState.name",
       "3 Image Size Flatten Image", 1, "/width", "600"},
  };
  for (const auto& c : cases) {
    host = RasterStandIn();
    // Copied before the run so that undoing all steps can be compared with the whole document, not
    // just with the one checked value.
    const json original = host.doc;
    JsxResult r = run(c.script);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.value, c.value) << c.what;
    EXPECT_EQ(host.cursor, c.steps) << c.what;
    EXPECT_EQ(host.doc.at(json::json_pointer(c.check)).dump(), c.holds) << c.what << "\n" << host.doc.dump();
    // Each step undoes on its own; all of them bring the file back.
    host.go_to(0);
    EXPECT_EQ(host.doc, original) << c.what;
  }
}

TEST_F(RasterModel, RequestsCarryTheArgumentsTheToolsRead) {
  JsxResult r = run(
      "var d = app.activeDocument; var l = d.layers[0];"
      "l.applyMotionBlur(30, 8); l.adjustColorBalance([1, 2, 3], [0, 0, 0], [-1, -2, -3]); l.translate(5, -3);"
      "l.resize(50, 50, AnchorPosition.TOPLEFT); d.rotateCanvas(90); d.changeMode(ChangeMode.GRAYSCALE);"
      "var c = new SolidColor(); c.rgb.red = 255; app.foregroundColor = c;"
      "d.saveAs(new File('/photos/out.jpg'), new JPEGSaveOptions(), true); var o = new PhotoshopSaveOptions();"
      "d.saveAs(new File('/photos/out.psd'), o); app.foregroundColor.rgb.hexValue");
  ASSERT_TRUE(r.ok) << r.error;
  // This is the host's fixed foreground reply, not the red set earlier in the script. The red is
  // checked in the bq_color request below.
  EXPECT_EQ(r.value, "102030");
  EXPECT_EQ(asked("bq_filter").at(0), (json{{"id", "motion_blur"}, {"args", {{"angle", 30}, {"distance", 8}}}}));
  // The three triples are joined in the order of the call's arguments.
  EXPECT_EQ(asked("bq_adjust").at(0)["levels"], (json{1, 2, 3, 0, 0, 0, -1, -2, -3}));
  const std::vector<json> transforms = asked("bq_transform");
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0], (json{{"action", "move"}, {"id", 1}, {"dx", 5}, {"dy", -3}}));
  // Half of 600 by 400 with the top left corner held. The origin is still 0, 0 because the host
  // does not shift a pixel layer's bounds when it is moved.
  EXPECT_EQ(transforms[1]["to"], (json{{"x", 0}, {"y", 0}, {"width", 300}, {"height", 200}}));
  EXPECT_EQ(asked("bq_rotate_flip").at(0), (json{{"action", "rotate_90_cw"}}));
  EXPECT_EQ(asked("bq_mode").at(0), (json{{"target", "grayscale"}}));
  EXPECT_EQ(asked("bq_color").at(0), (json{{"action", "set_foreground"}, {"color", "#ff0000"}}));
  const std::vector<json> exports = asked("bq_export");
  ASSERT_EQ(exports.size(), 2u);
  // Whole objects are compared, so a missing or an extra argument fails the test. These are the
  // values for a JPEGSaveOptions on which the script set nothing.
  EXPECT_EQ(exports[0], (json{{"path", "/photos/out.jpg"}, {"format", "jpg"}, {"overwrite", true}, {"quality", 67},
                              {"embed_profile", true}}));
  EXPECT_EQ(exports[1], (json{{"path", "/photos/out.psd"}, {"format", "psd"}, {"overwrite", true}, {"layers", true}}));
}

// Members scripts reach for beyond the document's own: flips, the
// extension's case, TIFF compression, type units and Select > Modify.
TEST_F(RasterModel, FlipsSavesUnitsAndSelectionWidthsReachTheirTools) {
  // Two flips, three saves with different extension rules, and a selection that is widened and
  // then narrowed. A single run covers them, and the requests are told apart afterwards by tool
  // and order.
  JsxResult r = run(
      "var d = app.activeDocument; d.flipCanvas(Direction.HORIZONTAL); d.flipCanvas(Direction.VERTICAL);"
      "var t = new TiffSaveOptions(); t.imageCompression = TIFFEncoding.TIFFLZW;"
      "d.saveAs(new File('/photos/out'), new JPEGSaveOptions(), true, Extension.UPPERCASE);"
      "d.saveAs(new File('/photos/scan.TIFF'), t, true, Extension.LOWERCASE);"
      "d.saveAs(new File('/photos/plain.tif'), new TiffSaveOptions(), true, Extension.NONE);"
      "d.selection.select([[10, 10], [60, 10], [60, 40], [10, 40]]); d.selection.expand(new UnitValue(3, 'px'));"
      "d.selection.contract(2); app.preferences.typeUnits = TypeUnits.MM; app.preferences.typeUnits");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "TypeUnits.MM");
  const std::vector<json> flips = asked("bq_rotate_flip");
  ASSERT_EQ(flips.size(), 2u);
  EXPECT_EQ(flips[0], (json{{"action", "flip_horizontal"}}));
  EXPECT_EQ(flips[1], (json{{"action", "flip_vertical"}}));
  const std::vector<json> exports = asked("bq_export");
  ASSERT_EQ(exports.size(), 3u);
  // A name without an extension gets the format's own, in the case asked for. LOWERCASE rewrites
  // an existing .TIFF, and NONE leaves plain.tif as it was.
  EXPECT_EQ(exports[0]["path"], "/photos/out.JPG");
  EXPECT_EQ(exports[1]["path"], "/photos/scan.tiff");
  EXPECT_EQ(exports[1]["compression"], "lzw");
  EXPECT_EQ(exports[2]["compression"], "none");
  EXPECT_EQ(exports[2]["path"], "/photos/plain.tif");
  const std::vector<json> selects = asked("bq_select");
  // The first request is the rectangle itself, so the two width changes are at 1 and 2.
  ASSERT_EQ(selects.size(), 3u);
  EXPECT_EQ(selects[1], (json{{"action", "expand"}, {"by", 3}}));
  // The plain number 2 is taken as pixels, just like the UnitValue given to expand.
  EXPECT_EQ(selects[2], (json{{"action", "contract"}, {"by", 2}}));
  // Two flips and three selection changes. Saving and setting a preference are not steps.
  EXPECT_EQ(host.cursor, 5u);

  // Wrong enumeration values are refused with the name of the member and the value given. 501 is
  // the first width above the limit of 500.
  const Refusal refusals[] = {
      {"app.preferences.typeUnits = 'furlongs'", "TypeError: typeUnits needs a TypeUnits value, not furlongs"},
      {"app.preferences.rulerUnits = 'cubits'", "TypeError: rulerUnits needs a Units value, not cubits"},
      {"app.activeDocument.saveAs(new File('/photos/x.jpg'), new JPEGSaveOptions(), true, 'SHOUT')",
       "TypeError: saveAs needs an Extension, not SHOUT"},
      {"var t = new TiffSaveOptions(); t.imageCompression = 'RLE'; app.activeDocument.saveAs(new File('/photos/x.tif'), t)",
       "TypeError: imageCompression needs a TIFFEncoding, not RLE"},
      {"app.activeDocument.selection.contract(501)", "RangeError: contract takes 1 to 500 pixels, not 501"},
      {"app.activeDocument.flipCanvas('sideways')", "TypeError: flipCanvas needs a Direction, not sideways"},
  };
  expect_refusals(refusals);
}

// Every option of TiffSaveOptions reaches the TIFF writer's request, each
// enumeration the save options use among them.
TEST_F(RasterModel, EachTiffOptionReachesTheWriter) {
  // The first save changes all the options and the second leaves a fresh object alone, so the two
  // expectations together show both that each option is passed on and what its default is.
  JsxResult r = run(
      "var t = new TiffSaveOptions(); t.byteOrder = ByteOrder.IBM; t.imageCompression = TIFFEncoding.JPEG;"
      "t.jpegQuality = 7; t.layers = false; t.layerCompression = LayerCompression.ZIP; t.interleaveChannels = false;"
      "t.saveImagePyramid = true; t.transparency = false;"
      "app.activeDocument.saveAs(new File('/photos/a.tif'), t, true);"
      "app.activeDocument.saveAs(new File('/photos/b.tif'), new TiffSaveOptions(), true); String(t.byteOrder)");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "ByteOrder.IBM");
  const std::vector<json> exports = asked("bq_export");
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_EQ(exports[0], (json{{"path", "/photos/a.tif"}, {"format", "tif"}, {"overwrite", true}, {"compression", "jpeg"},
                              {"byte_order", "ibm"}, {"jpeg_quality", 7}, {"layers", false}, {"layer_compression", "zip"},
                              {"interleave", false}, {"pyramid", true}, {"transparency", false}}));
  // The defaults are sent in full, even those without effect at this compression, such as the JPEG
  // quality.
  EXPECT_EQ(exports[1], (json{{"path", "/photos/b.tif"}, {"format", "tif"}, {"overwrite", true}, {"compression", "none"},
                              {"byte_order", "macos"}, {"jpeg_quality", 10}, {"layers", true}, {"layer_compression", "rle"},
                              {"interleave", true}, {"pyramid", false}, {"transparency", true}}));
  // Bad values are assigned without complaint here and refused at saveAs, so the error must come
  // before any export step.
  const Refusal refusals[] = {
      {"var t = new TiffSaveOptions(); t.byteOrder = 'MIDDLE'; app.activeDocument.saveAs(new File('/photos/x.tif'), t)",
       "TypeError: byteOrder needs a ByteOrder, not MIDDLE"},
      {"var t = new TiffSaveOptions(); t.jpegQuality = 13; app.activeDocument.saveAs(new File('/photos/x.tif'), t)",
       "RangeError: jpegQuality takes 0 to 12, not 13"},
  };
  expect_refusals(refusals);
}

// The JPEG, PNG and Photoshop options as scripts set them, each to its
// writer's argument; out of range, refused before anything is written.
TEST_F(RasterModel, EachJpegPngAndPsdOptionReachesTheWriter) {
  // Each row holds one option object and the part of the request it decides. Rows with a fresh PNG
  // object pin the defaults of level 6 and no interlacing.
  const struct {
    const char* script;
    json asked;  // what the export carries beside its path, format and overwrite
  } cases[] = {
      {"var o = new JPEGSaveOptions(); o.embedColorProfile = false; o.quality = 12; "
       "app.activeDocument.saveAs(new File('/photos/a.jpg'), o, true)",
       {{"quality", 100}, {"embed_profile", false}}},
      {"app.activeDocument.saveAs(new File('/photos/a.png'), new PNGSaveOptions(), true)",
       {{"level", 6}, {"interlaced", false}}},
      {"var o = new PNGSaveOptions(); o.compression = 0; o.interlaced = true; "
       "app.activeDocument.saveAs(new File('/photos/a.png'), o, true)",
       {{"level", 0}, {"interlaced", true}}},
      {"var o = new PNGSaveOptions(); o.compression = 9; app.activeDocument.saveAs(new File('/photos/a.png'), o, true)",
       {{"level", 9}, {"interlaced", false}}},
      {"var o = new PhotoshopSaveOptions(); o.layers = false;"
       "app.activeDocument.saveAs(new File('/photos/a.psd'), o, true)",
       {{"layers", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    host = RasterStandIn();
    JsxResult r = run(c.script);
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<json> exports = asked("bq_export");
    // Guards the access to the first element below, and shows that one saveAs makes one export.
    ASSERT_EQ(exports.size(), 1u);
    json rest = exports[0];
    // These three are common to all exports. Removing them lets the rest be compared as a whole,
    // so an unexpected extra option is noticed.
    for (const char* key : {"path", "format", "overwrite"}) rest.erase(key);
    EXPECT_EQ(rest, c.asked);
  }
  // 10 lies just past the range, and 2.5 lies inside it but is not a whole number.
  const Refusal refusals[] = {
      {"var o = new PNGSaveOptions(); o.compression = 10; app.activeDocument.saveAs(new File('/photos/x.png'), o)",
       "RangeError: compression takes 0 to 9, not 10"},
      {"var o = new PNGSaveOptions(); o.compression = 2.5; app.activeDocument.saveAs(new File('/photos/x.png'), o)",
       "RangeError: compression takes 0 to 9, not 2.5"},
  };
  expect_refusals(refusals);
  // Looks at the last script of the table, whose requests are still in host. It shows that the
  // fractional level was refused before the writer was asked.
  EXPECT_TRUE(asked("bq_export").empty());
}

// As the model's users write it: null for a side keeps it in proportion,
// enumerations print by their names and still compare with ==, objects
// print their class, and a write to a member not offered throws.
TEST_F(RasterModel, NullSidesNamedEnumerationsAndWritesToMembersNotOffered) {
  // A missing side means different things in the two calls. resizeImage scales it in proportion,
  // so width 800 gives 400 * 800 / 600 = 533, while resizeCanvas keeps the present length. A
  // resolution alone turns resampling off and sends no size.
  const struct {
    const char* script;
    json image_size;   // the bq_image_size request; null: none
    json canvas_size;  // the bq_canvas_size request; null: none
  } sides[] = {
      {"app.activeDocument.resizeImage(UnitValue(800, 'px'), null, null, ResampleMethod.BICUBIC)",
       {{"width", 800}, {"height", 533}, {"interp", "bicubic"}}, nullptr},
      {"app.activeDocument.resizeImage(undefined, 200)", {{"width", 300}, {"height", 200}}, nullptr},
      {"app.activeDocument.resizeImage(null, null, 144)", {{"resample", false}, {"dpi", 144}}, nullptr},
      {"app.activeDocument.resizeCanvas(null, 500, null)", nullptr, {{"width", 600}, {"height", 500}, {"anchor", 4}}},
      {"app.activeDocument.resizeCanvas(700, undefined, AnchorPosition.TOPLEFT)", nullptr,
       {{"width", 700}, {"height", 400}, {"anchor", 0}}},
  };
  for (const auto& c : sides) {
    SCOPED_TRACE(c.script);
    host = RasterStandIn();
    JsxResult r = run(c.script);
    ASSERT_TRUE(r.ok) << r.error;
    // Null columns are skipped, since the script of that row uses the other tool.
    if (!c.image_size.is_null()) EXPECT_EQ(asked("bq_image_size").at(0), c.image_size);
    if (!c.canvas_size.is_null()) EXPECT_EQ(asked("bq_canvas_size").at(0), c.canvas_size);
  }

  host = RasterStandIn();
  // Checks the ways an enumeration value can be used: as text, as a number, with == and ===, in a
  // joined string and in JSON. In JSON it appears as its full name.
  JsxResult r = run(
      "var d = app.activeDocument, l = d.layers[0];"
      "[String(BitsPerChannelType.EIGHT), String(d.bitsPerChannel), d.bitsPerChannel == BitsPerChannelType.EIGHT,"
      " Number(d.bitsPerChannel) == 8, d.bitsPerChannel === BitsPerChannelType.EIGHT, 'Bits: ' + d.bitsPerChannel, String(d.mode), d.mode == DocumentMode.RGB,"
      " String(l.blendMode), l.blendMode == BlendMode.NORMAL, String(l.kind), String(app.preferences.rulerUnits),"
      " String(l), l.typename, String(d.historyStates[0]), JSON.stringify({ m: d.mode })].join(' | ')");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value,
            "BitsPerChannelType.EIGHT | BitsPerChannelType.EIGHT | true | true | true | Bits: BitsPerChannelType.EIGHT | "
            "DocumentMode.RGB | true | "
            "BlendMode.NORMAL | true | LayerKind.NORMAL | Units.PIXELS | [ArtLayer Background] | ArtLayer | "
            "[HistoryState Open] | {\"m\":\"DocumentMode.RGB\"}");
  // The names and values scripts wrote before still set them.
  r = run("var l = app.activeDocument.layers[0]; l.blendMode = 'MULTIPLY'; app.preferences.rulerUnits = 'INCHES';"
          " l.blendMode + ' ' + app.preferences.rulerUnits");
  EXPECT_EQ(r.value, "BlendMode.MULTIPLY Units.INCHES") << r.error;
  // The text item's justification accepts the bare name and reads back as the enumeration value,
  // as the layer members above do.
  r = run("var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT; l.textItem.justification = 'CENTER';"
          " [String(l.textItem.justification), l.textItem.justification == Justification.CENTER, String(l.kind),"
          " String(l.textItem.kind), String(l.textItem)].join(' | ')");
  EXPECT_EQ(r.value, "Justification.CENTER | true | LayerKind.TEXT | TextType.POINTTEXT | [TextItem]") << r.error;

  // Three sentences are told apart: a name that is not offered, a member that can only be read,
  // and a method that cannot be assigned. The rows go through the kinds of objects a script can
  // hold, since each has to guard its own members. Some scripts first add a layer, and that step
  // must be undone as well.
  const Refusal writes[] = {
      {"app.activeDocument.rulerOrigin = [0, 0]", "TypeError: Document.rulerOrigin is not a member Korvi offers"},
      {"app.activeDocument.layers[0].blendingMode = 1", "TypeError: ArtLayer.blendingMode is not a member Korvi offers"},
      {"app.activeDocument.layerSets.add().blendingMode = 1", "TypeError: LayerSet.blendingMode is not a member Korvi offers"},
      {"app.activeDocument.width = 5", "TypeError: Document.width is read-only"},
      {"app.activeDocument.layers[0].merge = 3", "TypeError: ArtLayer.merge is a method, not a value one sets"},
      {"app.activeDocument.selection.area = 1", "TypeError: Selection.area is not a member Korvi offers"},
      {"app.activeDocument.layers.active = 1", "TypeError: layers.active is not a member Korvi offers"},
      {"app.activeDocument.historyStates[0].snapshot = true",
       "TypeError: HistoryState.snapshot is not a member Korvi offers"},
      {"app.activeDocument.historyStates[0].name = 'x'", "TypeError: HistoryState.name is read-only"},
      {"app.activeDocument.activeHistoryState.index = 3", "TypeError: HistoryState.index is read-only"},
      {"new PNGSaveOptions().typename = 'JPEGSaveOptions'", "TypeError: PNGSaveOptions.typename is read-only"},
      {"new SolidColor().typename = 'RGBColor'", "TypeError: SolidColor.typename is read-only"},
      {"new ActionDescriptor().typename = 'ActionList'", "TypeError: ActionDescriptor.typename is read-only"},
      {"new ActionReference().typename = 'ActionList'", "TypeError: ActionReference.typename is read-only"},
      {"app.preferences.rulerOrigin = 1", "TypeError: Preferences.rulerOrigin is not a member Korvi offers"},
      {"app.activeDocument = null", "TypeError: Application.activeDocument is read-only"},
      {"app.version = '1'", "TypeError: Application.version is not a member Korvi offers"},
      {"new SolidColor().rgb.alpha = 1", "TypeError: RGBColor.alpha is not a member Korvi offers"},
      {"new SolidColor().hsb.hue2 = 1", "TypeError: HSBColor.hue2 is not a member Korvi offers"},
      {"new UnitValue(1, 'px').unit = 'cm'", "TypeError: UnitValue.unit is not a member Korvi offers"},
      {"new JPEGSaveOptions().scans = 3", "TypeError: JPEGSaveOptions.scans is not a member Korvi offers"},
      {"new ActionDescriptor().length = 3", "TypeError: ActionDescriptor.length is not a member Korvi offers"},
      {"BlendMode.NORMAL = 3", "TypeError: BlendMode.NORMAL is read-only"},
      {"BlendMode.SHINY = 3", "TypeError: BlendMode.SHINY is not a member Korvi offers"},
      {"app.documents[0].magic = 3", "TypeError: Document.magic is not a member Korvi offers"},
      {"var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT; l.textItem.leading = 3",
       "TypeError: TextItem.leading is not a member Korvi offers"},
      {"var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT; l.textItem.parent = null",
       "TypeError: TextItem.parent is read-only"},
  };
  expect_refusals(writes);
}

// Action Manager code as scripts record it: char and string ids name the
// same events, each mapped event runs its Korvi command as one step, and
// any other event is refused by name.
TEST_F(RasterModel, ExecuteActionRunsTheEventsKorviHasCommandsFor) {
  // Five events in one script: hue and saturation, a blur, a new layer with a name, select all,
  // and flatten with no descriptor. The helpers c and s shorten the two id functions. Character
  // ids are padded with blanks to four places, as in 'H   '.
  JsxResult r = run(
      "function c(id) { return charIDToTypeID(id); } function s(id) { return stringIDToTypeID(id); }"
      "var hs = new ActionDescriptor(); hs.putBoolean(c('Clrz'), false); var list = new ActionList();"
      "var one = new ActionDescriptor(); one.putInteger(c('H   '), 20); one.putInteger(c('Strt'), -30);"
      "one.putInteger(c('Lght'), 5); list.putObject(c('Hst2'), one); hs.putList(c('Adjs'), list);"
      "executeAction(c('HStr'), hs, DialogModes.NO);"
      "var blur = new ActionDescriptor(); blur.putUnitDouble(s('radius'), s('pixelsUnit'), 2.5);"
      "executeAction(s('gaussianBlur'), blur, DialogModes.NO);"
      "var mk = new ActionDescriptor(), ref = new ActionReference(); ref.putClass(c('Lyr ')); mk.putReference(c('null'), ref);"
      "var using = new ActionDescriptor(); using.putString(c('Nm  '), 'Made'); mk.putObject(c('Usng'), c('Lyr '), using);"
      "executeAction(c('Mk  '), mk, DialogModes.NO);"
      "var sel = new ActionDescriptor(), to = new ActionReference(); to.putProperty(c('Chnl'), c('fsel'));"
      "sel.putReference(c('null'), to); sel.putEnumerated(c('T   '), c('Ordn'), c('Al  ')); executeAction(c('setd'), sel);"
      "executeAction(c('FltI'), undefined, DialogModes.NO);"
      "[c('HStr') === s('hueSaturation'), typeIDToStringID(c('GsnB')), typeIDToCharID(s('flattenImage')),"
      " blur.getUnitDoubleValue(s('radius')), blur.count, one.getInteger(c('Strt')), app.displayDialogs].join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  // The first word shows that both kinds of id give the same number for one event. The names also
  // translate in both directions.
  EXPECT_EQ(r.value, "true gaussianBlur FltI 2.5 1 -30 DialogModes.ALL");
  // The values sit in an object inside a list inside the descriptor, so this proves that the
  // nested lookup works. colorize comes from the boolean at the outer level.
  EXPECT_EQ(asked("bq_adjust").at(0),
            (json{{"op", "hue_saturation"}, {"hue", 20}, {"saturation", -30}, {"lightness", 5}, {"colorize", false}}));
  EXPECT_EQ(asked("bq_filter").at(0), (json{{"id", "gaussian_blur"}, {"args", {{"radius", 2.5}}}}));
  EXPECT_EQ(asked("bq_select").at(0), (json{{"action", "all"}}));
  // Five events leave six labels, because making a layer with a name is a New Layer followed by a
  // Rename Layer.
  EXPECT_EQ(host.labels, (std::vector<std::string>{"bq_adjust", "bq_filter", "New Layer", "Rename Layer", "Select",
                                                   "Flatten Image"}));

  // Both unknown events are refused by the id the script used. The other rows cover reading a
  // value as the wrong type, a descriptor without its list, and a character id that is not four
  // characters long.
  const Refusal refusals[] = {
      {"executeAction(charIDToTypeID('Rslt'), new ActionDescriptor(), DialogModes.NO)",
       "TypeError: executeAction(\u201cRslt\u201d) is not available in Korvi: no Korvi command carries out this event"},
      {"executeAction(stringIDToTypeID('contentAwareFill'))",
       "TypeError: executeAction(\u201ccontentAwareFill\u201d) is not available in Korvi"},
      {"var d = new ActionDescriptor(); d.putInteger(charIDToTypeID('Lvl '), 1); d.getString(charIDToTypeID('Lvl '))",
       "TypeError: ActionDescriptor: the value is DescValueType.INTEGERTYPE, not DescValueType.STRINGTYPE"},
      {"var d = new ActionDescriptor(); executeAction(charIDToTypeID('HStr'), d)",
       "TypeError: executeAction(\u201chueSaturation\u201d) is not available in Korvi: the descriptor needs its adjustment list"},
      {"charIDToTypeID('toolong')", "TypeError: charIDToTypeID needs four characters, not \u201ctoolong\u201d"},
  };
  expect_refusals(refusals);
}

// A caption as scripts write one: an empty layer becomes a text layer and
// its text item sets and reads back each member; sizes are points at the
// document's 300 dpi unless typeUnits says otherwise.
TEST_F(RasterModel, AnEmptyLayerBecomesATextLayerThatItsTextItemEdits) {
  // Follows one caption from empty layer to finished text. Each edit gives the layer a new id, so
  // the script's l and t have to keep up with it; t.parent === l and the values read back at the
  // end show that they do.
  JsxResult r = run(
      "var d = app.activeDocument; var l = d.artLayers.add(); l.kind = LayerKind.TEXT; var t = l.textItem;"
      "t.contents = 'Proof'; t.size = 24; t.font = 'DejaVu Sans'; t.position = [30, 200];"
      "var c = new SolidColor(); c.rgb.hexValue = 'FF8000'; t.color = c; t.justification = Justification.CENTER;"
      "t.fauxBold = true; t.tracking = 100; var out = [l.kind, d.layers[0].kind == LayerKind.TEXT, d.layers[1].kind,"
      " t.contents, t.size, t.font, t.position.join(','), t.color.rgb.hexValue, t.justification, t.fauxBold,"
      " t.fauxItalic, t.tracking, t.kind, t.parent === l, d.layers.length, d.layers[0].name];"
      "app.preferences.typeUnits = TypeUnits.PIXELS; out.push(t.size); out.join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  // 24 points at 300 dpi are 24 * 300 / 72 = 100 pixels, which is what the last item reads once
  // typeUnits is PIXELS.
  EXPECT_EQ(r.value, "LayerKind.TEXT true LayerKind.NORMAL Proof 24 pt DejaVu Sans 30 px,200 px FF8000 Justification.CENTER "
                     "true false 100 TextType.POINTTEXT true 2 Proof 100 px");
  const std::vector<json> texts = asked("bq_text");
  // One creation and seven edits: contents, size, font, colour, justification, bold and tracking.
  // The position is not among them, as it is sent as a move.
  ASSERT_EQ(texts.size(), 8u);
  // The text layer starts with sample text. Its 50 pixels are 12 points at 300 dpi, and its y is
  // also 50.
  EXPECT_EQ(texts[0], (json{{"action", "create"}, {"text", "Text"}, {"x", 0}, {"y", 50}, {"size", 50}}));
  // The empty layer had id 2, so the text layer was created as 3. This first edit turns it into 4.
  EXPECT_EQ(texts[1], (json{{"action", "edit"}, {"id", 3}, {"text", "Proof"}}));
  EXPECT_EQ(texts[2]["size"], 100);
  EXPECT_EQ(texts[4]["color"], "#ff8000");
  EXPECT_EQ(texts[5]["anchor"], "middle");
  // Tracking counts thousandths of the type size: 100 of them at 100 pixels are 10 pixels.
  EXPECT_EQ(texts[7]["letter_spacing"], 10);
  // The empty layer went; the text layer took its place, moved by whole pixels.
  EXPECT_EQ(asked("bq_layers").back(), (json{{"action", "delete"}, {"id", 2}}));
  // Three edits came before the position, taking the id from 3 to 6. The move is the difference
  // from the starting place: 30 - 0 across and 200 - 50 down.
  EXPECT_EQ(asked("bq_transform").at(0), (json{{"action", "move"}, {"id", 6}, {"dx", 30}, {"dy", 150}}));
  EXPECT_EQ(host.doc["layers"].size(), 2u);
  EXPECT_EQ(host.doc["layers"][1]["type"]["text"], "Proof");
  // The empty layer, the text layer's creation, the empty layer's removal, seven edits and one
  // move.
  EXPECT_EQ(host.cursor, 11u);

  // The kind can be set only to text and only on an empty layer. Contents and size are refused
  // where they would leave nothing to draw, and justification is limited to the three a single
  // line can have.
  const Refusal refusals[] = {
      {"app.activeDocument.layers[0].kind = LayerKind.TEXT",
       "TypeError: kind = LayerKind.TEXT needs a new empty layer; \u201cBackground\u201d holds pixels"},
      {"app.activeDocument.artLayers.add().kind = LayerKind.SMARTOBJECT",
       "TypeError: ArtLayer.kind is not available in Korvi: only LayerKind.TEXT can be set, on an empty layer"},
      {"app.activeDocument.layers[0].textItem",
       "TypeError: textItem needs a text layer: set kind to LayerKind.TEXT on a new empty layer"},
      {"var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT;"
       " l.textItem.justification = Justification.FULLYJUSTIFIED",
       "TypeError: TextItem.justification is not available in Korvi: a line of point text is LEFT, CENTER or RIGHT, not "
       "FULLYJUSTIFIED"},
      {"var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT; l.textItem.contents = ''",
       "Error: contents needs at least one character: a text layer is never empty"},
      {"var l = app.activeDocument.artLayers.add(); l.kind = LayerKind.TEXT; l.textItem.size = 0",
       "RangeError: size must be above 0, not 0"},
  };
  expect_refusals(refusals);
}

// Depends on the histogram that the host returns for each channel. The stray pixel at level 0 must
// not be taken for the black point.
TEST_F(RasterModel, AutoLevelsStretchEachPlaneAndAutoContrastTheLuminosity) {
  JsxResult r = run("var l = app.activeDocument.layers[0]; l.autoLevels(); l.autoContrast();");
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<json> levels = asked("bq_adjust");
  ASSERT_EQ(levels.size(), 2u);
  // Four groups of six numbers, the composite first. Its group leaves tones alone, and each
  // channel gets its own black, middle and white: 30, 120, 210 for the first, where 120 is halfway
  // between the ends.
  EXPECT_EQ(levels[0]["bands"], (json{0, 128, 255, 0, 255, 100, 30, 120, 210, 0, 255, 100, 40, 130, 220, 0, 255, 100,
                                      50, 140, 230, 0, 255, 100}));
  // Here only the composite group changes, to 20, 110, 200, and the three channels stay neutral.
  // Stretching them all alike is what keeps the colour balance.
  EXPECT_EQ(levels[1]["bands"], (json{20, 110, 200, 0, 255, 100, 0, 128, 255, 0, 255, 100, 0, 128, 255, 0, 255, 100,
                                      0, 128, 255, 0, 255, 100}));
  // One step for each call; reading the histograms adds none.
  EXPECT_EQ(host.cursor, 2u);
}

TEST_F(RasterModel, AFailedRunTakesBackItsStepsAndRefusalsAreSentences) {
  // Flattening succeeds and makes a step. The radius of 5000 is then refused by the tool, so the
  // run fails with something to take back.
  JsxResult r = run("var d = app.activeDocument; d.flatten(); d.layers[0].applyGaussianBlur(5000)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Error: bq_filter gaussian_blur: radius lies between 0.1 and 1000 (the run's steps were taken back)");
  EXPECT_EQ(host.cursor, 0u);
  // Steps its promise jobs made go too, whether the run failed there or
  // before them.
  for (const char* late : {
           "app.activeDocument.flatten(); Promise.resolve().then(function () {"
           " app.activeDocument.layers[0].name = 'Late'; throw new Error('late'); });",
           "Promise.resolve().then(function () { app.activeDocument.flatten(); }); throw new Error('early');",
       }) {
    SCOPED_TRACE(late);
    host = RasterStandIn();
    r = run(late);
    // In the first script the main part succeeds and only its promise job throws, and the run must
    // still count as failed.
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("(the run's steps were taken back)"), std::string::npos) << r.error;
    EXPECT_EQ(host.cursor, 0u);
    // Checks the document as well as the cursor, because the first script renames this layer
    // before it throws.
    EXPECT_EQ(host.doc["layers"][0]["name"], "Background");
  }
  host = RasterStandIn();

  // Most rows are stopped by the script model itself. The DISSOLVE and Nowhere RGB rows pass it
  // and show the host's own sentence reaching the script. Two rows use a document that was only
  // just asked for, which cannot be worked on until the script has ended.
  const Refusal cases[] = {
      {"app.activeDocument.layers[0].opacity = 150", "RangeError: opacity must lie between 0 and 100, not 150"},
      {"app.activeDocument.layers[0].blendMode = 'sideways'", "TypeError: blendMode needs a BlendMode, not sideways"},
      {"app.activeDocument.layers[0].blendMode = BlendMode.DISSOLVE", "Error: bq_layers set blend: refused"},
      {"app.activeDocument.layers[0].fillOpacity = 150", "RangeError: fillOpacity must lie between 0 and 100, not 150"},
      {"app.activeDocument.convertProfile('Nowhere RGB')", "Error: convertProfile: No installed RGB profile is named \u201cNowhere RGB\u201d."},
      {"app.activeDocument.convertProfile('Working RGB', 'vivid')", "TypeError: convertProfile needs an Intent, not vivid"},
      {"app.activeDocument.selection.expand(0)", "RangeError: expand takes 1 to 500 pixels, not 0"},
      {"app.activeDocument.selection.bounds", "Error: There is no selection."},
      {"app.activeDocument.crop([10, 10, 5, 5])", "RangeError: crop needs right above left and bottom below top"},
      {"app.activeDocument.resizeImage('wide')", "TypeError: UnitValue cannot read \u201cwide\u201d"},
      {"app.activeDocument.saveAs(new File('/x.gif'), {typename: 'GIFSaveOptions'})",
       "TypeError: saveAs takes JPEGSaveOptions, PNGSaveOptions, TiffSaveOptions, PhotoshopSaveOptions or BMPSaveOptions"},
      {"new File('/etc/passwd').open('r')",
       "TypeError: File.open is not available in Korvi: scripts reach files only through the document's own commands"},
      {"app.open(new File('/photos/other.jpg')).resizeImage(10, 10)",
       "Error: app.open: the new document opens when this script ends; run the next script on it"},
      {"app.documents.add(100, 100); app.activeDocument.flatten()",
       "Error: documents.add: the new document opens when this script ends; run the next script on it"},
      {"app.activeDocument.layers.getByName('Sky')", "Error: No layer is named \u201cSky\u201d."},
      {"var c = new SolidColor(); c.rgb.hexValue = 'red'", "TypeError: hexValue needs six hex digits, not red"},
  };
  expect_refusals(cases);
}

TEST_F(RasterModel, OpenAndNewDocumentsAreCheckedAtOnceAndOpenOnlyAfterARunThatSucceeded) {
  // Opening takes two requests: one with check set while the script runs, and the real one after
  // it has succeeded. The last two rows fail late, once by throwing and once through a rejected
  // promise, and must send only the check.
  const struct {
    const char* script;
    bool ok;
    std::vector<std::string> requests;  // tool, then "check" or "do"
  } cases[] = {
      {"app.activeDocument.flatten(); app.open(new File('/photos/other.jpg')); 1", true,
       {"bq_open check", "bq_open do"}},
      {"app.documents.add(UnitValue(2, 'in'), 100, 150, 'Card', NewDocumentMode.GRAYSCALE, DocumentFill.TRANSPARENT)"
       ".typename", true, {"bq_new_document check", "bq_new_document do"}},
      {"app.open(new File('/photos/other.jpg')); throw new Error('late')", false, {"bq_open check"}},
      {"app.open(new File('/photos/other.jpg')); Promise.reject(new Error('later'))", false, {"bq_open check"}},
  };
  for (const auto& c : cases) {
    host = RasterStandIn();
    JsxResult r = run(c.script);
    EXPECT_EQ(r.ok, c.ok) << c.script << " " << r.error;
    std::vector<std::string> seen;
    // Other requests, such as reads of the document or the flatten, are left out of the
    // comparison.
    for (const json& q : host.requests) {
      const std::string tool = q["tool"];
      if (tool == "bq_open" || tool == "bq_new_document") {
        seen.push_back(tool + (q["args"].value("check", false) ? " check" : " do"));
      }
    }
    EXPECT_EQ(seen, c.requests) << c.script;
  }
  host = RasterStandIn();
  ASSERT_TRUE(run("app.documents.add(UnitValue(2, 'in'), 100, 150, 'Card', NewDocumentMode.GRAYSCALE, "
                  "DocumentFill.TRANSPARENT)").ok);
  const std::vector<json> made = asked("bq_new_document");
  ASSERT_EQ(made.size(), 2u);
  // 2 inches are measured at the new document's 150 dpi, which gives 300 pixels; the open
  // document's 300 dpi would give 600. The plain 100 is taken as pixels. The second request is the
  // real one, so check is false.
  EXPECT_EQ(made[1], (json{{"width", 300}, {"height", 100}, {"dpi", 150}, {"name", "Card"}, {"mode", "grayscale"},
                           {"contents", "transparent"}, {"check", false}}));
  EXPECT_EQ(asked("bq_open").size(), 0u);
}

// Sets a colour in one model and reads it in the others, then writes through each model in turn
// and reads the hex value.
TEST_F(RasterModel, ColoursConvertBetweenTheirModels) {
  JsxResult r = run(
      "var c = new SolidColor(); c.rgb.hexValue = '336699';"
      "var out = [c.cmyk.cyan, c.cmyk.magenta, c.cmyk.yellow, c.cmyk.black, c.hsb.hue, c.hsb.saturation, c.hsb.brightness,"
      " c.lab.l, c.lab.a, c.lab.b];"
      "c.hsb.hue = 0; out.push(c.rgb.hexValue); c.cmyk.black = 100; out.push(c.rgb.hexValue);"
      "c.lab.l = 100; c.lab.a = 0; c.lab.b = 0; out.push(c.rgb.hexValue); out.join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  // 336699 is 51, 102, 153. Its largest part is 153 / 255 = 60 percent, so black is 40 and cyan is
  // (60 - 20) / 60 = 67. Turning the hue to 0 at the same saturation and brightness gives 993333.
  EXPECT_EQ(r.value, "67 33 0 40 210 67 60 42 0 -33 993333 000000 FFFFFF");
  // Components set one by one from black keep the ones set before.
  r = run("var c = new SolidColor(); c.hsb.hue = 210; c.hsb.saturation = 70; c.hsb.brightness = 80;"
          "var k = new SolidColor(); k.cmyk.cyan = 100; k.cmyk.black = 0;"
          "[c.rgb.hexValue, c.hsb.hue, k.rgb.hexValue].join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  // A hue set on black does not show in the RGB values, so it must be remembered until saturation
  // and brightness follow; otherwise the 210 would be lost. In the same way cyan set under full
  // black has to survive until black is lowered to 0.
  EXPECT_EQ(r.value, "3D85CC 210 00FFFF");
}

// The host lists only the other windows, and the script model puts the run's own document in
// front, so two others give a length of 3. Identity with === holds by index and by name.
TEST_F(RasterModel, DocumentsListsEveryOpenWindowWithTheRunsOwnFirst) {
  host.others = {"Scan.png", "Card"};
  JsxResult r = run("var l = app.documents; [l.length, l[0] === app.activeDocument, l[1].name, l[2].typename,"
                    " l.getByName('Card').name, l.getByName('Photo') === app.activeDocument].join(' ')");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "3 true Scan.png Document Card true");
  // A document of another window can be listed and named but not changed from this run.
  r = run("app.documents[1].resizeImage(10, 10)");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("TypeError: Document.resizeImage is not available in Korvi: a script works in the document it "
                         "was run on"),
            std::string::npos)
      << r.error;
  host.others.clear();
  r = run("app.documents.length");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "1");
}

TEST_F(RasterModel, AWindowWithoutARasterDocumentKeepsTheVectorModel) {
  // Replaces the fixture's callback for this test with one that refuses whatever is asked. Scripts
  // must then get the vector document instead of an error.
  set_divuz_host([](const std::string&) { return std::string(R"({"ok":false,"error":"this window holds no raster document."})"); });
  JsxResult r = run("var d = app.activeDocument; d.typename + ' ' + d.width + ' ' + app.documents.length");
  ASSERT_TRUE(r.ok) << r.error;
  // The width comes from the size that run gives the scene, as no raster document answers here.
  EXPECT_EQ(r.value, "Document 600 1");
}

}  // namespace
}  // namespace svgscene::testing
