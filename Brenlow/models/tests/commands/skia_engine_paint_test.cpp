// The engine's paint commands on a real master: where a colour goes (the
// gradient tool's stop, the characters edited in place, the paint targets of
// the selection, area-text pairs), the current paint of new objects, the
// live colour and gradient previews, meshes, swatches, the eyedropper, Blend
// Colors and the typed X, Y, W and H of the Transform fields.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/selected_gradient_stop.h"
#include "Brenlow/models/window-controller/WexoEngineSelectionQueries.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/geometry.h"
#include "SkiaBridge/vector-facade/paint.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Folds ASCII letters only, which is enough for hex colours. Expectations go through it where the
// case of the digits does not matter; a typed paint keeps its case in the document, so other
// checks compare the text directly.
std::string lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// Tests select by nid ("1") and read attributes by id ("a"), so both must stay in step here. Of
// the three plain squares only "a" has a stroke and an opacity. "fr" and "at" name each other as
// frame and text of one area text, with different fills so that a test can tell which of the two
// was painted.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
    "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient></defs>"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\" "
    "stroke=\"#000000\" stroke-width=\"2\" opacity=\"0.5\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>"
    "<rect id=\"c\" data-wexo-nid=\"3\" x=\"90\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<rect id=\"gr\" data-wexo-nid=\"4\" x=\"10\" y=\"50\" width=\"40\" height=\"20\" fill=\"url(#g)\"/>"
    "<rect id=\"fr\" data-wexo-nid=\"5\" data-wexo-area-text=\"#at\" x=\"150\" y=\"50\" width=\"50\" height=\"50\" "
    "fill=\"#eeeeee\"/>"
    "<text id=\"at\" data-wexo-nid=\"6\" data-wexo-area-shape=\"#fr\" data-wexo-area=\"50,50\" x=\"150\" y=\"60\" "
    "fill=\"#112233\">C</text>"
    "</g></svg>";

struct RecordingController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  // An absent paint is recorded as "-", which keeps it apart from a paint reported as an empty
  // string.
  void set_selection_paint(const std::optional<std::string>& fill, const std::optional<std::string>& stroke) override {
    paints.emplace_back(fill.value_or("-"), stroke.value_or("-"));
  }
  bool editor_is_ready() const override { return true; }
  void set_document_edited(bool edited) override { edited_marks += edited ? 1 : 0; }

  std::vector<std::pair<std::string, std::string>> paints;
  int edited_marks = 0;
};

class SkiaEnginePaint : public ::testing::Test {
 protected:
  // Also called by hand to start over inside a test. That replaces the engine and its history, but
  // prefs, defaults and the controller stay the same objects, so what they gathered carries over
  // unless the caller clears it.
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    engine->set_gui_delegatex(controller);
    ASSERT_TRUE(engine->bootMaster(kDocument));
  }
  // The selected stop and the scale-strokes flag are not held by the engine but set through free
  // and static functions, so a value left behind would reach the next test in the same process.
  void TearDown() override {
    setSelectedGradientStopIndex(0);
    skiabridge::VectorTransform::setScaleStrokes(true);
  }

  // Needs a living engine. The reference belongs to the current one, so it must not be kept across
  // SetUp or engine.reset().
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Writes the selection straight into the scene. The engine is not told, so no chips or panels
  // are reported until a test calls selectedPanel itself.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  // The save text serves as a fingerprint of the document: taken before an edit, it must come back
  // as the same string after an undo or a cleared preview.
  std::string saved() { return master().serializeMasterForSave().value_or(""); }
  // Walks the live scene with its own stack, last child first; the order does not matter because
  // the ids in kDocument are unique. The pointer looks into the scene, so use it before the next
  // edit.
  const svgscene::Node* node(const char* id) {
    std::vector<const svgscene::Node*> stack{&master().masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == id) return n;
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return nullptr;
  }
  // Two different marker words tell a vanished element from an element without the attribute, so a
  // failed expectation shows which of the two happened. Previewed values are read too, since they
  // stand in the scene.
  std::string attr(const char* id, const char* name) {
    const svgscene::Node* n = node(id);
    if (n == nullptr) return "<missing>";
    return n->find_attr(name) ? n->attr(name) : "<none>";
  }
  // The painted box of the elements on the page, stroke included, with the keys x, y, w and h; an
  // empty object when the master gives no box.
  json box(const std::vector<std::string>& nids) {
    return json::parse(master().geometry().selectionPageBox(nids).value_or("{}"));
  }

  // Declared in order of dependence: the defaults file lies in the directory, prefs reads the
  // defaults, and the engine gets pointers to both. Members are destroyed in reverse, so the
  // engine goes first and the directory last.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
  std::shared_ptr<WexoSkiaEngine> engine;
};

