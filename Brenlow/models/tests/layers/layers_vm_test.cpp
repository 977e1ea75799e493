// The vector Layers palette's model over a real master: the parse of the
// document text into rows and thumbnails, the refresh and its cache and
// debounce, the commands in the order the engine receives them, and the
// expanded sets kept in the user defaults.
#include "Brenlow/models/palettes/WexoLayersVM.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using Boxes = std::map<std::string, std::vector<double>>;
using Meshes = std::map<std::string, std::string>;

// Two layers: Art holds a, a group g (b, hidden h, locked k) and an area
// text t with its frame f; Back holds one rectangle.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
    "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
    "<g id=\"L2\"><title>Back</title><rect id=\"z\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#eeeeee\"/></g>"
    "<g id=\"L1\"><title>Art</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<g id=\"g\" data-name=\"Pair\" inkscape:label=\"ignored\">"
    "<rect id=\"b\" x=\"40\" y=\"10\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<rect id=\"h\" x=\"70\" y=\"10\" width=\"20\" height=\"20\" style=\"DISPLAY : None\"/>"
    "<rect id=\"k\" x=\"100\" y=\"10\" width=\"20\" height=\"20\" data-wexo-locked=\" TRUE \"/></g>"
    "<rect id=\"f\" x=\"10\" y=\"50\" width=\"80\" height=\"40\" fill=\"none\" data-wexo-area-text=\"#t\"/>"
    "<text id=\"t\" x=\"12\" y=\"64\" data-wexo-area-shape=\"#f\">Hi</text>"
    "</g></svg>";

// Searches depth first and returns a pointer into the given rows, which holds as long as they are
// not changed. An id found nowhere gives a null pointer.
const WexoLayerObject* find_row(const std::vector<WexoLayerObject>& rows, const std::string& id) {
  for (const WexoLayerObject& row : rows) {
    if (row.id == id) return &row;
    if (const WexoLayerObject* inner = find_row(row.children, id)) return inner;
  }
  return nullptr;
}

// Lists one level in palette order; children are left out, so a group's rows need a call of their
// own.
std::vector<std::string> ids_of(const std::vector<WexoLayerObject>& rows) {
  std::vector<std::string> out;
  for (const WexoLayerObject& row : rows) out.push_back(row.id);
  return out;
}

// The real engine, with every call the model makes written down first.
class RecordingEngine : public WexoLayersEngine {
 public:
  explicit RecordingEngine(std::shared_ptr<WexoSkiaEngine> engine) : real(std::move(engine)) {}
  std::shared_ptr<WexoSkiaEngine> real;
  std::vector<std::string> calls;
  // Names of commands that answer false without reaching the engine.
  std::set<std::string> refuse;
  std::string refuse_layer;

  // The call is written down before the refusal is looked up, so refused commands show in calls
  // too. The first word is the command's name: "reorder_element b Up 2" is looked up as
  // "reorder_element". On false, the && in the callers keeps the real engine untouched.
  bool note(const std::string& call) {
    calls.push_back(call);
    return !refuse.count(call.substr(0, call.find(' ')));
  }
  static std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
  }

  std::vector<WexoLayer> js_get_layers_a() override {
    // Each refresh that reaches the engine asks for its layers, so this count shows refreshes.
    // Reads stay out of calls, which then hold commands alone and can be compared as whole lists.
    ++reads;
    return real->js_get_layers_a();
  }
  std::map<std::string, std::string> js_mesh_previews_a() override { return real->js_mesh_previews_a(); }
  std::optional<std::string> js_get_svg_string_a() override { return real->js_get_svg_string_a(); }
  Boxes js_layer_bboxes_a() override { return real->js_layer_bboxes_a(); }

  bool js_select_element_ids_a(const std::vector<std::string>& ids, bool toggle) override {
    return note("select " + joined(ids) + (toggle ? " toggle" : "")) && real->js_select_element_ids_a(ids, toggle);
  }
  bool js_layer_select_a(std::string_view name) override {
    return note("layer_select " + std::string(name)) && real->js_layer_select_a(name);
  }
  bool js_layer_select_all_a(std::string_view name) override {
    return note("layer_select_all " + std::string(name)) && real->js_layer_select_all_a(name);
  }
  bool js_layer_set_visible_a(std::string_view name, bool visible) override {
    if (!note("layer_visible " + std::string(name) + (visible ? " 1" : " 0"))) return false;
    // Refuses one layer while others pass, which refuse cannot do since it knows command names
    // only. The call is already noted by then.
    if (name == refuse_layer) return false;
    return real->js_layer_set_visible_a(name, visible);
  }
  bool js_layer_set_locked_a(std::string_view name, bool locked) override {
    return note("layer_locked " + std::string(name) + (locked ? " 1" : " 0")) && real->js_layer_set_locked_a(name, locked);
  }
  bool js_element_set_visible_a(const std::vector<std::string>& ids, bool visible) override {
    return note("visible " + joined(ids) + (visible ? " 1" : " 0")) && real->js_element_set_visible_a(ids, visible);
  }
  bool js_element_set_locked_a(const std::vector<std::string>& ids, bool locked) override {
    return note("locked " + joined(ids) + (locked ? " 1" : " 0")) && real->js_element_set_locked_a(ids, locked);
  }
  bool js_deselect_all_a() override { return note("deselect") && real->js_deselect_all_a(); }
  bool js_layer_create_a(std::string_view name) override {
    return note("create " + std::string(name)) && real->js_layer_create_a(name);
  }
  bool js_layer_clone_a(std::string_view name, std::string_view copy) override {
    return note("clone " + std::string(name) + "|" + std::string(copy)) && real->js_layer_clone_a(name, copy);
  }
  bool js_layer_set_options_a(std::string_view name, std::string_view new_name, std::string_view color, bool visible,
                              bool locked) override {
    return note("options " + std::string(name) + "|" + std::string(new_name)) &&
           real->js_layer_set_options_a(name, new_name, color, visible, locked);
  }
  bool js_move_up_a() override { return note("move_up") && real->js_move_up_a(); }
  bool js_reorder_element_a(std::string_view id, std::string_view direction, std::int64_t steps) override {
    return note("reorder_element " + std::string(id) + " " + std::string(direction) + " " + std::to_string(steps)) &&
           real->js_reorder_element_a(id, direction, steps);
  }
  bool js_reorder_a(std::string_view direction, std::int64_t steps) override {
    return note("reorder " + std::string(direction) + " " + std::to_string(steps)) && real->js_reorder_a(direction, steps);
  }
  int reads = 0;
};

