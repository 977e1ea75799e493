// The native engine's view, guide, stacking, structure, Rasterize, placing
// and clipboard commands on a real master: each command's road (no master,
// a rebuilt one, empty selection, refusal), one undo step per success with
// a save text xmllint reads, the placement geometry, the pasteboard types
// and their reading order, and the info panel's drag held to one step.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/layers.h"

namespace brenlow {

namespace {

// Two red and blue squares, an open path pair for Join, a group with a
// circle and a guide-free page of 200 by 100.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" data-wexo-nid=\"2\" x=\"20\" y=\"20\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
    "<path id=\"p\" data-wexo-nid=\"3\" d=\"M 60 10 L 90 10\" fill=\"none\" stroke=\"#000000\"/>"
    "<path id=\"q\" data-wexo-nid=\"4\" d=\"M 90 10 L 90 40\" fill=\"none\" stroke=\"#000000\"/>"
    "<g id=\"g\" data-wexo-nid=\"5\"><circle id=\"c\" data-wexo-nid=\"6\" cx=\"150\" cy=\"50\" r=\"10\" fill=\"#00aa00\"/>"
    "<rect id=\"r\" data-wexo-nid=\"7\" x=\"160\" y=\"60\" width=\"5\" height=\"5\" transform=\"rotate(10)\"/></g>"
    "</g></svg>";

// Stands in for the document manager and keeps what the engine tells it: the undo positions it is
// sent and how often the document was marked as edited.
struct RecordingController : WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  // A missing position is kept as -1, which cannot be confused with 0, the cursor of an empty
  // history.
  void note_undo_stack_pointer(std::optional<std::int64_t> pointer) override { pointers.push_back(pointer.value_or(-1)); }
  bool editor_is_ready() const override { return true; }
  // Only marks that set the edited state are counted, not those that clear it.
  void set_document_edited(bool edited) override { edited_marks += edited ? 1 : 0; }
  std::vector<std::int64_t> pointers;
  int edited_marks = 0;
};

using MemoryPasteboard = skiabridge::testing::FakePasteboard;

// The three types a copy is offered under, listed in the order in which a paste looks for them.
const std::string kOwnType = "application/x-korvi-svg-elements";
const std::string kSvgType = "image/svg+xml";
const std::string kTextType = "text/plain";

// The fill works as a fingerprint: a test looks for the colour in the document's text to tell
// which artwork arrived.
std::string one_square(const char* fill) {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"") +
         fill + "\"/></svg>";
}

// Width, height and the pixel (ARGB, premultiplied) at (x, y) of PNG bytes.
struct PngFacts {
  int width = 0, height = 0;
  // Read as one 32-bit number in the machine's byte order, so the alpha lies in the top eight
  // bits.
  std::uint32_t corner = 0;
};
// Answers nothing when cairo cannot read the bytes. The pixel read must lie inside the picture, as
// x and y are not checked.
std::optional<PngFacts> png_facts(const std::string& bytes, int x = 0, int y = 0) {
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  // Cairo takes a plain C function here, so the lambda captures nothing and finds its reading
  // position through the closure pointer.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // Cairo asks for an exact number of bytes. Too few left is reported as an error, which
        // keeps the copy within the string and makes the surface unusable.
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  std::optional<PngFacts> facts;
  // Cairo returns a surface object even on failure, so the status decides, and the surface is
  // destroyed on both paths.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Cairo wants pending drawing flushed before its pixel memory is read directly.
    cairo_surface_flush(surface);
    PngFacts f;
    f.width = cairo_image_surface_get_width(surface);
    f.height = cairo_image_surface_get_height(surface);
    // Rows are stepped over by the stride, which may be larger than the width times four.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::memcpy(&f.corner, row + 4 * x, 4);
    facts = f;
  }
  cairo_surface_destroy(surface);
  return facts;
}

// Keeps one engine with its recording controller, and helpers that read the master's text,
// selection and history. An engine starts without a master until boot() or a rebuild gives it one.
class SkiaEngineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    fresh_engine();
  }
  void TearDown() override {
    platform::drain_main_queue();
    // This switch is static and outlives the fixture, so the test that turns it off must not leave
    // it that way for the next.
    skiabridge::VectorTransform::setScaleStrokes(true);
  }

  // Replaces engine and controller together, so history and notes start empty. The pasteboard and
  // the defaults are kept, and their contents carry over from one table row to the next.
  void fresh_engine() {
    engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
    controller = std::make_shared<RecordingController>();
    engine->set_gui_delegatex(controller);
  }
  void boot(const char* svg = kDocument) { ASSERT_TRUE(engine->bootMaster(svg)); }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Writes the selection straight into the scene without going through the engine's commands, so
  // selecting makes no step.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  std::string text() { return master().serializeMaster().value_or(""); }
  // One label is kept for each undo step, so the number of labels is the number of steps.
  std::size_t steps() { return master().undoStackLabels().size(); }
  std::string last_label() {
    const std::vector<std::string> labels = master().undoStackLabels();
    return labels.empty() ? std::string() : labels.back();
  }
  // What xmllint says of the save text; empty when it reads it.
  std::string xmllint_complaint() {
    // Without xmllint on the machine this check is left out and reads as no complaint.
    if (!korvi::testing::program_on_path("xmllint")) return {};
    // Checks the text meant for saving, which is serialised by a different call from the one
    // behind text().
    const std::optional<std::string> saved = master().serializeMasterForSave();
    if (!saved) return "no save text";
    const auto file = dir / "saved.svg";
    if (!platform::write_file_atomically(file, *saved)) return "could not write";
    std::string error;
    if (korvi::testing::run_program({"xmllint", "--noout", file.string()}, {}, &error)) return {};
    // The document is added to the complaint so that a failing test shows what xmllint was
    // reading.
    return error + "\n" + *saved;
  }

  korvi::testing::TempDir dir;
  // The members from here to the engine depend on the ones above them: the defaults need the
  // folder, prefs needs the defaults, and the engine gets pointers to prefs, defaults and board.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  MemoryPasteboard board;
  std::shared_ptr<RecordingController> controller;
  std::shared_ptr<WexoSkiaEngine> engine;
};