TEST_F(SkiaEnginePaint, a_paint_reaches_the_selection_and_always_becomes_the_current_paint) {
  struct Case {
    const char* what;
    std::vector<std::string> selection;
    const char* target;
    const char* paint;
    // Stands for two things that go together: the answer of js_set_paint_a and whether an undo
    // step was made.
    bool took;
    const char* element;
    const char* value;      // of the element's target afterwards
    const char* current;    // the saved default of the target
  } cases[] = {
      {"six digits", {"1"}, "fill", "00ff00", true, "a", "#00ff00", "#00ff00"},
      {"with #", {"1"}, "stroke", "#ABCDEF", true, "a", "#ABCDEF", "#ABCDEF"},
      {"eight digits", {"1"}, "fill", "ff000080", true, "a", "#ff000080", "#ff000080"},
      {"None", {"1"}, "stroke", "None", true, "a", "none", "none"},
      {"nothing selected", {}, "fill", "#000000", false, "a", "#ff0000", "#000000"},
      {"five digits", {"1"}, "fill", "12345", false, "a", "#ff0000", ""},
      {"a name", {"1"}, "fill", "red", false, "a", "#ff0000", ""},
  };
  for (const Case& c : cases) {
    // A fresh engine per case puts the document and the undo cursor back to their start. The saved
    // paints live in prefs and have to be emptied separately, or "five digits" would still find
    // the #000000 saved by the case before it.
    SetUp();
    prefs.set_settings(utilities::CRSettings{});
    select(c.selection);
    // An empty expected default marks text that is no accepted paint: "12345" and "red" are
    // neither saved nor shown. With nothing selected, #000000 is still valid, so it is saved
    // although no element took it.
    const bool valid = std::string(c.current) != "";
    EXPECT_EQ(engine->js_set_paint_a(c.target, c.paint), c.took) << c.what;
    EXPECT_EQ(master().undoCursor(), c.took ? 1 : 0) << c.what;
    EXPECT_EQ(attr(c.element, c.target), c.value) << c.what;
    // Kept as a local because saved_paint refers into it.
    const utilities::CRSettings record = prefs.settings();
    const std::optional<std::string>& saved_paint =
        std::string(c.target) == "fill" ? record.paint_fill_shape : record.paint_stroke_shape;
    EXPECT_EQ(saved_paint.value_or(""), c.current) << c.what;
    // Only a paint nothing took is shown on the chips as the new default.
    const bool shown = !controller->paints.empty() && (controller->paints.back().first == c.current ||
                                                       controller->paints.back().second == c.current);
    EXPECT_EQ(shown, valid && !c.took) << c.what;
    // The controller is shared by the cases, so a report left here would count as shown in the
    // next one.
    controller->paints.clear();
  }
}