// The model talks to the RecordingEngine, which passes calls on to the real engine and its master;
// a refresh then reads the changed document back into the rows. SetUp ends with one refresh, so a
// test starts with filled layers, a parse cache, one counted read and no recorded commands.
class LayersModel : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    real = WexoSkiaEngine::create({&prefs, &defaults, &board});
    // Nids that the engine hands over as a selection are turned into the master's node ids and set
    // on its scene, where the tests can count them.
    real->onApplySelectionNids = [this](const std::vector<std::string>& nids) {
      master().masterScene()->selection = master().masterNodeIdsForNids(nids);
    };
    ASSERT_TRUE(real->bootMaster(kDocument));
    engine = std::make_shared<RecordingEngine>(real);
    vm = std::make_unique<WexoLayersVM>(&defaults);
    vm->setEditor(engine);
    vm->refreshNow();
  }
  void TearDown() override { platform::drain_main_queue(); }

  skiabridge::WexoSkiaModel& master() { return *real->native_model; }
  // Looks the layer up afresh at each call, because a refresh replaces the list. A missing name
  // records a failure and answers with an empty layer, so the test goes on without a bad
  // reference.
  const WexoLayer& layer(const std::string& name) {
    for (const WexoLayer& l : vm->layers()) {
      if (l.name == name) return l;
    }
    static const WexoLayer none;
    ADD_FAILURE() << "no layer " << name;
    return none;
  }
  // Finds nested rows as well, in whichever layer they are; a missing id is handled as in layer().
  const WexoLayerObject& row(const std::string& id) {
    for (const WexoLayer& l : vm->layers()) {
      if (const WexoLayerObject* r = find_row(l.objects, id)) return *r;
    }
    static const WexoLayerObject none;
    ADD_FAILURE() << "no row " << id;
    return none;
  }
  std::vector<std::string> selected_element_ids() {
    std::vector<std::string> ids;
    std::string text = master().serializeMaster().value_or("");
    for (const std::string& nid : master().masterSelectionNids()) ids.push_back(nid);
    return ids;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<WexoSkiaEngine> real;
  std::shared_ptr<RecordingEngine> engine;
  std::unique_ptr<WexoLayersVM> vm;
};

}  // namespace

// ---- The parse ----