// Every command over its roads: without a master and without text to
// rebuild one nothing happens; with the text the master is rebuilt and the
// command runs; with an empty selection a selection command does nothing;
// a success is exactly one undo step, undoable back to the text before,
// and the save text stays well-formed XML.
TEST_F(SkiaEngineCommands, each_command_takes_its_road_and_a_success_is_one_undo_step) {
  // One row of the table: what to select, what to run, and what the history should say afterwards.
  struct Command {
    const char* name;
    std::vector<std::string> selection;  // selected before the command runs
    std::function<void(WexoSkiaEngine&)> run;
    const char* label;  // the step's label where the command names it
    // Sets up something for the command to act on. Steps made here are not counted as the
    // command's own.
    std::function<void(WexoSkiaEngine&)> prepare = nullptr;  // on the master, before
    // True adds a run with an empty selection, which must leave the history untouched.
    bool needs_selection = true;
  };
  const std::string artwork = one_square("#123456");
  // The selections give each command something to change: "to front" takes 1, the lower square,
  // and "to back" takes 2, the upper one. The "paste in back" row passes "Front" with a capital on
  // purpose, as only the exact word "front" pastes in front.
  const Command commands[] = {
      {"hide", {"1"}, [](WexoSkiaEngine& e) { e.js_hide_selection_a(); }, nullptr},
      {"lock", {"1"}, [](WexoSkiaEngine& e) { e.js_lock_selection_a(); }, nullptr},
      {"to front", {"1"}, [](WexoSkiaEngine& e) { e.js_move_to_front_a(); }, nullptr},
      {"to back", {"2"}, [](WexoSkiaEngine& e) { e.js_move_to_back_a(); }, nullptr},
      {"reorder up", {"1"}, [](WexoSkiaEngine& e) { e.js_reorder_a("Up", 2); }, nullptr},
      {"group", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_group_a(); }, nullptr},
      {"ungroup", {"5"}, [](WexoSkiaEngine& e) { e.js_ungroup_a(); }, nullptr},
      {"convert to path", {"1"}, [](WexoSkiaEngine& e) { e.js_convert_to_path_a(); }, nullptr},
      {"reset transform", {"7"}, [](WexoSkiaEngine& e) { e.js_reset_transform_a(); }, nullptr},
      {"compound", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_compound_make_a(); }, nullptr},
      {"clip", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_clip_make_a(); }, nullptr},
      {"join", {"3", "4"}, [](WexoSkiaEngine& e) { e.js_path_join_a(); }, nullptr},
      {"unite", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_pathfinder_a("unite"); }, nullptr},
      {"divide", {"1", "2"}, [](WexoSkiaEngine& e) { e.js_pathfinder_a("divide"); }, nullptr},
      {"expand", {"3"}, [](WexoSkiaEngine& e) { e.js_expand_selection_a(true); }, nullptr},
      {"make guides", {"1"}, [](WexoSkiaEngine& e) { e.js_make_guides_a(); }, nullptr},
      {"page to selection", {"1", "2"},
       [](WexoSkiaEngine& e) { e.js_page_to_selection_a(); }, "Set Page to Selection"},
      {"rasterize", {"1"}, [](WexoSkiaEngine& e) { e.js_rasterize_selection_a(false, 72); }, "Rasterize"},
      {"cut", {"1"}, [](WexoSkiaEngine& e) { e.js_cut_a(); }, "Cut Elements"},
      {"paste in front", {"1"}, [](WexoSkiaEngine& e) { e.js_paste_in_a("front"); }, "Paste in Front", nullptr, false},
      {"paste in back", {"1"}, [](WexoSkiaEngine& e) { e.js_paste_in_a("Front"); }, "Paste in Back", nullptr, false},
      {"paste", {}, [](WexoSkiaEngine& e) { e.js_paste_a(WexoSkiaEngine::DocumentPoint{100, 50}); }, "Paste elements",
       nullptr, false},
      {"place", {}, [](WexoSkiaEngine& e) { e.js_place_linked_image_a({"data:image/png;base64,AAAA", 20, 10}); },
       "Place Image", nullptr, false},
      {"import", {}, [&](WexoSkiaEngine& e) { e.js_import_svg_a(artwork); }, "Import SVG", nullptr, false},
      {"show all", {}, [](WexoSkiaEngine& e) { e.js_show_all_a(); }, nullptr,
       [](WexoSkiaEngine& e) {
         // Show all needs something hidden, or it would make no step.
         e.native_model->masterScene()->selection = e.native_model->masterNodeIdsForNids({"1"});
         e.js_hide_selection_a();
       },
       false},
      {"unlock all", {}, [](WexoSkiaEngine& e) { e.js_unlock_all_a(); }, nullptr,
       [](WexoSkiaEngine& e) {
         // Unlock all likewise needs something locked first.
         e.native_model->masterScene()->selection = e.native_model->masterNodeIdsForNids({"1"});
         e.js_lock_selection_a();
       },
       false},
      {"clear guides", {}, [](WexoSkiaEngine& e) { e.js_clear_guides_a(); }, nullptr,
       [](WexoSkiaEngine& e) { e.native_model->masterCreateGuide("v", 40); }, false},
      {"reorder element", {}, [](WexoSkiaEngine& e) { e.js_reorder_element_a("a", "Up", 1); }, nullptr, nullptr,
       false},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    fresh_engine();
    // Written anew for each row, as the cut row replaces the pasteboard's contents and the paste
    // rows need the artwork there.
    engine->writeSVGToPasteboard(artwork);

    command.run(*engine);  // no master and nothing to rebuild it from
    EXPECT_FALSE(master().hasMaster());
    EXPECT_TRUE(controller->pointers.empty());

    // From here on the engine has a text to rebuild its master from, so the same command can get
    // further than in the run before.
    engine->lastKnownDocumentSVG = [] { return std::optional<std::string>(kDocument); };
    if (command.needs_selection) {
      command.run(*engine);  // rebuilt, but nothing is selected
      ASSERT_TRUE(master().hasMaster());
      EXPECT_EQ(steps(), 0u);
      EXPECT_TRUE(controller->pointers.empty());
    } else {
      // A command that needs no selection would already succeed at this point and add its step, so
      // the master is rebuilt directly instead of through the command.
      ASSERT_TRUE(engine->recoverMasterIfMissing());
    }
    if (command.prepare) command.prepare(*engine);
    select(command.selection);
    // Read after prepare, so hiding, locking or adding a guide beforehand is part of the starting
    // point.
    const std::size_t before_steps = steps();
    const std::string before = text();
    command.run(*engine);
    EXPECT_EQ(steps(), before_steps + 1) << text();
    if (command.label) EXPECT_EQ(last_label(), command.label);
    EXPECT_NE(text(), before);
    EXPECT_EQ(xmllint_complaint(), "");
    ASSERT_FALSE(controller->pointers.empty());
    // The controller must have been told the cursor at which the master now stands.
    EXPECT_EQ(controller->pointers.back(), master().undoCursor());
    ASSERT_TRUE(master().undo());
    // The earlier text is loaded into a second model and serialised for saving, so both sides of
    // the comparison have gone through the same writer.
    EXPECT_EQ(master().serializeMasterForSave(), [&] {
      skiabridge::WexoSkiaModel other;
      other.loadMasterSVG(before);
      return other.serializeMasterForSave();
    }());
  }
}