TEST_F(SkiaEnginePaint, an_area_text_pair_takes_the_paint_of_the_family_and_the_chips_show_it) {
  // The family decides which half of the pair is the target, so it is set before the selection is
  // reported and painted.
  engine->setPaintFamily("text");
  select({"5"});  // the frame
  // Setting the selection in the scene reports nothing; this call is what makes the engine send
  // the paint to the chips.
  engine->selectedPanel({"5"});
  ASSERT_FALSE(controller->paints.empty());
  // The text's fill, not the frame's.
  EXPECT_NE(lower(controller->paints.back().first).find("112233"), std::string::npos);
  ASSERT_TRUE(engine->js_set_paint_a("fill", "0000ff"));
  EXPECT_EQ(attr("at", "fill"), "#0000ff");
  EXPECT_EQ(attr("fr", "fill"), "#eeeeee");
  // The default goes into the slot of the current family, here the text fill, not the shape fill.
  EXPECT_EQ(prefs.settings().paint_fill_text.value_or(""), "#0000ff");

  engine->setPaintFamily("shape");
  select({"6"});  // the text: a shape paint goes to its frame
  ASSERT_TRUE(engine->js_set_colorx_a("fill", std::string("#00FF00")));
  EXPECT_EQ(attr("fr", "fill"), "#00FF00");
  // Still the blue of the text step above: the shape paint passed over the selected text and
  // reached its frame.
  EXPECT_EQ(attr("at", "fill"), "#0000ff");
}

// The chips show the paint of the targets when they are not the selection
// itself: an area text's frame stands in for a shape paint, a frame's text
// for a text paint; other elements are their own targets and show nothing
// more than the report.
TEST_F(SkiaEnginePaint, the_chips_show_the_targets_paint_only_where_a_partner_stands_in) {
  // Three outcomes must be kept apart: a null pointer means no report, an empty string means a
  // report with an empty fill, and "mixed" means the targets differ. For "2" and "6" under "shape"
  // the targets are "b" with #00ff00 and the frame with #eeeeee, hence "mixed".
  struct Case {
    const char* family;
    std::vector<std::string> selection;
    const char* shown;  // the fill shown, or null for nothing shown
  } cases[] = {
      {"shape", {"1", "2"}, nullptr},  {"shape", {"2", "6"}, "mixed"}, {"shape", {"6", "5"}, ""},
      {"shape", {"6"}, "#eeeeee"},     {"shape", {"5", "3"}, nullptr}, {"text", {"1", "2"}, nullptr},
      {"text", {"5", "2"}, "mixed"},   {"text", {"6", "2"}, nullptr},  {"text", {"5"}, "#112233"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.selection.front() + " of " + std::to_string(c.selection.size()));
    engine->setPaintFamily(c.family);
    select(c.selection);
    // Cleared after the family and the selection are set, so the count below covers just what
    // selectedPanel sends.
    controller->paints.clear();
    engine->selectedPanel(c.selection);
    if (c.shown == nullptr) {
      EXPECT_TRUE(controller->paints.empty());
    } else {
      ASSERT_EQ(controller->paints.size(), 1u);
      EXPECT_EQ(lower(controller->paints.back().first), c.shown);
    }
  }
}

TEST_F(SkiaEnginePaint, the_gradient_tool_recolours_the_selected_stop_and_reads_it_back) {
  select({"4"});
  engine->gpu_active_tool = "gradienttool";
  // The gradient has two stops, so index 5 is read as index 1, the blue one. The stroke of "gr" is
  // no gradient and gives no stop colour.
  setSelectedGradientStopIndex(5);  // past the end: the last stop
  EXPECT_EQ(engine->selectedGradientStopColor("fill").value_or(""), "#0000ff");
  EXPECT_FALSE(engine->selectedGradientStopColor("stroke"));
  setSelectedGradientStopIndex(1);
  ASSERT_TRUE(engine->js_set_colorx_a("fill", std::string("00FF00")));
  EXPECT_EQ(master().undoCursor(), 1);
  // The element keeps its reference; the new colour went into the gradient's stop, as the read
  // below shows. It also became the current fill, just as a plain paint would.
  EXPECT_EQ(attr("gr", "fill"), "url(#g)");
  EXPECT_EQ(engine->selectedGradientStopColor("fill").value_or(""), "#00FF00");
  EXPECT_EQ(prefs.settings().paint_fill_shape.value_or(""), "#00FF00");

  // Another tool: the colour goes to the element itself.
  engine->gpu_active_tool = "selection";
  // The selection and the stop index are unchanged, so it is the active tool alone that closes the
  // road to the stop. The next paint then replaces the gradient reference with a plain colour.
  EXPECT_FALSE(engine->selectedGradientStopColor("fill"));
  ASSERT_TRUE(engine->js_set_paint_a("fill", "123456"));
  EXPECT_EQ(attr("gr", "fill"), "#123456");
}