TEST(LayersParse, rows_run_frontmost_first_and_skip_what_is_no_object) {
  // SVG paints later elements on top, so palette order is document order reversed: a, g, f, t
  // becomes t, g, a once the frame is dropped, and b, h, k inside the group becomes k, h, b.
  const WexoLayersVM::WexoParsedLayers parsed = WexoLayersVM::parseLayers(kDocument, {}, {});
  ASSERT_EQ(parsed.objects.size(), 2u);
  const std::vector<WexoLayerObject>& art = parsed.objects.at("Art");
  // The frame f is no row; the area text stands for it.
  EXPECT_EQ(ids_of(art), (std::vector<std::string>{"t", "g", "a"}));
  EXPECT_EQ(ids_of(art[1].children), (std::vector<std::string>{"k", "h", "b"}));
  EXPECT_EQ(art[0].label, "Area Text");
  EXPECT_EQ(art[0].pair_id, "f");
  EXPECT_FALSE(art[0].isGroup);
  // A command on an area text has to reach its frame too, so the row's ids are its own followed by
  // the pair's.
  EXPECT_EQ(art[0].allIds(), (std::vector<std::string>{"t", "f"}));
  EXPECT_EQ(art[1].label, "Pair");  // data-name wins over a label
  EXPECT_TRUE(art[1].isGroup);
  EXPECT_EQ(art[2].label, std::nullopt);
  EXPECT_EQ(art[2].tag, "rect");
  EXPECT_FALSE(art[1].children[1].visible);  // DISPLAY : None
  EXPECT_TRUE(art[1].children[0].locked);     // " TRUE "
  // A hidden object still has a picture: its copy is drawn as shown.
  EXPECT_EQ(art[1].children[1].thumb_svg.find("DISPLAY"), std::string::npos);
  // The frame has no row but is still part of the layer's picture.
  EXPECT_NE(parsed.layer_thumbs.at("Art").find("id=\"f\""), std::string::npos);
}

// A group without a title, one with an empty title and the guides group give no layer. Inside a
// layer, an element without an id and the title and desc elements give no row. The first title
// names the layer; the later "x" does not replace it.
TEST(LayersParse, layers_are_titled_groups_other_than_the_guides) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800px\">"
      "<g id=\"u\"><rect id=\"r1\"/></g>"
      "<g id=\"e\"><title></title><rect id=\"r2\"/></g>"
      "<g id=\"wexo_guides_layer\"><title>Guides</title><path id=\"gd\"/></g>"
      "<g><title>Only</title><rect id=\"r3\"/><rect/><title>x</title><desc>d</desc></g></svg>";
  const WexoLayersVM::WexoParsedLayers parsed = WexoLayersVM::parseLayers(svg, {}, {});
  ASSERT_EQ(parsed.objects.size(), 1u);
  EXPECT_EQ(ids_of(parsed.objects.at("Only")), (std::vector<std::string>{"r3"}));
  // No viewBox: width as written, height 100.
  EXPECT_NE(parsed.objects.at("Only")[0].thumb_svg.find("viewBox=\"0 0 800px 100\""), std::string::npos);
}

// Style properties and keywords match in any case and with blanks around them. The lock attributes
// differ: "1" does not lock through data-wexo-locked, but it does through a locked attribute under
// any prefix.
TEST(LayersParse, hidden_and_locked_tests_read_attributes_as_the_table_says) {
  struct Case {
    const char* attributes;
    bool visible, locked;
  } cases[] = {
      {"style=\"fill:red; Display : NONE\"", false, false},
      {"style=\"visibility:collapse\"", false, false},
      {"visibility=\" Hidden \"", false, false},
      {"style=\"display:inline\"", true, false},
      {"display=\"none\"", false, false},
      {"data-wexo-locked=\"1\"", true, false},
      {"data-locked=\"true\"", true, true},
      {"xmlns:q=\"urn:q\" q:locked=\"1\"", true, true},
      {"locked=\"TRUE\"", true, true},
  };
  for (const Case& c : cases) {
    // Each case gets a document of its own with one rectangle, so the flags can come from no other
    // element.
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>L</title><rect id=\"r\" ") +
                            c.attributes + "/></g></svg>";
    const auto parsed = WexoLayersVM::parseLayers(svg, {}, {});
    ASSERT_EQ(parsed.objects.at("L").size(), 1u) << c.attributes;
    EXPECT_EQ(parsed.objects.at("L")[0].visible, c.visible) << c.attributes;
    EXPECT_EQ(parsed.objects.at("L")[0].locked, c.locked) << c.attributes;
  }
}

// The leaf takes hidden from the group two levels up and locked from its direct parent. A group's
// own flag does not mark the group itself as having a hidden parent. An empty data-name is passed
// over for the label.
TEST(LayersParse, group_flags_reach_children_and_labels_fall_back) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:i=\"urn:i\"><g><title>L</title>"
      "<g id=\"outer\" display=\"none\" data-name=\"\" i:label=\"Named\"><g id=\"inner\" data-locked=\"true\">"
      "<rect id=\"leaf\"/></g></g><g id=\"bare\"/></g></svg>";
  const auto parsed = WexoLayersVM::parseLayers(svg, {}, {});
  const auto& rows = parsed.objects.at("L");
  const WexoLayerObject* leaf = find_row(rows, "leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_TRUE(leaf->parent_hidden);
  EXPECT_TRUE(leaf->parent_locked);
  EXPECT_FALSE(find_row(rows, "outer")->parent_hidden);
  EXPECT_EQ(find_row(rows, "outer")->label, "Named");
  EXPECT_EQ(find_row(rows, "bare")->label, std::nullopt);
  // Ancestors are listed outermost first, without the element itself. A top-level row has an empty
  // list, which differs from the nullopt of an id that is not there.
  EXPECT_EQ(WexoLayersVM::ancestorIds("leaf", rows), (std::vector<std::string>{"outer", "inner"}));
  EXPECT_EQ(WexoLayersVM::ancestorIds("outer", rows), std::vector<std::string>{});
  EXPECT_EQ(WexoLayersVM::ancestorIds("none", rows), std::nullopt);
}