// Refusals leave the document alone and make no step.
TEST_F(SkiaEngineCommands, refused_commands_change_nothing) {
  boot();
  const std::string before = text();
  engine->js_show_all_a();    // nothing hidden
  engine->js_unlock_all_a();  // nothing locked
  engine->js_clear_guides_a();
  // Rect 7 is the last child of its group, so moving it to the front has nowhere to go.
  select({"7"});
  engine->js_move_to_front_a();  // already on top of its group
  // Three grounds for refusal in turn: an empty id, a distance of zero and an id that is not in
  // the document.
  EXPECT_EQ(engine->js_reorder_element_a("", "Up", 1), false);
  EXPECT_EQ(engine->js_reorder_element_a("a", "Up", 0), false);
  EXPECT_EQ(engine->js_reorder_element_a("no such id", "Up", 1), false);
  select({});
  EXPECT_EQ(engine->js_make_guides_a(), 0);
  EXPECT_EQ(engine->js_page_to_selection_a(), std::nullopt);
  EXPECT_FALSE(engine->js_group_a());
  EXPECT_EQ(engine->js_expand_selection_a(false), 0);
  // This test puts nothing on the pasteboard, so there is nothing to paste.
  engine->js_paste_in_a("front");  // an empty pasteboard
  engine->js_import_svg_a("");
  engine->js_import_svg_a("not svg at all");
  EXPECT_EQ(text(), before);
  // The cursor still at zero shows that no step was made, not even one that left the text alike.
  EXPECT_EQ(master().undoCursor(), 0);
}