TEST_F(SkiaEnginePaint, characters_edited_in_place_take_a_fill_before_the_selection) {
  std::vector<WexoSkiaEngine::SessionStyle> styles;
  // Returning true tells the engine that the editing session took the style, which ends the
  // command there: "a" is selected but keeps its red, and no undo step is made.
  engine->textEditCharStyle = [&](const WexoSkiaEngine::SessionStyle& s) {
    styles.push_back(s);
    return true;
  };
  select({"1"});
  ASSERT_TRUE(engine->js_set_paint_a("fill", "ff00ff"));
  ASSERT_EQ(styles.size(), 1u);
  // "fsw" travels with every fill sent here: empty for a plain colour, the swatch id for a swatch.
  // The empty value is part of the expected map, not an omission.
  EXPECT_EQ(styles[0], (WexoSkiaEngine::SessionStyle{{"fill", "#ff00ff"}, {"fsw", ""}}));
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(attr("a", "fill"), "#ff0000");
  // A stroke never goes to the session.
  ASSERT_TRUE(engine->js_set_paint_a("stroke", "ff00ff"));
  EXPECT_EQ(styles.size(), 1u);
  EXPECT_EQ(attr("a", "stroke"), "#ff00ff");
  // The swatch road sends its id.
  engine->js_swatch_apply_a("fill", "s9", "00ff00");
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[1], (WexoSkiaEngine::SessionStyle{{"fill", "#00ff00"}, {"fsw", "s9"}}));
}

TEST_F(SkiaEnginePaint, a_live_colour_only_previews_and_leaves_no_trace_when_cleared) {
  const std::string before = saved();
  int repaints = 0;
  engine->onTransformPreviewRepaint = [&] { ++repaints; };
  select({"1", "2"});
  // This flag turns js_set_colorx_a from committing into previewing. While it is set, a colour
  // changes the scene and asks for a repaint, but makes no undo step and saves no default.
  engine->paintPreviewActive = true;
  ASSERT_TRUE(engine->js_set_colorx_a("fill", std::string("0000FF")));
  EXPECT_TRUE(engine->js_set_colorx_a("fill", std::string("#00FFFF")));
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(master().undoCursor(), 0);
  // The second colour replaced the first, and it is visible in the scene itself. That is why
  // clearPreview has to restore the old fills before the save text matches again.
  EXPECT_EQ(attr("b", "fill"), "#00FFFF");
  EXPECT_FALSE(prefs.settings().paint_fill_shape);
  EXPECT_FALSE(engine->js_set_colorx_a("fill", std::nullopt));  // no device colour
  master().paint().clearPreview();
  EXPECT_EQ(saved(), before);
  // The committing road after the window closed rolls nothing into its step.
  engine->paintPreviewActive = false;
  ASSERT_TRUE(engine->js_set_colorx_a("fill", std::string("00ff00")));
  EXPECT_EQ(master().undoCursor(), 1);
  // Had a previewed colour been left in the scene, the step would have started from it and this
  // undo would bring back the preview instead of the original green.
  engine->menuUndo();
  EXPECT_EQ(saved(), before);
}