TEST(LayersParse, thumbnails_carry_the_markup_as_the_document_writes_it) {
  // Quotes, spacing, references and comments stay as written; only a hidden
  // copy loses its display.
  const std::string rect = "<rect id='a' x = \"1\" fill=\"&#x72;ed\"><!-- note --></rect>";
  const std::string hidden = "<circle id=\"h\" r='2' display=\"none\"/>";
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>Sky &amp; Sea</title>" + rect + hidden +
                          "</g></svg>";
  const auto parsed = WexoLayersVM::parseLayers(svg, {}, {});
  ASSERT_EQ(parsed.objects.count("Sky & Sea"), 1u) << "the layer is named as the engine lists it";
  const auto& rows = parsed.objects.at("Sky & Sea");
  ASSERT_EQ(rows.size(), 2u);
  // The markup has to be cut from the source text. Written out again from a parsed tree, the
  // reference "&#x72;ed" would come back as "red" and the quotes and spacing would be lost.
  EXPECT_NE(find_row(rows, "a")->thumb_svg.find(rect), std::string::npos) << find_row(rows, "a")->thumb_svg;
  EXPECT_NE(find_row(rows, "h")->thumb_svg.find("<circle id=\"h\" r='2'/>"), std::string::npos)
      << find_row(rows, "h")->thumb_svg;
  // In the layer's picture the hidden circle keeps its display attribute and so stays hidden; it
  // is dropped only in the circle's own thumbnail.
  EXPECT_NE(parsed.layer_thumbs.at("Sky & Sea").find(rect + hidden), std::string::npos);
}

// The margin is 8 percent of the longer side, on all four sides. For the box 10, 20, 100, 50 it is
// 8, so the origin moves to 2, 12 and the size grows by 16 to 116 × 66. A box without width, one
// with fewer than four numbers and an unknown id give no view box.
TEST(LayersParse, padded_view_boxes_and_their_fallbacks) {
  const Boxes boxes{{"a", {10, 20, 100, 50}}, {"flat", {0, 0, 0, 5}}, {"short", {1, 2, 3}}};
  EXPECT_EQ(WexoLayersVM::paddedViewBox("a", boxes), "2.0 12.0 116.0 66.0");
  EXPECT_EQ(WexoLayersVM::paddedViewBox("flat", boxes), std::nullopt);
  EXPECT_EQ(WexoLayersVM::paddedViewBox("short", boxes), std::nullopt);
  EXPECT_EQ(WexoLayersVM::paddedViewBox("gone", boxes), std::nullopt);
  EXPECT_EQ(WexoLayersVM::paddedViewBox("h", {{"h", {-1, 0, 2.5, 1}}}), "-1.2 -0.2 2.9 1.4");
}

TEST(LayersParse, base64_payloads_become_empty_data_uris) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"<image href=\"data:image/png;base64,iVBORw0K\"/>", "<image href=\"data:,\"/>"},
      {"<image href='data:text/plain,hello'/>", "<image href='data:text/plain,hello'/>"},
      {"<a b=\"data:x;base64,AAAA", "<a b=\"data:,"},
      {"plain", "plain"},
      // Several URIs, quotes of both kinds, one payload without base64.
      {"<a x='data:a;base64,QQ' y=\"data:b,\\'x\" z=\"data:c;base64,Qg\"/>'",
       "<a x='data:,' y=\"data:b,\\'x\" z=\"data:,\"/>'"},
  };
  // A payload ends at the same kind of quote that opened it, or at the end of the text if the
  // quote is never closed. A URI without base64 stays whole, even with the other kind of quote
  // inside.
  for (const Case& c : cases) EXPECT_EQ(WexoLayersVM::stripDataURIPayloads(c.in), c.out) << c.in;
}