// Any word other than "Up" lowers the selection. Square a already lies lowest, so in those cases
// the order stays as it was.
TEST_F(SkiaEngineCommands, reorder_reads_only_an_exact_up_as_raising) {
  struct Case {
    const char* direction;
    const char* first_id_after;  // the rect now lowest of the two
  };
  const Case cases[] = {{"Up", "b"}, {"up", "a"}, {"Down", "a"}, {"", "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    fresh_engine();
    boot();
    select({"1"});
    engine->js_reorder_a(c.direction, 1);
    const std::string svg = text();
    // SVG paints in document order, so the id found first in the text belongs to the lower of the
    // two squares.
    const std::string first = svg.find("id=\"a\"") < svg.find("id=\"b\"") ? "a" : "b";
    EXPECT_EQ(first, c.first_id_after);
  }
}

TEST_F(SkiaEngineCommands, hide_and_group_leave_the_selection_the_views_need) {
  boot();
  std::vector<std::vector<std::string>> applied;
  engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { applied.push_back(nids); };
  select({"1", "2"});
  engine->js_hide_selection_a();
  EXPECT_TRUE(master().masterSelectionNids().empty());
  // Brings the two squares back, as the grouping below needs them visible and selected.
  ASSERT_TRUE(master().undo());
  select({"1", "2"});
  ASSERT_TRUE(engine->js_group_a());
  // The hook was set before hiding, so a count of one shows that grouping called it while hiding
  // and undoing did not.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], master().masterSelectionNids());
  engine->js_select_all_a();
  ASSERT_EQ(applied.size(), 2u);
  // The layer holds five direct children, the two squares, the two paths and the group, and at
  // least four must come back.
  EXPECT_GE(applied[1].size(), 4u);
  engine->js_deselect_all_a();
  // Deselecting is passed on as an empty list and not left unsaid, so the views learn that they
  // must clear theirs.
  EXPECT_EQ(applied.back(), std::vector<std::string>{});
  int fits = 0;
  engine->onZoomToFit = [&] { ++fits; };
  engine->js_zoom_fit_a();
  EXPECT_EQ(fits, 1);
}

// The squares span 10 to 30 and 20 to 40 on both axes. Together they reach from 10 to 40, which
// makes a page of 30 by 30.
TEST_F(SkiaEngineCommands, page_to_selection_answers_the_new_page_size_in_whole_units) {
  boot();
  select({"1", "2"});
  EXPECT_EQ(engine->js_page_to_selection_a(), std::optional<std::string>("30,30"));
  const std::string svg = text();
  EXPECT_NE(svg.find("width=\"30\" height=\"30\""), std::string::npos) << svg;
  // The page starts at zero again, so the artwork has been moved along with it.
  EXPECT_NE(svg.find("viewBox=\"0 0 30 30\""), std::string::npos) << svg;
}

// The colour mode makes no undo step, so watching the history would miss it, and the edited mark
// has to be set on its own.
TEST_F(SkiaEngineCommands, colour_mode_changes_outside_the_history_still_mark_the_document_edited) {
  boot();
  engine->js_set_color_mode_a("cmyk");
  EXPECT_EQ(controller->edited_marks, 1);
  EXPECT_EQ(steps(), 0u);
  engine->js_set_color_mode_a("cmyk");  // no change
  EXPECT_EQ(controller->edited_marks, 1);
  // Only the lower-case word means CMYK. This one switches the document back to RGB, which is a
  // real change and brings the second mark.
  engine->js_set_color_mode_a("CMYK");  // read as "rgb"
  EXPECT_EQ(controller->edited_marks, 2);
  EXPECT_EQ(text().find("cmyk"), std::string::npos) << text();
}

TEST_F(SkiaEngineCommands, clip_caps_and_pathfinder_operands_ask_the_master_also_without_a_selection) {
  boot();
  // With nothing selected the answer is false for both, not a failure.
  EXPECT_EQ(engine->js_clip_caps_a(), (WexoSkiaEngine::ClipCaps{false, false}));
  select({"1", "2"});
  EXPECT_EQ(engine->js_clip_caps_a(), (WexoSkiaEngine::ClipCaps{true, false}));
  EXPECT_EQ(engine->js_pathfinder_operands_a(), (WexoSkiaEngine::PathfinderOperands{2, 2, false}));
  engine->js_clip_make_a();
  // Release becomes possible once the two squares have been turned into a clip.
  EXPECT_TRUE(engine->js_clip_caps_a().release);
}

// ---- Rasterize ----

TEST(SkiaEngineRasterize, resolution_falls_back_to_144_and_stays_at_2400_at_most) {
  struct Case {
    double asked, used;
  };
  // Anything below 1 and anything that is not a finite number falls back to 144. Infinity does so
  // too and is not cut to 2400, while a finite 5000 is.
  const Case cases[] = {{0, 144},    {-3, 144},   {std::nan(""), 144}, {INFINITY, 144}, {0.5, 144},
                        {1, 1},      {300, 300},  {2400, 2400},        {5000, 2400}};
  for (const Case& c : cases) EXPECT_EQ(WexoSkiaEngine::rasterizeResolution(c.asked), c.used) << c.asked;
}

// The resolution is lowered only as far as the picture's width, height and total pixel count
// demand, and a box that fits keeps the one asked for.
TEST(SkiaEngineRasterize, a_box_too_large_for_the_limits_renders_at_a_lower_resolution_within_them) {
  struct Case {
    double w, h, dpi;
    bool lowered;
  };
  // At 300 dpi a width of 7372 units takes 30717 pixels and still fits, while 7374 takes 30725 and
  // does not. The 5000 by 5000 box needs 20834 pixels a side, a width that would fit, yet some 434
  // million pixels in all, and is lowered too.
  const Case cases[] = {{100, 100, 300, false},  {7372, 10, 300, false}, {7374, 10, 300, true},
                        {10, 7865, 300, true},   {5000, 5000, 300, true}, {100000, 1, 2400, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const double dpi = WexoSkiaEngine::rasterizeFittedResolution(c.w, c.h, c.dpi);
    EXPECT_EQ(dpi < c.dpi, c.lowered);
    // Sizes are rounded up to whole pixels before they are held against the limits, since a part
    // of a pixel still needs a full one.
    const double w = std::ceil(c.w * dpi / 72), h = std::ceil(c.h * dpi / 72);
    EXPECT_LE(w, WexoSkiaEngine::kRasterizeMaxWidth);
    EXPECT_LE(h, WexoSkiaEngine::kRasterizeMaxHeight);
    EXPECT_LE(w * h, WexoSkiaEngine::kRasterizeMaxPixels);
  }
}

// Replaces the green circle with a picture, then decodes that picture from the document to measure
// it.
TEST_F(SkiaEngineCommands, rasterize_puts_one_image_of_the_painted_box_at_the_resolution) {
  struct Case {
    bool white;
    double dpi;
    int pixels;  // a 20-unit square and a unit of margin around it at dpi / 72 pixels a unit
    bool opaque_corner;
  };
  // The box's corner lies outside the circle: transparent unless white.
  const Case cases[] = {{false, 144, 44, false}, {true, 144, 44, true}, {false, 0, 44, false}, {false, 36, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    fresh_engine();
    boot();
    select({"6"});
    engine->js_rasterize_selection_a(c.white, c.dpi);
    const std::string svg = text();
    // The circle must be gone, as the picture takes its place and is not laid over it.
    ASSERT_EQ(svg.find("<circle"), std::string::npos) << svg;
    const std::size_t at = svg.find("data:image/png;base64,");
    ASSERT_NE(at, std::string::npos) << svg;
    const std::size_t begin = at + std::strlen("data:image/png;base64,");
    // Binary bytes: decoded here, as the text decoder wants UTF-8.
    std::string bytes;
    {
      // The encoded data runs up to the closing quote of the attribute.
      const std::string b64 = svg.substr(begin, svg.find('"', begin) - begin);
      static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      int bits = 0, value = 0;
      for (char ch : b64) {
        const std::size_t v = alphabet.find(ch);
        // Padding and any other character outside the alphabet end the data.
        if (v == std::string::npos) break;
        value = (value << 6) | static_cast<int>(v);
        bits += 6;
        if (bits >= 8) {
          bits -= 8;
          bytes.push_back(static_cast<char>((value >> bits) & 0xff));
        }
      }
    }
    const std::optional<PngFacts> facts = png_facts(bytes);
    ASSERT_TRUE(facts);
    // The box is 20 units plus one on each side, so 22. At 144 dpi that is two pixels a unit and
    // 44 in all, at 36 dpi half a pixel a unit and 11. A request of 0 counts as 144.
    EXPECT_EQ(facts->width, c.pixels);
    EXPECT_EQ(facts->height, c.pixels);
    // The top byte is the alpha: 0xff means fully opaque, as it is with the white background.
    EXPECT_EQ((facts->corner >> 24) == 0xff, c.opaque_corner);
    // The left edge is the circle's centre at 150 less its radius of 10 and the margin of 1.
    // Position and size are in document units and do not change with the resolution.
    EXPECT_NE(svg.find("x=\"139\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("width=\"22\""), std::string::npos) << svg;
    // The new picture is left selected in place of what it was made from.
    EXPECT_EQ(master().masterSelectionNids().size(), 1u);
    EXPECT_EQ(xmllint_complaint(), "");
  }
}

TEST_F(SkiaEngineCommands, rasterize_without_a_selection_logs_nothing_and_unpainted_art_takes_the_page) {
  boot("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
       "<g data-wexo-nid=\"1\"/><rect data-wexo-nid=\"2\" width=\"5\" height=\"5\"/></svg>");
  // Set up before the command so that the silent return can be checked.
  korvi::testing::LogCapture log;
  engine->js_rasterize_selection_a(false, 300);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(steps(), 0u);
  // An empty group paints nothing: its picture covers the page.
  select({"1"});
  engine->js_rasterize_selection_a(false, 72);
  EXPECT_EQ(steps(), 1u);
  const std::string svg = text();
  EXPECT_NE(svg.find("data:image/png;base64,"), std::string::npos) << svg;
  // The page is 100 units wide, and the margin of one unit on each side makes 102.
  EXPECT_NE(svg.find("width=\"102\""), std::string::npos) << svg;
}

// ---- Placing ----

TEST(SkiaEnginePlacing, place_markup_sizes_centres_and_escapes_the_request) {
  // Pieces that must be in the markup and pieces that must not, since an attribute without a value
  // is left out altogether.
  struct Case {
    const char* name;
    WexoSkiaEngine::PlaceRequest request;
    std::pair<double, double> page;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The name holds an ampersand, quotes and angle brackets. All but the closing bracket are
  // escaped, which is allowed to stand as it is in an attribute.
  WexoSkiaEngine::PlaceRequest linked{"data:x", 200, 100, "/tmp/a&b.png", "a&b \"<c>\".png", "file:///orig.png", true};
  // The original's address equals the picture's own data here, so se:orig-href is left out and the
  // data is written once.
  WexoSkiaEngine::PlaceRequest placed{"data:image/png;base64,AAAA", 20, 10, "/pictures/a.png", "a.png",
                                      "data:image/png;base64,AAAA"};
  WexoSkiaEngine::PlaceRequest centred{"h", 10, 10};
  centred.center = WexoSkiaEngine::DocumentPoint{5, 7.5};
  // The corner is the centre less half the size: on an 800 by 600 page a 200 by 100 picture starts
  // at 300, 250. A size that is zero, negative or not a number becomes 100, so the "defaults" row
  // starts at 350, 250. An empty page has its centre at the origin, which gives the negative
  // corner.
  const Case cases[] = {
      {"page centre", {"h", 200, 100}, {800, 600}, {"<image x=\"300\" y=\"250\" width=\"200\" height=\"100\""}, {}},
      {"defaults", {"h", 0, -5}, {800, 600}, {"x=\"350\" y=\"250\" width=\"100\" height=\"100\""}, {}},
      {"not a number", {"h", std::nan(""), 50}, {0, 0}, {"x=\"-50\" y=\"-25\" width=\"100\" height=\"50\""}, {}},
      {"given centre", centred, {800, 600}, {"x=\"0\" y=\"2.5\""}, {}},
      {"links",
       linked,
       {800, 600},
       {" se:link-href=\"/tmp/a&amp;b.png\"", " se:link-name=\"a&amp;b &quot;&lt;c>&quot;.png\"",
        " se:orig-href=\"file:///orig.png\"", " se:preview-scaled=\"1\"/></svg>"},
       {}},
      {"the picture once", placed, {800, 600}, {" xlink:href=\"data:image/png;base64,AAAA\""}, {"se:orig-href"}},
      {"empty href",
       {"", 1, 1, std::string(), std::string(), std::string()},
       {2, 2},
       {" xlink:href=\"\"/></svg>"},
       {"se:link-href", "se:link-name", "se:orig-href", "se:preview-scaled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string markup = WexoSkiaEngine::placeImageMarkup(c.request, c.page);
    // A match at position zero means that the markup begins with this. The se prefix has to be
    // declared, because the link attributes use it.
    EXPECT_EQ(markup.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "xmlns:se=\"",
                           0),
              0u)
        << markup;
    // A temporary id, which must no longer be in the document once the picture has been placed.
    EXPECT_NE(markup.find(" id=\"wexo_place_tmp\" preserveAspectRatio=\"none\" style=\"pointer-events:inherit\" "
                          "xlink:href=\""),
              std::string::npos)
        << markup;
    for (const std::string& piece : c.present) EXPECT_NE(markup.find(piece), std::string::npos) << piece << "\n" << markup;
    for (const std::string& piece : c.absent) EXPECT_EQ(markup.find(piece), std::string::npos) << piece;
  }
}

// The centre is a point of the page, also in a layer with its own transform.
TEST_F(SkiaEngineCommands, a_placed_image_is_centred_in_page_space_whatever_the_layers_transform) {
  struct Case {
    const char* layer_transform;
    std::optional<WexoSkiaEngine::DocumentPoint> centre;
    const char* x;
    const char* y;
  };
  // The layer's shift is taken off again: y is 250 less 448, which is -198. In the last row the
  // centre 400, 100 gives the corner 300, 50 on the page, and the layer's 100 leaves x at 200.
  const Case cases[] = {
      {"", std::nullopt, "x=\"300\"", "y=\"250\""},
      {" transform=\"translate(0,448)\"", std::nullopt, "x=\"300\"", "y=\"-198\""},
      {" transform=\"translate(100,0)\"", WexoSkiaEngine::DocumentPoint{400, 100}, "x=\"200\"", "y=\"50\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer_transform);
    const std::string document =
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\"><g id=\"L1\"") +
        c.layer_transform + "><title>Layer 1</title><rect data-wexo-nid=\"1\" width=\"5\" height=\"5\"/></g></svg>";
    boot(document.c_str());
    WexoSkiaEngine::PlaceRequest request{"data:image/png;base64,AAAA", 200, 100};
    request.center = c.centre;
    engine->js_place_linked_image_a(request);
    const std::string svg = text();
    const std::size_t image = svg.find("<image");
    ASSERT_NE(image, std::string::npos) << svg;
    // Cut down to the image's own tag, so that the attributes of the layer or the rect cannot
    // satisfy the checks.
    const std::string tag = svg.substr(image, svg.find('>', image) - image);
    EXPECT_NE(tag.find(c.x), std::string::npos) << tag;
    EXPECT_NE(tag.find(c.y), std::string::npos) << tag;
    // The correction goes into x and y and is not added as a transform of the picture.
    EXPECT_EQ(tag.find("transform"), std::string::npos) << tag;
  }
}

// The whole road from request to document, where the test of the markup above looks at the text
// alone.
TEST_F(SkiaEngineCommands, a_placed_image_lands_centred_on_the_page_with_its_link_attributes) {
  boot("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\"><g id=\"L1\"><title>Layer 1</title>"
       "<rect data-wexo-nid=\"1\" width=\"5\" height=\"5\"/></g></svg>");
  WexoSkiaEngine::PlaceRequest request{"data:image/png;base64,AAAA", 200, 100, "/p/photo.png", "photo.png",
                                       "file:///p/photo-full.png", true};
  engine->js_place_linked_image_a(request);
  const std::string svg = text();
  EXPECT_EQ(last_label(), "Place Image");
  EXPECT_NE(svg.find("x=\"300\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("y=\"250\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("se:orig-href=\"file:///p/photo-full.png\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("se:link-name=\"photo.png\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("wexo_place_tmp"), std::string::npos) << svg;
  // Later in the text means painted later, and so above the rect.
  EXPECT_GT(svg.find("<image"), svg.find("<rect")) << "on top of the layer";
  EXPECT_EQ(master().masterSelectionNids().size(), 1u);
  EXPECT_EQ(xmllint_complaint(), "");
}

// ---- Clipboard ----

TEST_F(SkiaEngineCommands, copy_offers_one_text_under_the_three_types_in_order) {
  boot();
  select({"1"});
  engine->js_copy_a();
  ASSERT_TRUE(board.item);
  // The order counts, as it tells a reader which form is preferred, with the program's own type
  // first.
  EXPECT_EQ(board.types(), (std::vector<std::string>{kOwnType, kSvgType, kTextType}));
  const std::optional<std::string> own = board.data(kOwnType);
  ASSERT_TRUE(own);
  EXPECT_NE(own->find("<svg"), std::string::npos);
  EXPECT_NE(own->find("#ff0000"), std::string::npos);
  // The same text under all three types, so a program that takes only plain text still gets the
  // full SVG.
  EXPECT_EQ(board.data(kSvgType), own);
  EXPECT_EQ(board.data(kTextType), own);
  EXPECT_EQ(steps(), 0u);

  // Copy then paste: a copy on top, centred where asked, one step.
  engine->js_paste_a(WexoSkiaEngine::DocumentPoint{100, 50});
  EXPECT_EQ(last_label(), "Paste elements");
  const std::string svg = text();
  // The square is 20 by 20, so a centre at 100, 50 puts its corner at 90, 40.
  EXPECT_NE(svg.find("x=\"90\" y=\"40\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("id=\"a\" data-wexo-nid=\"1\" x=\"10\""), std::string::npos) << "the source stays";
}

// The first type with usable contents decides, and a paste that then brings nothing does not go on
// to the next type.
TEST_F(SkiaEngineCommands, paste_reads_the_types_in_order_and_plain_text_only_when_it_holds_svg) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> contents;
    const char* pasted_fill;  // none: nothing is pasted
  };
  const std::string no_svg = "<rect fill=\"#000001\"/>";
  // The program's own type is taken as soon as it is not empty, so "junk" wins and nothing is
  // inserted. The other two types must contain "<svg" to be considered at all.
  const Case cases[] = {
      {"own type whole", {{kOwnType, one_square("#000002")}, {kSvgType, one_square("#000003")}}, "#000002"},
      {"own type without <svg still wins", {{kOwnType, "junk"}, {kSvgType, one_square("#000003")}}, nullptr},
      {"empty own type falls through", {{kOwnType, ""}, {kSvgType, one_square("#000003")}}, "#000003"},
      {"svg type needs <svg", {{kSvgType, no_svg}, {kTextType, one_square("#000004")}}, "#000004"},
      {"plain text with svg", {{kTextType, one_square("#000005")}}, "#000005"},
      {"plain text without svg", {{kTextType, "hello <rect/>"}}, nullptr},
      {"nothing", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_engine();
    boot();
    // Puts the contents there as another program's copy would, without going through the engine.
    board.put_foreign(c.contents);
    engine->js_paste_a(std::nullopt);
    if (c.pasted_fill) {
      EXPECT_EQ(steps(), 1u);
      EXPECT_NE(text().find(c.pasted_fill), std::string::npos);
    } else {
      EXPECT_EQ(steps(), 0u);
    }
  }
}

TEST_F(SkiaEngineCommands, a_paste_that_inserts_nothing_logs_length_and_type_but_never_the_text) {
  boot();
  // Five characters in front, 994 letters and the closing bracket make exactly 1000, the length
  // the log line must name.
  const std::string secret = "<svg " + std::string(994, 's') + ">";
  ASSERT_EQ(secret.size(), 1000u);
  board.put_foreign({{kTextType, secret}});
  korvi::testing::LogCapture log;
  engine->js_paste_a(std::nullopt);
  EXPECT_EQ(steps(), 0u);
  bool logged = false;
  for (const std::string& line : log.lines()) {
    // Three of the letters in a row would betray that the pasted text had reached the log.
    EXPECT_EQ(line.find("sss"), std::string::npos) << line;
    logged = logged || line.find("gpuPaste: clipboard SVG inserted no nodes (len=1000, type=text/plain)") !=
                           std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(SkiaEngineCommands, cut_with_nothing_selected_leaves_the_pasteboard_and_history_alone) {
  boot();
  board.put_foreign({{kTextType, "theirs"}});
  // The count of writes is compared and not the contents, so even writing the same text again
  // would be noticed.
  const std::int64_t changes = board.changes;
  engine->js_cut_a();
  engine->js_copy_a();
  EXPECT_EQ(board.changes, changes);
  EXPECT_EQ(steps(), 0u);
  select({"2"});
  engine->js_cut_a();
  // A cut that has something to take writes to the pasteboard exactly once.
  EXPECT_EQ(board.changes, changes + 1);
  EXPECT_EQ(text().find("#0000ff"), std::string::npos);
  // The cut has removed the selected square, so there is no anchor to paste behind, and the square
  // goes below all other artwork.
  engine->js_paste_in_a("back");
  EXPECT_EQ(last_label(), "Paste in Back");
  const std::string svg = text();
  EXPECT_LT(svg.find("#0000ff"), svg.find("#ff0000")) << "below everything without an anchor";
}

// ---- Info panel ----

// A drag holds back its values: only the last reaches the master, once.
TEST_F(SkiaEngineCommands, a_panel_drag_commits_only_its_last_value_as_one_step) {
  using Step = std::function<void(SVGInfoPanelVMProtocol&)>;
  // A row is a series of calls as the panel would make them, followed by what must remain of them.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t undo_steps;
    const char* opacity;     // the rect's opacity after, or none
    const char* transform;   // a piece of its transform after, or none
  };
  const auto begin = [](SVGInfoPanelVMProtocol& p) { p.begin_undo("opacity"); };
  const auto end = [](SVGInfoPanelVMProtocol& p) { p.end_undo(); };
  // Returns a call for the table. The values are captured by copy, since the returned function is
  // run long after this one has ended.
  const auto opacity = [](double v, bool commit) {
    return [=](SVGInfoPanelVMProtocol& p) { p.change_attribute("opacity", v, commit); };
  };
  // Opacity is given in percent, so 60 is written as 0.6. In the second row the blur is dropped,
  // because the angle came last. A commit inside the drag already makes the step, and ending the
  // drag adds no second one.
  const Case cases[] = {
      {"three values then end",
       {begin, opacity(20, false), opacity(40, false), opacity(60, false), end},
       1, "0.6", nullptr},
      {"blur then angle", {begin, [](SVGInfoPanelVMProtocol& p) { p.change_blur(4); },
                           [](SVGInfoPanelVMProtocol& p) { p.change_angle(30); }, end},
       1, nullptr, "rotate("},
      {"end without a drag", {end}, 0, nullptr, nullptr},
      {"a drag without a value", {begin, end}, 0, nullptr, nullptr},
      {"a commit inside the drag", {begin, opacity(30, false), opacity(50, true), end}, 1, "0.5", nullptr},
      {"an intermediate value without a drag", {opacity(30, false)}, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_engine();
    boot();
    select({"1"});
    SVGInfoPanelVMProtocol& panel = *engine;
    for (const Step& step : c.steps) step(panel);
    // The panel's calls are carried out on the main queue, so nothing can be counted before it has
    // been drained.
    platform::drain_main_queue();
    EXPECT_EQ(steps(), c.undo_steps);
    const std::string svg = text();
    // Only the tag of square a is examined, from its id to its end, so other elements' attributes
    // do not count.
    const std::string rect = svg.substr(svg.find("id=\"a\""), svg.find("/>", svg.find("id=\"a\"")) - svg.find("id=\"a\""));
    if (c.opacity) EXPECT_NE(rect.find(std::string("opacity=\"") + c.opacity), std::string::npos) << rect;
    if (c.transform) EXPECT_NE(rect.find(c.transform), std::string::npos) << rect;
    // Whichever way the calls went, no drag may be left open on the engine.
    EXPECT_FALSE(engine->panel_undo_gesture);
  }
}

// A held opacity slider shows each value on the canvas's master without a
// step; the release leaves one step that undoes to the old opacity, and a
// cancel takes the shown value back with none.
TEST_F(SkiaEngineCommands, a_held_opacity_drag_shows_live_and_ends_in_one_undoable_step_or_none) {
  // The same drag is ended in two ways, once by releasing the slider and once by cancelling.
  struct Case {
    const char* name;
    bool cancel;
    std::size_t undo_steps;
    const char* after;  // the rect's opacity when the drag has ended
  };
  const Case cases[] = {
      {"released", false, 1, "0.6"},
      {"cancelled", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_engine();
    boot();
    select({"1"});
    int repaints = 0;
    engine->onTransformPreviewRepaint = [&repaints] { ++repaints; };
    const std::uint64_t id = master().masterNodeIdsForNids({"1"}).at(0);
    // Reads the attribute from the live scene, where the preview shows. An empty text means that
    // the rect has no opacity of its own, as at the start.
    const auto shown = [&] { return master().masterScene()->find(id)->attr("opacity"); };
    SVGInfoPanelVMProtocol& panel = *engine;
    panel.begin_undo("opacity");
    for (const auto& [percent, text] : {std::pair{30.0, "0.3"}, std::pair{60.0, "0.6"}}) {
      panel.change_attribute("opacity", percent, false);
      platform::drain_main_queue();
      EXPECT_EQ(shown(), text) << "the canvas follows the held slider";
      // The value is already on show here, but the history must not know of it yet.
      EXPECT_EQ(steps(), 0u);
    }
    // Two values were shown, so the canvas was asked to repaint at least twice.
    EXPECT_GE(repaints, 2);
    if (c.cancel) {
      panel.cancel_undo();
    } else {
      // The release sends the last value once more as a commit and then ends the drag, which
      // together must make one step.
      panel.change_attribute("opacity", 60, true);
      panel.end_undo();
    }
    platform::drain_main_queue();
    // Checked for both endings: a preview left behind would keep covering the real value.
    EXPECT_FALSE(master().transforms().hasPreview());
    EXPECT_EQ(steps(), c.undo_steps);
    EXPECT_EQ(shown(), c.after);
    if (c.undo_steps == 1) {
      EXPECT_TRUE(engine->js_menu_undo());
      EXPECT_EQ(shown(), "") << "undo gives back the opacity before the drag";
    }
  }
}

// Panel calls only queue their work, so a task may find the engine gone by the time it runs.
TEST_F(SkiaEngineCommands, panel_tasks_run_later_and_end_quietly_when_the_engine_is_gone) {
  boot();
  select({"1"});
  SVGInfoPanelVMProtocol& panel = *engine;
  panel.set_paint("fill", "#00ff00");
  EXPECT_EQ(steps(), 0u) << "not before the main queue turns";
  platform::drain_main_queue();
  EXPECT_EQ(steps(), 1u);
  // Turns off a switch that lies outside the engine, which TearDown puts back.
  panel.set_scale_strokes(false);
  platform::drain_main_queue();
  EXPECT_FALSE(skiabridge::VectorTransform::scaleStrokes());
  panel.set_paint("fill", "#0000ff");
  // Lets go of the engine while the paint task is still queued. The test passes if draining the
  // queue then ends without a crash.
  engine.reset();
  platform::drain_main_queue();
}

// No master is booted, as these calls have nothing to do here. They answer zero or nothing and
// leave a line in the log.
TEST_F(SkiaEngineCommands, page_only_switches_report_their_dead_path_and_answer_nothing) {
  korvi::testing::LogCapture log;
  EXPECT_EQ(engine->js_seed_node_ids_a(), 0);
  EXPECT_EQ(engine->js_get_svg_string_nids_a(), std::nullopt);
  // Called a second time on purpose: the count of one below shows that the repeat adds no further
  // line.
  engine->js_seed_node_ids_a();
  engine->js_init_probe_a();
  int seeds = 0, texts = 0, probes = 0;
  for (const std::string& line : log.lines()) {
    // The comparison counts as 1 or 0, so each sum is the number of matching lines.
    seeds += line.find("dead-path: skia:js_seed_node_ids_a()") != std::string::npos;
    texts += line.find("dead-path: skia:js_get_svg_string_nids_a()") != std::string::npos;
    probes += line.find("dead-path: skia:js_init_probe_a()") != std::string::npos;
  }
  EXPECT_EQ(seeds, 1);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(probes, 1);
}

}  // namespace

}  // namespace brenlow

namespace brenlow {

namespace {

// A reply's whole document in place of the page: its layers stay layers,
// loose artwork gets a layer of its own, the page takes the given size, and
// all of it is one step that undo takes back to the text before; markup
// that brings nothing leaves the document as it was.
TEST_F(SkiaEngineCommands, a_document_replaced_by_markup_is_one_step_that_undo_takes_back) {
  boot();
  const std::string before = text();
  // One titled group that is to stay a layer and one loose circle that needs a layer made for it.
  // The root gives only a viewBox, and the page size is passed separately.
  const std::string markup =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 600\">"
      "<g><title>Sky</title><rect x=\"0\" y=\"0\" width=\"800\" height=\"300\" fill=\"#87ceeb\"/></g>"
      "<circle cx=\"400\" cy=\"450\" r=\"60\" fill=\"#ffcc00\"/></svg>";
  ASSERT_TRUE(engine->js_replace_document_a(markup, 800, 600, "AI: Replace"));
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(last_label(), "AI: Replace");
  const std::string after = text();
  EXPECT_NE(after.find("width=\"800\" height=\"600\" viewBox=\"0 0 800 600\""), std::string::npos) << after;
  // Square a stood on the old page, so its absence shows that the artwork was replaced and not
  // added to.
  EXPECT_EQ(after.find("id=\"a\""), std::string::npos) << after;
  EXPECT_NE(after.find("Sky"), std::string::npos);
  EXPECT_NE(after.find("Layer 1"), std::string::npos);
  EXPECT_NE(after.find("#ffcc00"), std::string::npos);
  const std::vector<svgscene::LayerInfo> layers = svgscene::list_layers(*master().masterScene());
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].name, "Sky");
  // The old layer of this name went with the page, so this is the one made for the loose circle.
  EXPECT_EQ(layers[1].name, "Layer 1");
  EXPECT_EQ(master().masterSelectionNids().size(), 2u);
  EXPECT_EQ(xmllint_complaint(), "");
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(text(), before);
  ASSERT_TRUE(master().redo());
  // Redo must bring back exactly the same text, so the whole replacement is held in the one step.
  EXPECT_EQ(text(), after);

  // Four ways of bringing nothing: empty text, an SVG without content, text that is not markup,
  // and an SVG holding only a script, which does not count as artwork.
  for (const char* nothing : {"", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "no markup", "<svg><script>x()</script></svg>"}) {
    EXPECT_FALSE(engine->js_replace_document_a(nothing, 800, 600, "AI: Replace")) << nothing;
  }
  // The markup is the good one from above, so the width of zero alone is the ground for refusal.
  EXPECT_FALSE(engine->js_replace_document_a(markup, 0, 600, "AI: Replace"));
  EXPECT_EQ(text(), after);
  // Still the one step from before, so none of the refused calls touched the history.
  EXPECT_EQ(steps(), 1u);
}

}  // namespace

}  // namespace brenlow