TEST_F(SkiaEnginePaint, gradients_commit_and_preview_as_one_step_and_read_back) {
  const std::string before = saved();
  select({"2"});
  // The nested braces become a JSON object whose "stops" is an array of two objects. The same
  // request is used for the commit, the preview and the commit that ends a preview.
  const json request = {{"type", "radial"},
                        {"angle", 45},
                        {"stops", {{{"offset", 0}, {"color", "#ffffff"}}, {{"offset", 1}, {"color", "#000000"}}}}};
  EXPECT_FALSE(engine->js_set_gradient_fill_a(json::object()));  // no stops
  EXPECT_EQ(master().undoCursor(), 0);
  ASSERT_TRUE(engine->js_set_gradient_fill_a(request));
  EXPECT_EQ(master().undoCursor(), 1);
  // rfind with position 0 is a prefix test. The gradient's id is chosen by the master, so only the
  // form of the reference is checked.
  EXPECT_EQ(attr("b", "fill").rfind("url(#", 0), 0u);
  const std::optional<json> read = engine->js_get_gradient_fill_a("fill");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["type"], "radial");
  EXPECT_EQ((*read)["stops"].size(), 2u);
  engine->menuUndo();
  EXPECT_EQ(saved(), before);

  // The preview: nothing in the history until the end commits it.
  select({"2"});
  engine->setGradientPreview(request);
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(attr("b", "fill").rfind("url(#", 0), 0u);
  // Ending without a request cancels: the answer is false and the element has its own fill back.
  EXPECT_FALSE(engine->endGradientPreview(std::nullopt));
  EXPECT_EQ(attr("b", "fill"), "#00ff00");
  EXPECT_EQ(saved(), before);
  select({"2"});
  engine->setGradientPreview(request);
  // Ending with a request commits it. The single undo below must lead back to the text before the
  // preview, so the previewed state may not become the step's starting point.
  ASSERT_TRUE(engine->endGradientPreview(request));
  EXPECT_EQ(master().undoCursor(), 1);
  EXPECT_EQ(master().undoLabel(), "Fill Color");
  const std::string after = saved();
  engine->menuUndo();
  EXPECT_EQ(saved(), before);
  engine->redoMaster();
  EXPECT_EQ(saved(), after);

  // Ending a gradient preview leaves another kind of preview open.
  select({"2"});
  engine->paintPreviewActive = true;
  engine->js_set_colorx_a("fill", std::string("FF00FF"));
  EXPECT_FALSE(engine->endGradientPreview(std::nullopt));
  EXPECT_EQ(attr("b", "fill"), "#FF00FF");
  master().paint().clearPreview();
  // The text after the redo, not the original: the colour preview lay over the committed gradient,
  // and clearing it uncovers that gradient again.
  EXPECT_EQ(saved(), after);
}

TEST_F(SkiaEnginePaint, meshes_are_applied_read_and_recoloured_by_corner) {
  EXPECT_EQ(engine->js_mesh_seed_fill_a(), "");
  select({"2"});
  EXPECT_EQ(lower(engine->js_mesh_seed_fill_a()), "#00ff00");
  // Only the rows are given, so the columns fall back to 2. The rows go in as 3.0 and are read
  // back as 3.
  EXPECT_EQ(engine->js_apply_mesh_gradient_a({{"rows", 3.0}}), "mesh");
  const std::optional<json> mesh = engine->js_get_mesh_gradient_a("fill");
  ASSERT_TRUE(mesh);
  EXPECT_EQ((*mesh)["rows"], 3);
  EXPECT_EQ((*mesh)["cols"], 2);
  // Colours sit on the corners of the cells, so three rows of cells have 3 + 1 = 4 rows of
  // corners. Index [1][1] below is therefore an inner corner of the second row.
  EXPECT_EQ((*mesh)["colors"].size(), 4u);
  const std::map<std::string, std::string> previews = engine->js_mesh_previews_a();
  ASSERT_EQ(previews.size(), 1u);
  // The previews are keyed by the element's id, not by its nid "2".
  EXPECT_EQ(previews.begin()->first, "b");
  EXPECT_NE(previews.begin()->second.find("data:image/png;base64,"), std::string::npos);
  ASSERT_TRUE(engine->js_set_mesh_corner_color_a(1, 1, "#123456", "fill"));
  EXPECT_EQ((*engine->js_get_mesh_gradient_a("fill"))["colors"][1][1]["color"], "#123456");
  // One step for applying the mesh and one for the corner colour; reading the mesh and its
  // previews adds none.
  EXPECT_EQ(master().undoCursor(), 2);
  select({});
  EXPECT_EQ(engine->js_apply_mesh_gradient_a(json::object()), "");
  EXPECT_FALSE(engine->js_get_mesh_gradient_a("fill"));
}