TEST(LayersParse, missing_prefixes_are_declared_and_thumbnails_read_on_their_own) {
  // The missing prefixes a and b are declared on the root in sorted order. c is declared where it
  // is used and xml is built into XML, so neither is added. A text without an svg root, as in the
  // next check, comes back unchanged.
  EXPECT_EQ(WexoLayersVM::declareMissingNamespaces("<svg><b:x a:y=\"1\" xmlns:c=\"u\" c:z=\"2\" xml:space=\"p\"/></svg>"),
            "<svg xmlns:a=\"http://korvi.org/ns/a\" xmlns:b=\"http://korvi.org/ns/b\"><b:x a:y=\"1\" xmlns:c=\"u\" "
            "c:z=\"2\" xml:space=\"p\"/></svg>");
  EXPECT_EQ(WexoLayersVM::declareMissingNamespaces("<g a:b=\"1\"/>"), "<g a:b=\"1\"/>");
  // An undeclared prefix in the document is repaired before the second try.
  const auto parsed =
      WexoLayersVM::parseLayers("<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>L</title><rect id=\"r\" "
                                "sodipodi:x=\"1\"/></g></svg>", {}, {});
  ASSERT_EQ(parsed.objects.at("L").size(), 1u);
  // The kept prefix is declared again in the thumbnail itself.
  EXPECT_NE(parsed.objects.at("L")[0].thumb_svg.find("xmlns:sodipodi="), std::string::npos);
  // Declaring prefixes cannot mend unclosed tags; such a text gives an empty result and not an
  // error.
  EXPECT_TRUE(WexoLayersVM::parseLayers("<svg><g>", {}, {}).objects.empty());
}

// The key is the sorted ids, a bar and the total length of the preview texts: 16 for the image and
// 4 for the group make "a,m|20". It leaves the previews' content out apart from that length.
TEST(LayersParse, mesh_previews_join_the_thumbnails_and_the_key) {
  const Meshes meshes{{"m", "<image id=\"mp\"/>"}, {"a", "<g/>"}};
  EXPECT_EQ(WexoLayersVM::meshKey(meshes), "a,m|20");
  EXPECT_EQ(WexoLayersVM::meshKey({}), "|0");
  const auto parsed = WexoLayersVM::parseLayers(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>L</title><g id=\"g\"><rect id=\"m\"/></g></g></svg>", {},
      meshes);
  // The mesh sits inside a group, so its preview has to reach the group's thumbnail as well as the
  // layer's.
  EXPECT_NE(parsed.objects.at("L")[0].thumb_svg.find("<image id=\"mp\"/>"), std::string::npos);
  EXPECT_NE(parsed.layer_thumbs.at("L").find("<image id=\"mp\"/>"), std::string::npos);
}

// ---- The refresh ----

TEST_F(LayersModel, refresh_joins_engine_layers_with_parsed_rows) {
  // The engine supplies the list of layers and the parse supplies rows and pictures, joined by the
  // layer's name. Art comes later in the document and therefore lies on top.
  ASSERT_EQ(vm->layers().size(), 2u);
  EXPECT_EQ(vm->layers()[0].name, "Art");  // top layer first
  EXPECT_EQ(ids_of(layer("Art").objects), (std::vector<std::string>{"t", "g", "a"}));
  EXPECT_FALSE(layer("Art").thumb_svg.empty());
  // The object's picture is framed on its own box.
  EXPECT_NE(row("a").thumb_svg.find("viewBox=\"8.4 8.4 23.2 23.2\""), std::string::npos) << row("a").thumb_svg;
}

TEST_F(LayersModel, the_cache_answers_while_the_text_is_the_same) {
  ASSERT_TRUE(vm->parse_cache);
  const std::size_t hash = vm->parse_cache->hash;
  // Emptying the shown list by hand proves that the next refresh fills it again, while the
  // unchanged hash shows that the text was recognised as the same.
  vm->layers.set({});
  vm->refreshNow();
  EXPECT_EQ(vm->parse_cache->hash, hash);
  EXPECT_EQ(ids_of(layer("Art").objects), (std::vector<std::string>{"t", "g", "a"}));
  // The layer is made on the real engine behind the model's back, so the model can learn of it
  // only from the changed text.
  real->js_layer_create_a("New");
  vm->refreshNow();
  EXPECT_NE(vm->parse_cache->hash, hash);
  EXPECT_EQ(vm->layers().size(), 3u);
}

// The setting is read again at each refresh. Switched off, the layers keep their names but get no
// rows or pictures; switched on again, the rows return although the document has not changed.
TEST_F(LayersModel, previews_off_list_layers_without_rows) {
  defaults.set("WexoLayersShowPreviews", false);
  vm->refreshNow();
  ASSERT_EQ(vm->layers().size(), 2u);
  EXPECT_TRUE(layer("Art").objects.empty());
  EXPECT_TRUE(layer("Art").thumb_svg.empty());
  defaults.set("WexoLayersShowPreviews", true);
  vm->refreshNow();
  EXPECT_EQ(layer("Art").objects.size(), 3u);
}