TEST_F(SkiaEnginePaint, the_swatch_library_is_stored_applied_updated_and_counted) {
  const std::string library = R"([{"id":"s1","name":"Leaf","hex":"#00ff00"}])";
  engine->js_swatch_set_library_a(library, false);
  EXPECT_EQ(master().undoCursor(), 0);
  EXPECT_EQ(controller->edited_marks, 1);  // no step, but the document changed
  EXPECT_EQ(json::parse(engine->js_swatch_get_library_a()), json::parse(library));
  EXPECT_EQ(engine->js_swatch_get_tombs_a(), "[]");
  // Unlike storing the library, storing the tombs is an undo step. The cursor then runs 1 for the
  // tombs, 2 for the applied swatch and 3 for the update.
  engine->js_swatch_set_tombs_a(R"([{"id":"s0"}])");
  EXPECT_EQ(master().undoCursor(), 1);

  select({"1", "3"});
  engine->js_swatch_apply_a("fill", "s1", "00ff00");
  EXPECT_EQ(attr("a", "fill"), "#00ff00");
  EXPECT_EQ(attr("c", "fill"), "#00ff00");
  // Counts the elements that use the swatch: "a" and "c" each took it as their fill. The update
  // below finds them through the same link and repaints them.
  EXPECT_EQ(engine->js_swatch_usage_a(), (std::map<std::string, std::int32_t>{{"s1", 2}}));
  engine->js_swatch_update_a("s1", "#336699", true);
  EXPECT_EQ(master().undoCursor(), 3);
  EXPECT_EQ(attr("c", "fill"), "#336699");
  engine->js_swatch_apply_a("stroke", "s1", "NONE");
  EXPECT_EQ(attr("a", "stroke"), "none");
  engine->js_swatch_delete_refs_a("s1");
  EXPECT_TRUE(engine->js_swatch_usage_a().empty());

  // Without a master the library commands answer their empty results and
  // rebuild nothing.
  std::shared_ptr<WexoSkiaEngine> bare = WexoSkiaEngine::create({&prefs, &defaults});
  int asked = 0;
  // The text could be supplied, so a count of 0 shows that these commands do not even try to
  // recover a master.
  bare->lastKnownDocumentSVG = [&]() -> std::optional<std::string> {
    ++asked;
    return std::string(kDocument);
  };
  EXPECT_EQ(bare->js_swatch_get_library_a(), "");
  EXPECT_TRUE(bare->js_swatch_usage_a().empty());
  EXPECT_EQ(bare->js_swatch_autocreate_a(), 0);
  EXPECT_EQ(asked, 0);
}

TEST_F(SkiaEnginePaint, a_gradient_swatch_becomes_the_selections_gradient) {
  select({"2"});
  WexoGradientPayload payload;
  // The payload says "radialGradient", the gradient read back says "radial". A stop without an
  // opacity reads back as fully opaque, 1.0.
  payload.type = "radialGradient";
  payload.stops = {{0, "#ffffff", std::nullopt}, {1, "#000000", 0.5}};
  engine->js_swatch_set_gradient_a(payload, "fill");
  ASSERT_EQ(master().undoCursor(), 1);
  const std::optional<json> read = engine->js_get_gradient_fill_a("fill");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["type"], "radial");
  EXPECT_EQ((*read)["stops"][0]["opacity"], 1.0);
  select({});
  engine->js_swatch_set_gradient_a(payload, "fill");
  EXPECT_EQ(master().undoCursor(), 1);

  WexoGradientPayload conical;
  EXPECT_EQ(gradientPayloadInnerRadius(conical), 0);
  EXPECT_EQ(gradientPayloadOuterRadius(conical), 0.5);
  EXPECT_EQ(gradientPayloadFocusOffset(conical), 0);
  // Out of range radii are limited: 5 comes down to 2, and 0 goes up to 0.01. The focus offset is
  // the distance from the centre at 0.5, 0.5: 0.3 across and 0.4 down give the square root of 0.09
  // + 0.16, which is 0.5.
  conical.coords = std::map<std::string, double>{{"r0", 5}, {"r", 0}, {"fx", 0.8}, {"fy", 0.9}};
  EXPECT_EQ(gradientPayloadInnerRadius(conical), 2);
  EXPECT_EQ(gradientPayloadOuterRadius(conical), 0.01);
  EXPECT_DOUBLE_EQ(gradientPayloadFocusOffset(conical), 0.5);
}