TEST_F(LayersModel, refreshes_are_debounced_and_a_new_engine_cancels_the_wait) {
  platform::ManualTimerClock clock;
  const int reads = engine->reads;
  // Asking again restarts the wait. Had the first request kept its own, it would have run by 200
  // ms; instead one read happens at 250 ms, 150 ms after the second request, and serves both.
  vm->scheduleRefresh();
  clock.advance(std::chrono::milliseconds(100));
  vm->scheduleRefresh();
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(engine->reads, reads);
  clock.advance(std::chrono::milliseconds(50));
  EXPECT_EQ(engine->reads, reads + 1);

  vm->scheduleRefresh();
  auto other = std::make_shared<RecordingEngine>(real);
  // The new engine may hold another document, so the cached parse and the pending refresh are both
  // dropped. Neither engine is read in the next 200 ms.
  vm->setEditor(other);
  EXPECT_FALSE(vm->parse_cache);
  clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(engine->reads, reads + 1);
  EXPECT_EQ(other->reads, 0);
  // Binding the same engine again keeps the cache.
  vm->refreshNow();
  vm->setEditor(other);
  EXPECT_TRUE(vm->parse_cache);
}

namespace {

// An engine whose document text is longer than the parse takes.
struct HugeTextEngine : WexoLayersEngine {
  // The text is well formed and its rectangle has an id, so a row would appear if it were parsed.
  // The blanks alone reach the limit and the tags push the text past it, which leaves length as
  // the one reason for the empty rows.
  std::vector<WexoLayer> js_get_layers_a() override { return {WexoLayer{"L"}}; }
  std::optional<std::string> js_get_svg_string_a() override {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>L</title><rect id=\"r\"/>";
    text.append(WexoLayersVM::kMaxParsedText, ' ');
    return text + "</g></svg>";
  }
};

}  // namespace

TEST_F(LayersModel, a_text_over_the_limit_is_listed_without_rows) {
  auto huge = std::make_shared<HugeTextEngine>();
  vm->setEditor(huge);
  vm->refreshNow();
  ASSERT_EQ(vm->layers().size(), 1u);
  EXPECT_TRUE(vm->layers()[0].objects.empty());
  EXPECT_TRUE(vm->layers()[0].thumb_svg.empty());
}

// Losing the engine keeps the last list on show; the palette is not emptied.
TEST_F(LayersModel, without_an_engine_a_refresh_changes_nothing) {
  const std::vector<WexoLayer> before = vm->layers();
  vm->setEditor({});
  vm->refreshNow();
  EXPECT_EQ(vm->layers(), before);
}

// ---- Commands ----

TEST_F(LayersModel, hiding_an_object_with_a_selected_child_deselects_first) {
  // The selection is set on the model alone, so the recorded calls start with the command under
  // test.
  vm->selected_ids.set({"b"});
  vm->setObjectVisible(row("g"), false);
  // A selected child counts as a selection inside the group. The deselect must come before the
  // hide, or the selection would still hold an element that is no longer shown.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"deselect", "visible g 0"}));
  EXPECT_FALSE(row("g").visible);
  // The child's flag comes from the refresh that follows the command; nothing was sent for b
  // itself.
  EXPECT_TRUE(row("b").parent_hidden);
  engine->calls.clear();
  vm->setObjectVisible(row("g"), true);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"visible g 1"}));
  EXPECT_FALSE(row("b").parent_hidden);
}

// The frame f stands for the text t: selected, it causes the deselect, and both ids go out in one
// call. A selection elsewhere, here z in the other layer, is left alone when a is locked.
TEST_F(LayersModel, locking_an_area_text_sends_both_ids) {
  vm->selected_ids.set({"f"});
  vm->setObjectLocked(row("t"), true);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"deselect", "locked t,f 1"}));
  EXPECT_TRUE(row("t").locked);
  engine->calls.clear();
  vm->selected_ids.set({"z"});
  vm->setObjectLocked(row("a"), true);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"locked a 1"}));
}

TEST_F(LayersModel, a_duplicate_takes_the_first_free_copy_name) {
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  } cases[] = {
      {{}, "Art copy"},
      {{"Art copy"}, "Art copy 2"},
      {{"Art copy", "Art copy 2"}, "Art copy 3"},
  };
  for (const Case& c : cases) {
    std::vector<WexoLayer> layers{WexoLayer{"Art", true, true}};
    for (const std::string& name : c.existing) layers.push_back(WexoLayer{name});
    // With the engine detached, the made-up list can be set without a refresh replacing it. The
    // engine is then bound again so that the duplicate command has somewhere to go.
    vm->setEditor({});
    vm->layers.set(layers);
    vm->setEditor(engine);
    engine->calls.clear();
    vm->duplicateCurrentLayer();
    ASSERT_FALSE(engine->calls.empty());
    // Numbers begin at 2 and go up until a name is free. The first call is the one checked, since
    // the real document holds none of these made-up copies.
    EXPECT_EQ(engine->calls[0], "clone Art|" + c.expected);
  }
}