TEST_F(SkiaEnginePaint, the_eyedropper_copies_the_picked_paint_onto_the_selection) {
  const std::string before = saved();
  select({"2", "3"});
  ASSERT_TRUE(engine->eyedropperApply("1"));
  EXPECT_EQ(master().undoLabel(), "Eyedropper");
  EXPECT_EQ(attr("b", "fill"), "#ff0000");
  EXPECT_EQ(attr("c", "stroke"), "#000000");
  EXPECT_EQ(attr("c", "opacity"), "0.5");
  engine->menuUndo();
  EXPECT_EQ(saved(), before);
  // With just the first option on, the fill is copied and the stroke is not, so "c" stays without
  // one.
  engine->js_set_eyedropper_options_a(true, false, false, false);
  // Nothing is selected anew after the undo, so this step also depends on the undo keeping "b" and
  // "c" selected.
  ASSERT_TRUE(engine->eyedropperApply("1"));
  EXPECT_EQ(attr("c", "stroke"), "<none>");
  ASSERT_TRUE(engine->eyedropperApplyBackground());
  EXPECT_EQ(attr("b", "fill"), "#ffffff");
  select({});
  EXPECT_FALSE(engine->eyedropperApply("1"));
}

TEST_F(SkiaEnginePaint, recolouring_runs_on_the_selection_and_blend_caps_follow_it) {
  select({"1", "2"});
  EXPECT_EQ(engine->js_blend_colors_caps_a(), (WexoSkiaEngine::BlendColorsCaps{}));
  EXPECT_FALSE(engine->js_blend_colors_a("frontback"));
  select({"3", "1", "2"});
  EXPECT_EQ(engine->js_blend_colors_caps_a(), (WexoSkiaEngine::BlendColorsCaps{true, true, true}));
  // The direction is matched by case: "Horizontal" is refused and makes no step.
  EXPECT_FALSE(engine->js_blend_colors_a("Horizontal"));
  EXPECT_EQ(master().undoCursor(), 0);
  ASSERT_TRUE(engine->js_blend_colors_a("horizontal"));
  EXPECT_EQ(master().undoLabel(), "Blend Horizontally");
  // The blend runs by position, not by the selection order 3, 1, 2: "b" stands between red "a" and
  // blue "c". Half of ff is 127.5, rounded to 128, so red and blue are both 80 in hex.
  EXPECT_EQ(attr("b", "fill"), "#800080");
  // The colour filters: exactly "invert" inverts, anything else greys.
  select({"3"});
  ASSERT_TRUE(engine->js_filter_colors_a("invert"));
  EXPECT_EQ(attr("c", "fill"), "#FFFF00");
  ASSERT_TRUE(engine->js_filter_colors_a("Invert"));
  EXPECT_EQ(master().undoLabel(), "Convert to Grayscale");
  // An adjustment by nothing is refused. With 100 as the third value the grey ends up pure white.
  EXPECT_FALSE(engine->js_adjust_colors_a(0, 0, 0));
  ASSERT_TRUE(engine->js_adjust_colors_a(0, 0, 100));
  EXPECT_EQ(attr("c", "fill"), "#FFFFFF");
}

TEST_F(SkiaEnginePaint, the_menu_queries_read_blend_colors_and_the_mesh_seed_from_the_engine) {
  WexoEngineSelectionQueries queries(engine);
  select({"1", "2", "3"});
  WexoBlendColorsCaps caps;
  ASSERT_TRUE(queries.blend_colors_caps(&caps));
  EXPECT_TRUE(caps.front_back && caps.horizontal && caps.vertical);
  std::string seed;
  ASSERT_TRUE(queries.mesh_seed_fill(&seed));
  EXPECT_EQ(lower(seed), "#ff0000");
  // Drops the fixture's reference. The queries do not keep the engine alive, so from here they
  // answer false; master() and select() may not be used after this line.
  engine.reset();
  EXPECT_FALSE(queries.blend_colors_caps(&caps));
  EXPECT_FALSE(queries.mesh_seed_fill(&seed));
}

TEST_F(SkiaEnginePaint, typed_x_y_w_h_give_the_painted_box_the_typed_values) {
  // Rect "a": painted box 9…31 (stroke 2), reference point top left.
  select({"1"});
  engine->js_change_attribute_a("x", 100, true);
  // The typed value places the edge of the painted box. With a stroke of 2, half of it outside,
  // the rectangle's own x becomes 101.
  EXPECT_NEAR(box({"1"})["x"].get<double>(), 100, 1e-9);
  EXPECT_EQ(master().undoCursor(), 1);
  engine->js_change_attribute_a("x", 100, true);  // already there
  EXPECT_EQ(master().undoCursor(), 1);
  // The two runs ask for different widths, 66 and 76, so that each is a real change and adds one
  // step; together with the move the cursor reaches 3.
  for (const bool scale_strokes : {false, true}) {
    skiabridge::VectorTransform::setScaleStrokes(scale_strokes);
    engine->js_change_attribute_a("width", 66 + (scale_strokes ? 10 : 0), true);
    const json b = box({"1"});
    EXPECT_NEAR(b["w"].get<double>(), 66 + (scale_strokes ? 10 : 0), 1e-6) << scale_strokes;
    EXPECT_NEAR(b["x"].get<double>(), 100, 1e-6) << scale_strokes;
    // Scaled strokes grow, and the height with them.
    if (!scale_strokes) EXPECT_NEAR(b["h"].get<double>(), 22, 1e-6);
  }
  // Zero, a negative size and NaN are ignored, which the unchanged cursor confirms.
  for (const double bad : {0.0, -5.0, std::nan("")}) engine->js_change_attribute_a("height", bad, true);
  EXPECT_EQ(master().undoCursor(), 3);
  // One dimension of the size fields scales both.
  skiabridge::VectorTransform::setScaleStrokes(false);
  const json before = box({"1"});
  const json halo = json::parse(master().geometry().selectionInkHalo({"1"}).value_or("{}"));
  const double across = halo["l"].get<double>() + halo["r"].get<double>();
  const double down = halo["t"].get<double>() + halo["b"].get<double>();
  // With unscaled strokes only the geometry grows, so the ink around it is taken off first. For a
  // halo of 1 on each side and a height of 22, e would be (42 - 2) / (22 - 2) = 2, and a width of
  // 66 would become 2 + 64 * 2 = 130.
  const double e = (42 - down) / (before["h"].get<double>() - down);
  engine->js_set_selection_dimension_a("height", 42);
  const json b = box({"1"});
  EXPECT_NEAR(b["h"].get<double>(), 42, 1e-6);
  EXPECT_NEAR(b["w"].get<double>(), across + (before["w"].get<double>() - across) * e, 1e-6);
  EXPECT_EQ(master().undoLabel(), "Resize");

  // One area text without a transform resizes its frame instead.
  std::vector<std::pair<std::optional<double>, std::optional<double>>> sizes;
  // Takes the place of the resize step: one dimension is filled in and the other left empty. The
  // text's box is 50 by 50, so a typed height of 50 changes nothing and does not call it.
  engine->areaTextSetBoxSize = [&](std::optional<double> w, std::optional<double> h) {
    sizes.emplace_back(w, h);
    return true;
  };
  select({"6"});
  engine->js_change_attribute_a("width", 80, true);
  engine->js_change_attribute_a("height", 50, true);  // its own height: nothing
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].first, 80);
  EXPECT_FALSE(sizes[0].second);
}

}  // namespace

}  // namespace brenlow