TEST_F(LayersModel, dragging_among_siblings_moves_by_the_distance) {
  // g's children in palette order: k, h, b.
  EXPECT_TRUE(vm->canReorder("b", "k"));
  // Above or below follows from the two places in the palette: b is last and k first, so b lands
  // above k. Rows under different parents have no answer, which is nullopt and not false.
  EXPECT_EQ(vm->dropIsAbove("b", "k"), true);
  EXPECT_EQ(vm->dropIsAbove("k", "b"), false);
  EXPECT_FALSE(vm->canReorder("b", "a"));
  EXPECT_EQ(vm->dropIsAbove("b", "a"), std::nullopt);
  EXPECT_FALSE(vm->canReorder("b", "b"));

  // The number of steps is the distance between the rows. From k, h, b, moving b to k is two up
  // and gives b, k, h; moving b to h is then two down and restores k, h, b. The select afterwards
  // leaves the moved object selected.
  vm->reorderObject("b", "k");
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"reorder_element b Up 2", "select b"}));
  EXPECT_EQ(ids_of(row("g").children), (std::vector<std::string>{"b", "k", "h"}));
  engine->calls.clear();
  vm->reorderObject("b", "h");
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"reorder_element b Down 2", "select b"}));
  engine->calls.clear();
  vm->reorderObject("b", "z");  // another layer
  EXPECT_TRUE(engine->calls.empty());
  // The page's answer: the element is moved through the selection.
  engine->refuse = {"reorder_element"};
  // When the direct command is refused, the model selects the element, reorders the selection by
  // the same distance and selects it again. One step down turns k, h, b into k, b, h.
  vm->reorderObject("h", "b");
  EXPECT_EQ(engine->calls,
            (std::vector<std::string>{"reorder_element h Down 1", "select h", "reorder Down 1", "select h"}));
  EXPECT_EQ(ids_of(row("g").children), (std::vector<std::string>{"k", "b", "h"}));
}

TEST_F(LayersModel, renaming_keeps_an_open_layer_open) {
  // Open layers are remembered by name, so a rename must carry the entry over or the layer would
  // close. A refused rename must not touch the set, and a closed layer gains no entry by being
  // renamed.
  vm->toggleExpanded("Art");
  vm->setLayerOptions("Art", "Front", "#E03B3B", true, false);
  EXPECT_EQ(vm->expanded(), (std::set<std::string>{"Front"}));
  EXPECT_EQ(layer("Front").color, "#E03B3B");
  // Refused (the name is taken): the set stays.
  vm->setLayerOptions("Front", "Back", "#E03B3B", true, false);
  EXPECT_EQ(vm->expanded(), (std::set<std::string>{"Front"}));
  vm->setLayerOptions("Back", "Bottom", "#E03B3B", true, false);  // collapsed
  EXPECT_EQ(vm->expanded(), (std::set<std::string>{"Front"}));
  EXPECT_EQ(defaults.get_string_list("WexoLayersExpanded"), (std::vector<std::string>{"Front"}));
}

TEST_F(LayersModel, show_all_stops_at_the_first_refusal_and_the_refresh_tells_the_truth) {
  // Both layers are hidden on the real engine directly, so calls stays empty and records just what
  // setAllLayersVisible sends.
  real->js_layer_set_visible_a("Art", false);
  real->js_layer_set_visible_a("Back", false);
  vm->refreshNow();
  engine->refuse_layer = "Art";
  vm->setAllLayersVisible(true);
  // Layers are handled from the top, so the refusal of Art means Back is never asked. The refresh
  // afterwards reads the engine again, and Art shows as hidden in spite of the request.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"layer_visible Art 1"}));
  EXPECT_FALSE(layer("Art").visible);
  EXPECT_FALSE(layer("Back").visible);
  engine->refuse_layer.clear();
  engine->calls.clear();
  vm->setAllLayersVisible(true);
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"layer_visible Art 1", "layer_visible Back 1"}));
  EXPECT_FALSE(vm->anyLayerLocked());
  vm->setAllLayersLocked(true);
  EXPECT_FALSE(vm->anyLayerUnlocked());
}

TEST_F(LayersModel, commands_with_nothing_to_act_on_do_not_even_refresh) {
  const int reads = engine->reads;
  // The layer is made without the model, so the refresh on the next line is the one extra read
  // counted at the end. An empty layer and an empty selection then cause neither a command nor a
  // read.
  real->js_layer_create_a("Empty");
  vm->refreshNow();
  engine->calls.clear();
  vm->selectLayerContents("Empty", true);
  vm->selected_ids.set({});
  vm->moveSelection(true);
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_EQ(engine->reads, reads + 1);
  EXPECT_EQ(vm->footerTarget(), WexoLayersVM::FooterTarget::layer);
}

TEST_F(LayersModel, selecting_rows_sets_the_footer_target_and_toggles) {
  vm->selectObject("a", false);
  EXPECT_EQ(vm->footerTarget(), WexoLayersVM::FooterTarget::object);
  const std::size_t one = master().masterSelectionNids().size();
  EXPECT_EQ(one, 1u);
  vm->selectObject("z", true);
  EXPECT_EQ(master().masterSelectionNids().size(), 2u);
  // Toggling an object that is already selected takes it out, which leaves z alone.
  vm->selectObject("a", true);
  EXPECT_EQ(master().masterSelectionNids().size(), 1u);
  vm->selectLayerContents("Art", true);
  // A layer's contents are its top-level rows. The children b, h and k come with their group and
  // are not named themselves.
  EXPECT_EQ(engine->calls.back(), "select t,g,a toggle");
  EXPECT_EQ(vm->footerTarget(), WexoLayersVM::FooterTarget::layer);
  vm->selectLayer("Back");
  EXPECT_EQ(vm->currentLayer()->name, "Back");
  // Merging down needs a layer beneath the current one.
  EXPECT_FALSE(vm->canMergeDown());  // the bottom layer
  vm->selectLayer("Art");
  EXPECT_TRUE(vm->canMergeDown());
}

TEST(LayersModelDefaults, expanded_sets_persist_and_bad_values_are_ignored) {
  korvi::testing::TempDir dir;
  {
    platform::UserDefaults defaults{dir / "d.json"};
    // One entry of the wrong type discards the whole list, so not even "A" is opened. The list of
    // objects is judged on its own and stays good.
    defaults.set("WexoLayersExpanded", nlohmann::json::array({"A", 3}));
    defaults.set("WexoLayersExpandedObjects", nlohmann::json::array({"g1"}));
    WexoLayersVM vm(&defaults);
    EXPECT_TRUE(vm.expanded().empty());
    EXPECT_EQ(vm.expanded_objects(), (std::set<std::string>{"g1"}));
    vm.toggleExpanded("B");
    vm.toggleExpandedObject("g1");
  }
  // The first store has gone out of scope, so this one has to take its values from the file. That
  // g1 is absent shows that closing the last object is saved as well.
  platform::UserDefaults again{dir / "d.json"};
  WexoLayersVM vm(&again);
  EXPECT_EQ(vm.expanded(), (std::set<std::string>{"B"}));
  EXPECT_TRUE(vm.expanded_objects().empty());
}

}  // namespace brenlow

namespace brenlow {

// Outside check: after the palette's edits the saved document still reads
// in Inkscape, with the renamed layer, the copied one and every object.
TEST_F(LayersModel, saved_layer_edits_read_in_inkscape) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  vm->setLayerOptions("Art", "Front", "#E03B3B", true, false);
  // The rename comes first, so from here on the layer answers to its new name, and the copy is
  // named after it too.
  vm->selectLayer("Front");
  vm->duplicateCurrentLayer();
  vm->setObjectVisible(row("a"), false);
  vm->reorderObject("b", "k");
  const std::optional<std::string> saved = master().serializeMasterForSave();
  ASSERT_TRUE(saved);
  const std::filesystem::path file = dir / "edited.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, *saved));
  std::string out, error;
  // HOME points into the temporary directory, which keeps Inkscape's settings files out of the
  // user's own profile.
  ASSERT_TRUE(korvi::testing::run_program_output({"inkscape", "--query-all", file.string()}, &out,
                                                 {"HOME=" + (dir / "home").string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::set<std::string> ids;
  std::size_t at = 0;
  while (at < out.size()) {
    // The last line may lack a line break; find then gives npos and min cuts it at the end of the
    // text. The id is what stands before the first comma, and the box after it is not used.
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    ids.insert(line.substr(0, line.find(',')));
    at = end + 1;
  }
  // The ids of the document's own elements must survive the rename, the copy and the move, since
  // later commands still address them.
  for (const char* id : {"L1", "L2", "a", "g", "b", "h", "k", "t", "f", "z"}) EXPECT_TRUE(ids.count(id)) << id << "\n" << out;
  // Ten ids are checked above and a set drops repeats, so reaching 16 takes at least six further
  // ids. A copy that reused the ids of its source would fall short.
  EXPECT_GE(ids.size(), 16u) << out;  // the copied layer's objects too
  EXPECT_NE(saved->find("<title>Front</title>"), std::string::npos);
  EXPECT_NE(saved->find(":title>Front copy</se:title>"), std::string::npos) << *saved;  // the engine's own title
}

}  // namespace brenlow
