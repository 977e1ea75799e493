// The Type tools and the text edit session on a real canvas over a master:
// what a click, a drag and the path tool make, one "Text" step a burst,
// abandoned text removed, the key table, word and paragraph clicks, the
// clipboard, the input method's marked text and the chrome in pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/area_text_fits.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/text_path_brackets.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/master/text_measure.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "SkiaBridge/master/text_rules.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

// The tests rely on this layout: (30, 35) falls on the text, (100, 80) on the horizontal path, and
// (140, 15) on empty canvas.
constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 200 100'>"
    "<g id='layer1'><title>Art</title>"
    "<text id='t' x='20' y='40' font-family='Sans' font-size='20' fill='#f00'>ab cd</text>"
    "<path id='p' d='M 20 80 L 180 80' stroke='#000' fill='none'/>"
    "</g></svg>";

// A missing engine and one that is not ready both count as having no fonts.
bool have_fonts() {
  svgscene::TextEngine* e = wexo_shared_text_engine();
  return e && e->ready();
}

// GTEST_SKIP returns from the function it stands in, so the macro belongs in the test body itself;
// inside a helper it would leave only the helper.
#define NEED_FONTS() \
  if (!have_fonts()) GTEST_SKIP() << "no fonts to shape with"

// A real view on its own model, with the window's side played by callbacks that write down what
// they are told. The host and model are declared before the view, so they outlive it when the
// members are destroyed in reverse order.
struct TypeCanvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  // Read while the members are initialised, before the constructor body puts the fake board in its
  // place. That order is what lets the destructor put the right board back.
  std::shared_ptr<WexoPasteboard> savedBoard = SelectionJob::generalPasteboard();
  std::shared_ptr<testing::FakePasteboard> board = std::make_shared<testing::FakePasteboard>();
  int commits = 0;
  std::vector<TextEditCommand> commands;
  std::vector<std::string> tools;

  explicit TypeCanvas(const char* art = kArt) {
    SelectionJob::setGeneralPasteboard(board);
    model.loadMasterSVG(art);
    // The sample art carries no nids, and the reports to the window name a text by its nid.
    model.masterSeedUnmarkedNids();
    view->onMasterCommit = [this] { ++commits; };
    view->onTextEditCommand = [this](const TextEditCommand& c) { commands.push_back(c); };
    // Notes the request and then switches the tool itself, as a window would. Without the switch,
    // Escape would leave the Type tool active.
    view->onSelectTool = [this](const std::string& t) {
      tools.push_back(t);
      view->setActiveTool(t);
    };
    view->setMasterModel(&model);
    view->setFitZoom(1);
    // Work posted while the model is bound has to finish before the tool is chosen and a test
    // starts counting.
    platform::drain_main_queue();
    view->setActiveTool("text");
  }
  ~TypeCanvas() {
    // Leaving the Type tool ends an open edit while the model is still bound; only then is the
    // model taken away. The pasteboard is shared by the whole process and so has to be restored
    // for the next test.
    view->setActiveTool("select");
    view->setMasterModel(nullptr);
    SelectionJob::setGeneralPasteboard(savedBoard);
  }
  svgscene::Scene& scene() { return *model.masterScene(); }
  // Null unless a Type tool is active. session() does not check for that, so call it only while
  // one is.
  TextTool* tool() { return view->toolAs<TextTool>(); }
  TextEditSession& session() { return tool()->session(); }
  // Turns world coordinates into the view points that pointer events use. The camera matrix gives
  // device pixels, hence the division: at 2 pixels a unit and a backing scale of 2, world (140,
  // 15) is (280, 30) in pixels and (140, 15) in points, before any offset.
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  // A double click is sent as a single press that says 2, with no first click before it. The queue
  // is drained so that work put off by the release is done when the test looks.
  void click(double x, double y, int clicks = 1) {
    view->pointerDown(at(x, y), false, false, false, clicks);
    view->pointerUp(at(x, y));
    platform::drain_main_queue();
  }
  // Takes world points and passes through the midpoint, so the tool sees real movement before the
  // end.
  void drag(WexoPoint from, WexoPoint to) {
    view->pointerDown(at(from.x, from.y));
    view->pointerDragged(at((from.x + to.x) / 2, (from.y + to.y) / 2));
    view->pointerDragged(at(to.x, to.y));
    view->pointerUp(at(to.x, to.y));
    platform::drain_main_queue();
  }
  // Chords with Ctrl go in by the key equivalent route and the rest as plain key presses. The
  // result says whether the canvas took the key.
  bool key(VectorKeyCode code, const std::string& chars = {}, bool command = false, bool shift = false,
           bool option = false) {
    VectorKeyEvent e;
    e.code = code;
    e.characters = chars;
    e.command = command;
    e.shift = shift;
    e.option = option;
    return command ? view->vectorCommands().vectorKeyEquivalent(e) : view->vectorCommands().vectorKeyDown(e);
  }
  // Sends one key for each byte, so it is fit for ASCII only: a letter of two bytes would arrive
  // as two broken keys.
  void type(const std::string& text) {
    for (char c : text) key(VectorKeyCode::other, std::string(1, c));
  }
  // Walks the tree for the id attribute and returns the scene's internal id, or 0 when nothing
  // matches.
  std::uint64_t idOf(const char* id) const {
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == id) return n->id;
      for (const svgscene::Node& c : n->children) stack.push_back(&c);
    }
    return 0;
  }
  // Counts at every depth and by local name, so a prefixed tag is counted as well.
  int count(const char* tag) const {
    int n = 0;
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* node = stack.back();
      stack.pop_back();
      if (node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == tag) ++n;
      for (const svgscene::Node& c : node->children) stack.push_back(&c);
    }
    return n;
  }
  // Opens the sample text "t" with the caret at grapheme `caret`.
  void editSample(std::size_t caret = 0) {
    // A failed begin returns from this helper only, before the caret is set; the test itself runs
    // on.
    ASSERT_TRUE(session().begin(idOf("t"), {0, 0}, false));
    // False puts the caret down and collapses the selection. The tests pass true to keep the
    // anchor and move only the focus.
    session().setCaret(caret, false);
  }
};

}  // namespace

TEST(TextTool, a_click_makes_point_text_with_its_sample_selected_and_typing_replaces_it_in_one_step) {
  NEED_FONTS();
  TypeCanvas c;
  const int texts = c.count("text");
  const std::int64_t cursor = c.model.undoCursor();
  c.click(140, 15);
  ASSERT_EQ(c.count("text"), texts + 1);
  EXPECT_EQ(c.model.undoLabel(), "Create text");
  ASSERT_TRUE(c.session().active());
  EXPECT_EQ(c.session().selectedString(), std::string(VectorSession::kPlaceholderText));
  // Read after the creation, which notifies the window too, so that the checks below count the
  // typing alone.
  const int commitsAfterCreate = c.commits;
  EXPECT_GE(commitsAfterCreate, 1);
  c.type("Hi!");
  EXPECT_EQ(c.session().content(), "Hi!");
  EXPECT_EQ(c.commits, commitsAfterCreate) << "typing tells the window nothing until the burst is sealed";
  // The one step so far is the creation. The three letters show in the session but are not in the
  // history yet.
  EXPECT_EQ(c.model.undoCursor(), cursor + 1) << "the burst is still open";
  // Moving the caret seals the burst: creation and typing make cursor + 2.
  EXPECT_TRUE(c.key(VectorKeyCode::left));
  EXPECT_EQ(c.model.undoCursor(), cursor + 2);
  EXPECT_EQ(c.model.undoLabel(), "Text");
  EXPECT_EQ(c.commits, commitsAfterCreate + 1) << "one notification for the sealed burst";
  EXPECT_TRUE(c.key(VectorKeyCode::left));
  EXPECT_EQ(c.model.undoCursor(), cursor + 2) << "a move with nothing typed makes no step";
  EXPECT_EQ(c.commits, commitsAfterCreate + 1);
  // The step undoes to the sample and the session follows the document.
  ASSERT_TRUE(c.model.undo());
  // The undo went straight to the model, so the view has to be told before the session reads the
  // document again.
  c.view->masterSceneMutated();
  EXPECT_EQ(c.session().content(), std::string(VectorSession::kPlaceholderText));
  // The text is kept when the edit ends: it was typed into.
  c.type("x");
  EXPECT_TRUE(c.key(VectorKeyCode::escape));
  EXPECT_FALSE(c.view->toolAs<TextTool>()) << "Escape hands the choice back to the selection tool";
  ASSERT_FALSE(c.tools.empty());
  EXPECT_EQ(c.tools.back(), "select");
  EXPECT_EQ(c.count("text"), texts + 1);
}

// Keys typed between the press and the text its release makes are the
// text's, not tool letters or paint keys ("d" is Default Fill and Stroke).
TEST(TextTool, keys_typed_before_the_release_go_into_the_text_it_makes) {
  NEED_FONTS();
  TypeCanvas c;
  const int texts = c.count("text");
  const std::int64_t cursor = c.model.undoCursor();
  // Only the press: the text is not made until the release, and the keys in between have no
  // session to go to yet.
  c.view->pointerDown(c.at(140, 15));
  c.type("do");
  EXPECT_TRUE(c.tools.empty()) << "no tool letter ran";
  EXPECT_EQ(c.model.undoCursor(), cursor) << "nothing ran before the release";
  c.view->pointerUp(c.at(140, 15));
  platform::drain_main_queue();
  // By now the session is open and this key goes straight in. "dog" shows that the waiting "do"
  // was put in first, in order, and in place of the sample.
  c.type("g");
  ASSERT_EQ(c.count("text"), texts + 1);
  ASSERT_TRUE(c.session().active());
  EXPECT_EQ(c.session().content(), "dog");
  EXPECT_TRUE(c.tools.empty());
}

TEST(TextTool, new_text_left_without_typing_is_removed_in_one_step_and_a_real_frame_stays) {
  NEED_FONTS();
  // Equal `from` and `to` mean a click, different ones a drag. What decides is not whether the
  // text was typed into alone: a clicked paragraph frame stays, while point text and a frame only
  // 3 wide go.
  struct Case {
    const char* what;
    const char* tool;
    WexoPoint from, to;
    int texts_after;  // beyond the sample
    const char* last_label;
  };
  const Case cases[] = {
      {"point text", "text", {140, 15}, {140, 15}, 0, "Delete text"},
      {"an area frame of 3 × 50 with its frame shape", "text", {140, 10}, {143, 60}, 0, "Delete text"},
      {"a clicked 200 × 100 frame", "textparagraph", {140, 10}, {140, 10}, 1, "Create Area Text"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TypeCanvas c;
    c.view->setActiveTool(k.tool);
    const int texts = c.count("text"), rects = c.count("rect");
    const std::int64_t cursor = c.model.undoCursor();
    if (k.from.x == k.to.x && k.from.y == k.to.y) c.click(k.from.x, k.from.y);
    else c.drag(k.from, k.to);
    ASSERT_TRUE(c.session().active());
    // The choice of another tool ends the edit, and the end of the edit is when untouched text is
    // removed.
    c.view->setActiveTool("select");
    EXPECT_EQ(c.count("text"), texts + k.texts_after);
    EXPECT_EQ(c.model.undoLabel(), k.last_label);
    if (k.texts_after == 0) {
      EXPECT_EQ(c.count("rect"), rects) << "the frame shape goes with its text";
      // One step for the creation and one for the removal.
      EXPECT_EQ(c.model.undoCursor(), cursor + 2);
      // Takes back the removal only, so the count is one above the start again.
      ASSERT_TRUE(c.model.undo());
      EXPECT_EQ(c.count("text"), texts + 1) << "undo brings the abandoned text back";
    }
  }
}

TEST(TextTool, a_drag_of_the_point_tool_makes_a_frame_between_its_corners) {
  NEED_FONTS();
  TypeCanvas c;
  // Drawn from the lower right to the upper left. The frame still starts at the smaller corner: x
  // = 100, y = 35, and 160 − 100 by 95 − 35 gives 60 by 60.
  c.drag({160, 95}, {100, 35});
  ASSERT_TRUE(c.session().active());
  const svgscene::Node* text = c.scene().find(c.session().node());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(c.model.undoLabel(), "Create Area Text");
  EXPECT_EQ(text->attr("data-wexo-area"), "60,60");
  EXPECT_DOUBLE_EQ(text->num_attr("x", -1), 100);
  EXPECT_DOUBLE_EQ(text->num_attr("y", -1), 35);
  EXPECT_EQ(c.session().anchor(), 0u);
  // With the whole sample selected, the first letter typed replaces it.
  EXPECT_EQ(c.session().focus(), c.session().graphemeCount()) << "all of the frame's text selected";
  c.type("New");
  EXPECT_EQ(c.session().content(), "New");
}

TEST(TextTool, the_path_tool_writes_along_a_seeded_path_and_a_second_click_edits_that_text) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->setActiveTool("textpath");
  const int texts = c.count("text");
  c.click(100, 80);
  ASSERT_EQ(c.count("text"), texts + 1);
  ASSERT_TRUE(c.session().active());
  EXPECT_TRUE(c.session().editor()->on_path);
  EXPECT_EQ(c.session().focus(), c.session().graphemeCount());
  const std::uint64_t made = c.session().node();
  // Point text left like this would be removed, as nothing was typed into it.
  c.view->setActiveTool("select");
  EXPECT_EQ(c.count("text"), texts + 1) << "text on a path is kept even untyped";
  c.view->setActiveTool("textpath");
  // The same spot as before. The tool has to find the text already on the path before it thinks of
  // making a new one.
  c.click(100, 80);
  EXPECT_EQ(c.count("text"), texts + 1) << "clicking the path again edits its text";
  EXPECT_EQ(c.session().node(), made);
}

TEST(TextTool, the_path_tool_finds_text_along_a_line_by_its_outline_and_edits_it) {
  NEED_FONTS();
  // The text takes its path from a line element, which has no path data of its own, and its two
  // letters sit at the left end.
  TypeCanvas c("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
               "viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
               "<line id='ln' x1='10' y1='90' x2='190' y2='90' stroke='#000'/>"
               "<text id='on' font-family='Sans' font-size='10'><textPath xlink:href='#ln'>ab</textPath></text>"
               "</g></svg>");
  c.view->setActiveTool("textpath");
  const int texts = c.count("text");
  // Far along the line from the two glyphs at its start.
  c.click(180, 91);
  EXPECT_EQ(c.count("text"), texts) << "the text on the line is edited, not doubled";
  ASSERT_TRUE(c.session().active());
  EXPECT_EQ(c.session().node(), c.idOf("on"));
}

TEST(TextTool, a_click_on_text_places_the_caret_and_double_and_triple_clicks_select) {
  NEED_FONTS();
  TypeCanvas c;
  const std::uint64_t t = c.idOf("t");
  // Caret stops of the first line give where each grapheme sits.
  ASSERT_TRUE(c.session().begin(t, {0, 0}, false));
  const std::vector<double> stops = c.session().metrics().teMetrics.stops;
  ASSERT_EQ(stops.size(), 6u);
  // Changing tools ends that session, so the first click below has to open the text by itself.
  c.view->setActiveTool("select");
  c.view->setActiveTool("text");
  const double y = 35;
  // World x of the middle of letter g. Subtracting the first stop leaves the distance from the
  // start of the text at 20: stops of 20, 31 and 42 put the middle of letter 0 at 20 + 25.5 − 20 =
  // 25.5.
  const auto mid = [&](std::size_t g) { return 20 + (stops[g] + stops[g + 1]) / 2 - stops[0]; };
  c.click(mid(1) + 1, y);
  ASSERT_TRUE(c.session().active());
  EXPECT_EQ(c.session().node(), t);
  // A double click takes the run of one character class under it: a word, or the single space
  // between two words. A triple click takes the paragraph.
  c.click(mid(1) + 1, y, 2);
  EXPECT_EQ(c.session().selectedString(), "ab");
  c.click(mid(2), y, 2);
  EXPECT_EQ(c.session().selectedString(), " ");
  c.click(mid(3), y, 2);
  EXPECT_EQ(c.session().selectedString(), "cd");
  c.click(mid(3), y, 3);
  EXPECT_EQ(c.session().selectedString(), "ab cd");
  // A drag inside the text selects from the press.
  c.view->pointerDown(c.at(mid(0) - 2, y));
  c.view->pointerDragged(c.at(mid(3) + 2, y));
  c.view->pointerUp(c.at(mid(3) + 2, y));
  EXPECT_EQ(c.session().selectedString(), "ab c");
  // A press beside the text ends the edit and keeps the text selected.
  c.click(150, 20);
  EXPECT_NE(c.session().node(), t);
}

TEST(TextEditSession, word_classes_and_paragraphs) {
  // The classes are 0 past the end, 1 for letters, digits and underscore, 2 for spaces, 3 for
  // everything else and 4 for line breaks. The em space counts as a space and the em dash as
  // other; a lead byte with nothing after it is also 3 and does not read beyond the string.
  struct Case {
    const char* text;
    std::size_t byte;
    int cls;
  };
  const Case classes[] = {{"a", 0, 1},        {"_", 0, 1},  {"9", 0, 1},      {" ", 0, 2},  {"\t", 0, 2},
                          {"!", 0, 3},        {"\n", 0, 4}, {"\r", 0, 4},     {"a", 1, 0},  {"\xc3\xa9", 0, 1},
                          {"\xe2\x80\x83", 0, 2}, {"\xc3", 0, 3}, {"\x01", 0, 3}, {"\xe2\x80\x94", 0, 3}};
  for (const Case& k : classes) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(te_char_class(k.text, k.byte), k.cls);
  }
}

TEST(TextEditSession, copy_cut_and_paste_go_through_the_pasteboard_as_plain_text) {
  NEED_FONTS();
  TypeCanvas c;
  c.editSample();
  // Letters 3 to 5 are "cd". The caret goes to 3 first and the second call stretches the selection
  // from there.
  c.session().setCaret(3, false);
  c.session().setCaret(5, true);
  EXPECT_TRUE(c.key(VectorKeyCode::other, "c", true));
  ASSERT_TRUE(c.board->item);
  EXPECT_EQ(c.board->item->encode("text/plain"), "cd");
  EXPECT_EQ(c.session().content(), "ab cd");
  EXPECT_TRUE(c.key(VectorKeyCode::other, "x", true));
  EXPECT_EQ(c.session().content(), "ab ");
  // The tab becomes a space, both CR LF and a lone CR become one line feed, and the control
  // character is dropped. The caret stands at the end of "ab " after the cut, so the text goes in
  // there.
  c.board->put_foreign({{"text/plain", "x\ty\r\nz\rw\x01"}});
  EXPECT_TRUE(c.key(VectorKeyCode::other, "v", true));
  EXPECT_EQ(c.session().content(), "ab x y\nz\nw");
  // Artwork on the board is not pasted into the text.
  c.board->put_foreign({{kSvgElementsMime, "<rect/>"}, {"text/plain", "no"}});
  EXPECT_FALSE(c.session().clipboardPaste());
  c.board->put_foreign({{"text/plain", "\x01\x02"}});
  EXPECT_FALSE(c.session().clipboardPaste()) << "only control characters";
  EXPECT_EQ(c.session().content(), "ab x y\nz\nw");
  // Nothing selected: nothing copied, the board untouched.
  const std::int64_t changes = c.board->changes;
  // False because nothing is selected. The board's change counter shows that it was not even
  // cleared, so what was copied earlier survives.
  EXPECT_FALSE(c.session().clipboardCopyCut(false));
  EXPECT_EQ(c.board->changes, changes);
}

TEST(TextEditSession, the_edit_menu_acts_on_the_edited_text_and_enables_its_rows_by_it) {
  NEED_FONTS();
  TypeCanvas c;
  std::vector<std::string> windowActions;
  // Collects the commands that fall through to the window, where they would act on objects instead
  // of letters.
  c.view->onEditorAction = [&](const std::string& action) { windowActions.push_back(action); };
  c.editSample(2);
  const auto enabled = [&](std::string_view row) { return c.view->editCommands().validateMenuItem(row).enabled; };
  // A collapsed caret copies nothing, whatever objects are selected.
  c.view->selectionHost().setSelectedIds({c.idOf("p")}, false);
  for (const char* row : {"copy:", "cut:", "delete:"}) EXPECT_FALSE(enabled(row)) << row;
  c.session().setCaret(3, false);
  c.session().setCaret(5, true);
  for (const char* row : {"copy:", "cut:", "delete:"}) EXPECT_TRUE(enabled(row)) << row;

  c.view->editCommands().editCommand("copy");
  ASSERT_TRUE(c.board->item);
  EXPECT_EQ(c.board->item->encode("text/plain"), "cd");
  c.view->editCommands().editCommand("delete");
  EXPECT_EQ(c.session().content(), "ab ");
  // The caret now stands at the end with no selection. Delete from the menu must do nothing and
  // must not act like Backspace.
  c.view->editCommands().editCommand("delete");
  EXPECT_EQ(c.session().content(), "ab ") << "nothing selected: nothing deleted";

  c.board->put_foreign({{"text/plain", "xy"}});
  EXPECT_TRUE(enabled("paste:"));
  c.view->editCommands().editCommand("paste");
  EXPECT_EQ(c.session().content(), "ab xy");
  // The board offers plain text as well, but the artwork beside it decides.
  c.board->put_foreign({{kSvgElementsMime, "<rect/>"}, {"text/plain", "no"}});
  EXPECT_FALSE(enabled("paste:")) << "copied artwork does not paste into text";
  c.board->put_foreign({{"image/png", "\x89PNG"}});
  EXPECT_FALSE(enabled("paste:")) << "a picture does not either";

  c.view->selectionHost().menuSelectAll();
  EXPECT_EQ(c.session().selectedString(), "ab xy") << "Select All takes the text's characters";
  c.view->editCommands().editCommand("cut");
  // Cutting the last letters leaves an empty text, and the session stays open on it.
  EXPECT_EQ(c.session().content(), "");
  EXPECT_EQ(c.board->item->encode("text/plain"), "ab xy");
  EXPECT_TRUE(windowActions.empty()) << "no command reached the window's objects";
  EXPECT_TRUE(c.session().active());

  // Once the edit ends the rows and commands are the objects' again.
  c.session().end();
  c.view->editCommands().editCommand("copy");
  EXPECT_EQ(windowActions, std::vector<std::string>{"copy"});
}

TEST(TextEditSession, the_keys_as_one_table) {
  NEED_FONTS();
  // Size, tracking, leading, alignment and style are not changed by the session itself. The key
  // becomes a command for the window, and the content must stay as it was.
  struct Case {
    const char* what;
    VectorKeyCode code;
    const char* chars;
    bool command, shift, option;
    bool taken;
    const char* kind;  // the command handed to the window; "" none
    const char* name;
    double delta;
  };
  // Modifiers choose the step: size by 3, by 1 with Shift, by 5 with Alt; tracking by 20 or, with
  // Ctrl, 100; leading by 2 or, with Ctrl, 10. Down adds leading and Up takes it away.
  const Case cases[] = {
      {"Ctrl+. grows the size by 3", VectorKeyCode::other, ".", true, false, false, true, "metric", "size", 3},
      {"Shift+Ctrl+> by 1", VectorKeyCode::other, ">", true, true, false, true, "metric", "size", 1},
      {"Alt+Ctrl+. by 5", VectorKeyCode::other, ".", true, false, true, true, "metric", "size", 5},
      {"Ctrl+, shrinks by 3", VectorKeyCode::other, ",", true, false, false, true, "metric", "size", -3},
      {"Alt+Right tracks +20", VectorKeyCode::right, "", false, false, true, true, "metric", "tracking", 20},
      {"Alt+Ctrl+Right +100", VectorKeyCode::right, "", true, false, true, true, "metric", "tracking", 100},
      {"Alt+Down leads +2", VectorKeyCode::down, "", false, false, true, true, "metric", "leading", 2},
      {"Alt+Ctrl+Up −10", VectorKeyCode::up, "", true, false, true, true, "metric", "leading", -10},
      {"Shift+Ctrl+F justifies all", VectorKeyCode::other, "F", true, true, false, true, "align", "ja", 0},
      {"Shift+Ctrl+J justifies left", VectorKeyCode::other, "J", true, true, false, true, "align", "jl", 0},
      {"Shift+Ctrl+C centres", VectorKeyCode::other, "C", true, true, false, true, "align", "c", 0},
      {"Alt+Ctrl+Q resets tracking", VectorKeyCode::other, "q", true, false, true, true, "resetTracking", "", 0},
      {"Ctrl+B", VectorKeyCode::other, "b", true, false, false, true, "style", "bold", 0},
      {"Ctrl+I", VectorKeyCode::other, "i", true, false, false, true, "style", "italic", 0},
      {"Ctrl+Q is not the text's", VectorKeyCode::other, "q", true, false, false, false, "", "", 0},
      {"a tab types nothing but is taken", VectorKeyCode::tab, "\t", false, false, false, true, "", "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new canvas for each row, so the list of commands starts empty and exactly one may be in it
    // afterwards.
    TypeCanvas c;
    c.editSample(2);
    const std::string before = c.session().content();
    EXPECT_EQ(c.key(k.code, k.chars, k.command, k.shift, k.option), k.taken);
    EXPECT_EQ(c.session().content(), before);
    // Two different outcomes meet here: Ctrl+Q is left for others, while Tab is swallowed so that
    // it does not act elsewhere. Neither sends a command.
    if (*k.kind == 0) {
      EXPECT_TRUE(c.commands.empty());
      continue;
    }
    ASSERT_EQ(c.commands.size(), 1u);
    EXPECT_EQ(c.commands[0].kind, k.kind);
    EXPECT_EQ(c.commands[0].name, k.name);
    EXPECT_DOUBLE_EQ(c.commands[0].delta, k.delta);
    // The nid tells the window which text the command is meant for.
    EXPECT_FALSE(c.commands[0].nid.empty());
  }
}

TEST(TextEditSession, caret_keys_move_and_delete_and_return_breaks_the_line) {
  NEED_FONTS();
  // Equal anchor and focus are a bare caret; with Shift the anchor stays at 2 and only the focus
  // moves. A step by word from 2 ends at 3, since the space between the words is a run of its own.
  struct Case {
    const char* what;
    VectorKeyCode code;
    bool command, shift, option;
    std::size_t anchor, focus;
    const char* content;
  };
  // The caret starts after "ab".
  const Case cases[] = {
      {"Left", VectorKeyCode::left, false, false, false, 1, 1, "ab cd"},
      {"Shift+Right extends", VectorKeyCode::right, false, true, false, 2, 3, "ab cd"},
      {"Ctrl+Left goes to the line start", VectorKeyCode::left, true, false, false, 0, 0, "ab cd"},
      {"Ctrl+Right to its end", VectorKeyCode::right, true, false, false, 5, 5, "ab cd"},
      {"Up on one line goes to its start", VectorKeyCode::up, false, false, false, 0, 0, "ab cd"},
      {"Shift+Up selects to the start", VectorKeyCode::up, false, true, false, 2, 0, "ab cd"},
      {"Shift+Alt+Right extends by word (Alt alone tracks)", VectorKeyCode::right, false, true, true, 2, 3, "ab cd"},
      {"Backspace", VectorKeyCode::deleteKey, false, false, false, 1, 1, "a cd"},
      {"Forward Delete", VectorKeyCode::forwardDelete, false, false, false, 2, 2, "abcd"},
      {"Return breaks the line", VectorKeyCode::returnKey, false, false, false, 3, 3, "ab\n cd"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TypeCanvas c;
    c.editSample(2);
    EXPECT_TRUE(c.key(k.code, "", k.command, k.shift, k.option));
    EXPECT_EQ(c.session().anchor(), k.anchor);
    EXPECT_EQ(c.session().focus(), k.focus);
    EXPECT_EQ(c.session().content(), k.content);
  }
  TypeCanvas c;
  c.editSample(2);
  EXPECT_TRUE(c.key(VectorKeyCode::returnKey, "", true));
  EXPECT_FALSE(c.view->toolAs<TextTool>()) << "Ctrl+Return ends the edit";
}

TEST(TextEditSession, marked_text_stays_out_of_the_document_until_committed) {
  NEED_FONTS();
  TypeCanvas c;
  c.editSample(2);
  const std::string saved = *c.model.serializeMaster();
  // The input method asks for the second of the three characters to be selected within the
  // composition.
  c.session().setMarkedText("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 1, 1);  // three kana
  EXPECT_TRUE(c.session().hasMarkedText());
  // Counted in UTF-16 units from the caret at 2: three characters make a length of 3, although
  // they take nine bytes. The selection inside starts at 2 + 1.
  EXPECT_EQ(c.session().markedRange(), (TextInputRange{2, 3}));
  EXPECT_EQ(c.session().selectedRange(), (TextInputRange{3, 1}));
  EXPECT_EQ(c.session().content(), "ab cd");
  // Comparing the whole serialised master shows that the composition left no trace in the
  // document.
  EXPECT_EQ(*c.model.serializeMaster(), saved);
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(c.session().firstRectForCharacterRange(c.session().markedRange(), &x, &y, &w, &h));
  EXPECT_GT(h, 0);
  // An empty composition ends it without a change.
  c.session().setMarkedText("", 0, 0);
  EXPECT_FALSE(c.session().hasMarkedText());
  EXPECT_EQ(c.session().content(), "ab cd");
  // Committed text drops control characters but keeps a line feed; marked
  // text committed at the end drops the line feed too.
  c.session().insertText("x\ty\n");
  EXPECT_EQ(c.session().content(), "abxy\n cd");
  c.session().setMarkedText("p\nq", TextInputRange::kNotFound, 0);
  EXPECT_EQ(c.session().selectedRange(), (TextInputRange{5 + 3, 0})) << "no location: after the marked text";
  // Writes the composition into the text as "pq", right after the break.
  c.session().commitPendingMarkedText();
  EXPECT_EQ(c.session().content(), "abxy\npq cd");
}

TEST(TextEditSession, selected_range_counts_utf16_units) {
  NEED_FONTS();
  // Three letters on screen: one of one byte, one of two and an emoji of four.
  TypeCanvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'>"
               "<text id='t' x='20' y='40' font-size='20'>a\xc3\xa9\xf0\x9f\x98\x80</text></g></svg>");
  c.editSample();
  c.session().selectAll();
  EXPECT_EQ(c.session().graphemeCount(), 3u);
  // The emoji is a surrogate pair, so the units are 1 + 1 + 2 = 4. Counting letters would give 3
  // and counting bytes 7.
  EXPECT_EQ(c.session().selectedRange(), (TextInputRange{0, 4}));
}

TEST(TextEditSession, the_caret_and_the_selection_are_drawn_where_the_metrics_put_them) {
  NEED_FONTS();
  TypeCanvas c;
  c.editSample(2);
  const TextLineMetrics& line = c.session().metrics().teMetrics;
  const double caretX = line.stops[2];
  const double mid = line.top + line.height / 2;
  c.view->renderNow();
  // Reads the presented frame at a world position. The frame shows a change only after renderNow,
  // so each change below is rendered before it is read.
  const auto px = [&](double x, double y) {
    const WexoPoint v = c.at(x, y);
    return testing::frame_pixel(c.view->presentedFrame(), static_cast<int>(v.x), static_cast<int>(v.y));
  };
  // The mask drops alpha and leaves the colour alone.
  EXPECT_EQ(px(caretX, mid) & 0xFFFFFF, 0u) << "a black caret";
  c.session().setCaret(0, false);
  c.session().setCaret(5, true);
  c.view->renderNow();
  // The middle of the space between "ab" and "cd", where no letter covers the highlight.
  const std::uint32_t sel = px((line.stops[2] + line.stops[3]) / 2, line.top + 1);
  EXPECT_GT(sel & 0xFF, (sel >> 16) & 0xFF) << "the space under the highlight turns blue";
  // Marked text is drawn at the caret in the text's own red, underlined.
  c.session().setCaret(5, false);
  c.session().setMarkedText("mmm", 3, 0);
  c.view->renderNow();
  const double end = line.stops[5];
  bool red = false;
  // Looks up to 30 units past the text, half a unit above the bottom of the line, and stops at the
  // first pixel that is strongly red with little blue.
  for (double x = end + 1; x < end + 30 && !red; x += 1) {
    const std::uint32_t p = px(x, line.top + line.height - 0.5);
    red = ((p >> 16) & 0xFF) > 150 && (p & 0xFF) < 100;
  }
  EXPECT_TRUE(red) << "the underline in the fill colour";
}

TEST(TextEditSession, fill_colour_of_marked_text) {
  // Only hex colours of three or six digits are read. A paint reference, a colour name, five
  // digits and an empty value give opaque black.
  struct Case {
    const char* fill;
    std::uint32_t argb;
  };
  const Case cases[] = {{"#f0a", 0xFFFF00AA}, {"#12aBcD", 0xFF12ABCD}, {"url(#g)", 0xFF000000},
                        {"red", 0xFF000000},  {"#12345", 0xFF000000},  {"", 0xFF000000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fill);
    svgscene::Node node = svgscene::make_container_element("text", {{"fill", k.fill}});
    EXPECT_EQ(te_resolved_fill_colour(&node), k.argb);
  }
  svgscene::Node styled = svgscene::make_container_element("text", {{"fill", "#000"}, {"style", "fill: #0f0"}});
  EXPECT_EQ(te_resolved_fill_colour(&styled), 0xFF00FF00u) << "the style declaration wins";
}

TEST(TextEditSession, a_character_style_previews_replace_each_other_and_apply_as_one_step) {
  NEED_FONTS();
  TypeCanvas c;
  c.editSample();
  c.session().selectAll();
  // Previews must leave the document exactly as it was, so both the serialised master and the undo
  // cursor are kept for comparison.
  const std::string before = *c.model.serializeMaster();
  const std::int64_t cursor = c.model.undoCursor();
  EXPECT_TRUE(c.session().previewCharStyle({{"fw", "bold"}}));
  EXPECT_TRUE(c.session().previewCharStyle({{"fi", "italic"}}));
  // The second preview sets only the italic. If it had been laid over the first, the weight would
  // still read bold.
  EXPECT_EQ(c.session().charStyleReport()["fw"] == "bold", false) << "only the newest preview shows";
  c.session().clearCharStylePreview();
  EXPECT_EQ(*c.model.serializeMaster(), before);
  EXPECT_EQ(c.model.undoCursor(), cursor);
  EXPECT_TRUE(c.session().applyCharStyle({{"fw", "bold"}}));
  // Only the applied style enters the history; the two previews before it added nothing.
  EXPECT_EQ(c.model.undoCursor(), cursor + 1);
  EXPECT_EQ(c.session().charStyleReport()["fw"], "bold");
  EXPECT_EQ(c.model.undoLabel(), "Text");
}

TEST(TextTool, a_double_click_of_the_selection_tool_edits_text_and_undoing_its_creation_ends_the_edit) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->setActiveTool("select");
  // The press falls on the sample text while the selection tool is active, so that tool has to
  // hand over and open the edit in one go.
  c.click(30, 35, 2);
  ASSERT_NE(c.tool(), nullptr) << "the Type tool takes over";
  ASSERT_TRUE(c.session().active());
  EXPECT_EQ(c.session().node(), c.idOf("t"));
  ASSERT_FALSE(c.tools.empty());
  EXPECT_EQ(c.tools.back(), "text");
  // A double click beside any text stays the selection tool's.
  c.view->setActiveTool("select");
  c.click(150, 15, 2);
  EXPECT_EQ(c.tool(), nullptr);
  // New text whose creation is undone while it is edited: the edit stops
  // without deleting anything else.
  c.view->setActiveTool("text");
  c.click(140, 15);
  ASSERT_TRUE(c.session().active());
  // Read after the creation, so taking that step back must land on cursor − 1.
  const std::int64_t cursor = c.model.undoCursor();
  ASSERT_TRUE(c.model.undo());
  c.view->masterSceneMutated();
  EXPECT_FALSE(c.session().active());
  EXPECT_EQ(c.model.undoCursor(), cursor - 1);
  c.view->setActiveTool("select");
  // Untouched new text is normally deleted when its edit ends. Here it is already gone, and a
  // second removal would add a step to the history.
  EXPECT_EQ(c.model.undoCursor(), cursor - 1) << "nothing to delete at the end";
}

TEST(TextTool, while_text_is_edited_held_keys_switch_no_tool_and_space_types) {
  NEED_FONTS();
  TypeCanvas c;
  c.editSample(2);
  // Ctrl alone goes down. Outside an edit such a held key may switch tools for a while; here that
  // would close the session in the middle of a chord.
  c.view->vectorModifiersChanged(false, true, false);
  ASSERT_NE(c.tool(), nullptr) << "Ctrl held keeps the Type tool (its chords are the text's)";
  EXPECT_TRUE(c.session().active());
  // False means the navigation leaves the key alone, so it can reach the text as a letter. Two
  // spaces in a row in the content show that it did.
  EXPECT_FALSE(c.view->navigation().spaceKey(true, false)) << "Space does not pan";
  EXPECT_TRUE(c.key(VectorKeyCode::space, " "));
  EXPECT_EQ(c.session().content(), "ab  cd");
  c.view->vectorModifiersChanged(false, false, false);
  c.view->setActiveTool("select");
  c.view->setActiveTool("text");
  EXPECT_TRUE(c.view->navigation().spaceKey(true, false)) << "without an edit Space pans again";
  // Releases Space again, so the canvas is not left panning when it is torn down.
  c.view->navigation().spaceKey(false, false);
}

TEST(TextTool, ctrl_z_seals_the_typing_burst_before_the_document_undoes) {
  NEED_FONTS();
  TypeCanvas c;
  int undos = 0;
  // Does what a window does on undo: it takes the step back and tells the view, so that the
  // session rereads its text.
  c.view->onDocumentUndo = [&] {
    ++undos;
    c.model.undo();
    c.view->masterSceneMutated();
  };
  c.editSample(5);
  const std::int64_t cursor = c.model.undoCursor();
  c.type("ef");
  VectorKeyEvent z;
  z.code = VectorKeyCode::other;
  z.characters = "z";
  z.command = true;
  // Only asks whether the edit wants the chord; the next call carries it out.
  EXPECT_TRUE(c.view->vectorCommands().vectorKeyTaken(z)) << "the menu's shortcut yields to the edit";
  EXPECT_TRUE(c.view->vectorCommands().vectorKeyEquivalent(z));
  EXPECT_EQ(undos, 1);
  // Sealing "ef" first moves the cursor to + 1, and the undo brings it back.
  EXPECT_EQ(c.model.undoCursor(), cursor) << "the burst became one step, and that step was undone";
  EXPECT_EQ(c.session().content(), "ab cd");
}

TEST(TextTool, undo_while_composing_takes_back_the_typing_with_its_composition) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->onDocumentUndo = [&] {
    c.model.undo();
    c.view->masterSceneMutated();
  };
  c.editSample(5);
  const std::int64_t cursor = c.model.undoCursor();
  c.type("ef");
  // Both kinds of unfinished input are open at once: letters typed but not sealed, and a
  // composition that is not in the document.
  c.session().setMarkedText("gh", TextInputRange::kNotFound, 0);
  // What Edit > Undo runs.
  c.view->editCommands().undo();
  platform::drain_main_queue();
  // One undo removes the letters and the composition together, so no step of either is left.
  EXPECT_EQ(c.model.undoCursor(), cursor);
  EXPECT_FALSE(c.session().hasMarkedText());
  EXPECT_EQ(c.session().content(), "ab cd");
  // Typing goes on from the text the undo left.
  c.type("x");
  // The caret move seals the "x" as a step of its own, which shows that the session still works
  // after the undo.
  EXPECT_TRUE(c.key(VectorKeyCode::left));
  EXPECT_EQ(c.session().content(), "ab cdx");
  EXPECT_EQ(c.model.undoCursor(), cursor + 1);
}

TEST(TextTool, the_ghost_of_a_text_is_the_box_the_canvas_lays_it_out_in) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->setActiveTool("select");
  const svgscene::Node* text = find_by_id_attribute(c.scene().root, "t");
  ASSERT_NE(text, nullptr);
  c.view->selectionHost().setSelectedIds({text->id}, false);
  svgscene::Rect laid;
  // The box from the shared text engine is the reference the ghost is measured against.
  ASSERT_TRUE(te_text_local_box(c.scene().root, *wexo_shared_text_engine(), *text, &laid));
  // The context needs a surface, but its pixels are not looked at; the test reads the collected
  // outline, so 8 × 8 is enough.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  GhostOutline outline;
  // The identity matrix leaves the ghost unmoved, so its corners can be compared with the laid-out
  // box directly.
  c.view->selectionHost().drawSelectionGhost(cr, c.view->cameraMatrix(), svgscene::Mat3{}, outline);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  ASSERT_EQ(outline.lines.size(), 1u) << "one closed box, no glyphs";
  const std::vector<svgscene::Point>& box = outline.lines.front();
  // Four corners and the first one again to close the box. Points 0 and 2 are opposite corners,
  // which is enough to fix it.
  ASSERT_EQ(box.size(), 5u);
  EXPECT_NEAR(box[0].x, laid.x0, 1e-6);
  EXPECT_NEAR(box[0].y, laid.y0, 1e-6);
  EXPECT_NEAR(box[2].x, laid.x1, 1e-6);
  EXPECT_NEAR(box[2].y, laid.y1, 1e-6);
}

TEST(TextTool, a_point_text_reports_its_laid_out_box_as_the_frame_of_its_record) {
  NEED_FONTS();
  // What Info and the tool strip fall back on when a text has no ink.
  for (const char* typed : {"Hi", "   "}) {
    TypeCanvas c;
    c.click(140, 15);
    c.type(typed);
    // Escape ends the edit and leaves the text selected, and the record below is that of the
    // selection.
    EXPECT_TRUE(c.key(VectorKeyCode::escape));
    platform::drain_main_queue();
    ASSERT_EQ(c.scene().selection.size(), 1u) << typed;
    const svgscene::Node* text = c.scene().find(c.scene().selection.front());
    ASSERT_NE(text, nullptr);
    svgscene::Rect laid;
    ASSERT_TRUE(te_text_local_box(c.scene().root, *wexo_shared_text_engine(), *text, &laid)) << typed;
    const nlohmann::json record = nlohmann::json::parse(*c.model.selectedPanelJSON(false));
    const nlohmann::json& attributes = record.at("svg_element").at("attributes");
    ASSERT_TRUE(attributes.contains("boundingBox")) << typed << ": " << record.dump();
    const nlohmann::json& box = attributes.at("boundingBox");
    EXPECT_NEAR(box.at("x").get<double>(), laid.x0, 1e-3) << typed;
    EXPECT_NEAR(box.at("y").get<double>(), laid.y0, 1e-3) << typed;
    EXPECT_NEAR(box.at("width").get<double>(), laid.x1 - laid.x0, 1e-3) << typed;
    EXPECT_NEAR(box.at("height").get<double>(), laid.y1 - laid.y0, 1e-3) << typed;
    EXPECT_GT(box.at("width").get<double>(), 0) << typed;
    EXPECT_GT(box.at("height").get<double>(), 0) << typed;
  }
}

TEST(TextPathBrackets, dragging_the_middle_bracket_slides_or_flips_the_text_in_one_step) {
  NEED_FONTS();
  // dy is counted from the path itself, not from the press: −8 ends above the line where the text
  // stands, 12 ends below it.
  struct Case {
    const char* what;
    double dx;      // world units along the path
    double dy;      // view points across it (negative: the side the text stands on)
    bool ctrl;
    const char* label;  // "" when nothing is committed
    bool flipped;
  };
  const Case cases[] = {
      {"along the path on the text's side", 30, -8, false, "Move Type on a Path", false},
      {"across to the other side", 30, 12, false, "Flip Type on a Path", true},
      {"across with Ctrl held slides only", 30, 12, true, "Move Type on a Path", false},
      {"back where it began", 0, -8, false, "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TypeCanvas c;
    c.view->setActiveTool("textpath");
    c.click(100, 80);
    ASSERT_TRUE(c.session().active());
    c.type("Hello");
    const std::uint64_t text = c.session().node();
    c.view->setActiveTool("select");
    ASSERT_EQ(c.view->selection(), std::vector<std::uint64_t>{text});
    // Taken before the drag, so the old start offset is known when the new one is checked.
    const svgscene::TextPathBrackets b = te_text_path_brackets(c.scene().root, *wexo_shared_text_engine(), text);
    ASSERT_TRUE(b.valid);
    const std::int64_t cursor = c.model.undoCursor();
    const std::string label = c.model.undoLabel();
    const WexoPoint press = c.at(b.middle.x, b.middle.y);
    const WexoPoint to = c.at(b.middle.x + k.dx, b.middle.y);
    // The cage's grips go before the brackets: take the stem where no grip
    // reaches, beside it if need be (the bracket reaches 6 view points).
    WexoPoint grab{};
    bool found = false;
    // The first free spot wins. A shift of 5.8 sideways still lies within the bracket's reach of
    // 6.
    for (double side : {0.0, -5.8, 5.8}) {
      for (double stem : {8.0, 12.0, 16.0, 20.0}) {
        std::string dir;
        if (!found && c.view->selectionHost().cageGripAt({press.x + side, press.y - stem}, &dir) == 0) {
          grab = {press.x + side, press.y - stem};
          found = true;
        }
      }
    }
    ASSERT_TRUE(found) << "the stem lies under the cage's grips";
    c.view->pointerDown(grab);
    c.view->pointerDragged({(grab.x + to.x) / 2, grab.y}, false, false, k.ctrl);
    c.view->pointerDragged({to.x, to.y + k.dy}, false, false, k.ctrl);
    c.view->pointerUp({to.x, to.y + k.dy}, false, false, k.ctrl);
    // Looked up again by id after the drag, instead of keeping a pointer to a node from before it.
    const svgscene::Node* tp = te_text_path_child(*c.scene().find(text));
    ASSERT_NE(tp, nullptr);
    // A drag of no distance must leave the history, its label and the document as they were.
    if (*k.label == 0) {
      EXPECT_EQ(c.model.undoCursor(), cursor);
      EXPECT_EQ(c.model.undoLabel(), label);
      EXPECT_FALSE(tp->find_attr("startOffset")) << "the preview never stays";
      continue;
    }
    EXPECT_EQ(c.model.undoCursor(), cursor + 1);
    EXPECT_EQ(c.model.undoLabel(), k.label);
    EXPECT_EQ(tp->attr("data-wexo-tp-flip") == "1", k.flipped);
    // Without a flip the text slides as far as the pointer did, so 30 along the path adds 30 to
    // the offset, within one unit.
    if (!k.flipped) EXPECT_NEAR(tp->num_attr("startOffset", 0), b.start_offset + k.dx, 1.0);
    // One undo has to remove the offset completely: the whole drag was a single step.
    ASSERT_TRUE(c.model.undo());
    EXPECT_FALSE(te_text_path_child(*c.scene().find(text))->find_attr("startOffset"));
  }
}

TEST(TextPathBrackets, only_one_selected_text_on_a_path_under_a_selection_tool_shows_them) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->setActiveTool("textpath");
  c.click(100, 80);
  c.view->setActiveTool("select");
  TextPathBracketDrag drag(*c.view);
  // Returns the id of the text whose brackets are shown, or 0 when there are none.
  const std::uint64_t text = drag.bracketSelection();
  EXPECT_NE(text, 0u);
  const svgscene::TextPathBrackets b = te_text_path_brackets(c.scene().root, *wexo_shared_text_engine(), text);
  const WexoPoint middle = c.at(b.middle.x, b.middle.y);
  // Offsets are in view points: 8 above the path meets the stem of the middle bracket, which
  // answers 1, while 30 below is out of reach and answers −1.
  EXPECT_EQ(drag.hitAtView({middle.x, middle.y - 8}), 1);
  EXPECT_EQ(drag.hitAtView({middle.x, middle.y + 30}), -1);
  c.view->selectionHost().setSelectedIds({text, c.idOf("t")}, false);
  EXPECT_EQ(drag.bracketSelection(), 0u) << "two objects selected";
  c.view->selectionHost().setSelectedIds({c.idOf("t")}, false);
  EXPECT_EQ(drag.bracketSelection(), 0u) << "point text has none";
  c.view->selectionHost().setSelectedIds({text}, false);
  // The selection is the same text as at the start, so the tool alone makes the difference.
  c.view->setActiveTool("rect");
  EXPECT_EQ(drag.bracketSelection(), 0u) << "another tool";
}

TEST(TextTool, the_edit_lets_go_of_a_scene_the_canvas_no_longer_shows) {
  NEED_FONTS();
  {
    SCOPED_TRACE("the master unbound while typing keeps the typing as one step");
    TypeCanvas c;
    c.editSample(5);
    const std::int64_t cursor = c.model.undoCursor();
    c.type("ef");
    // Unbinding ends the session and seals the open burst first, or the two letters would be lost.
    c.view->setMasterModel(nullptr);
    EXPECT_FALSE(c.tool()->session().active());
    EXPECT_EQ(c.model.undoCursor(), cursor + 1);
    EXPECT_EQ(c.model.undoLabel(), "Text");
  }
  {
    SCOPED_TRACE("a new master replaces the edited one: the old one is not touched");
    TypeCanvas c;
    c.editSample(5);
    c.type("ef");
    // The scene that held the edited node is replaced while letters are still unsealed. The
    // session has to drop them and must not write into the new scene.
    c.model.loadMasterSVG(kArt);
    c.view->masterSceneMutated();
    platform::drain_main_queue();
    EXPECT_FALSE(c.tool()->session().active());
    VectorKeyEvent x;
    x.characters = "x";
    // With the session gone the key is left for others, although the Type tool is still the active
    // one.
    EXPECT_FALSE(c.tool()->takesKey(x)) << "no session takes keys";
  }
}

TEST(AreaTextFits, the_sole_selected_frame_reports_and_takes_its_options_and_fits_one_step_each) {
  NEED_FONTS();
  TypeCanvas c;
  c.view->setActiveTool("textparagraph");
  // A click with this tool makes a frame of the default 200 × 100, the numbers checked below.
  c.click(140, 10);
  const std::uint64_t frame = c.session().node();
  c.type("Fit me");
  c.view->setActiveTool("select");
  AreaTextFits fits(*c.view);
  ASSERT_EQ(fits.soleFittableAreaText(), frame);
  const nlohmann::json options = fits.areaTypeOptions();
  ASSERT_TRUE(options.is_object());
  EXPECT_EQ(options["isArea"], 1);
  EXPECT_DOUBLE_EQ(options["width"].get<double>(), 200);
  EXPECT_DOUBLE_EQ(options["height"].get<double>(), 100);
  EXPECT_EQ(options["inset"], options["insetTop"]);
  std::int64_t cursor = c.model.undoCursor();
  // A value of the wrong type changes nothing and therefore makes no step.
  EXPECT_FALSE(fits.setAreaTypeOptions({{"vAlign", 3}})) << "a number for vAlign is ignored";
  EXPECT_EQ(c.model.undoCursor(), cursor);
  // Two options in one call make one step.
  EXPECT_TRUE(fits.setAreaTypeOptions({{"width", 0}, {"insetLeft", 4}}));
  EXPECT_EQ(c.model.undoCursor(), cursor + 1);
  EXPECT_DOUBLE_EQ(fits.areaTypeOptions()["width"].get<double>(), 1) << "a width of 0 is one unit";
  // Brings the width back to 200. In a frame one unit wide the text would not fit on one line, and
  // the fit below could not make the frame lower.
  ASSERT_TRUE(c.model.undo());
  c.view->masterSceneMutated();
  cursor = c.model.undoCursor();
  ASSERT_TRUE(fits.canFitAreaTextToContent());
  EXPECT_TRUE(fits.fitAreaTextToContent());
  EXPECT_EQ(c.model.undoCursor(), cursor + 1);
  EXPECT_LT(fits.areaTypeOptions()["height"].get<double>(), 100) << "the frame shrinks to its one line";
  EXPECT_EQ(fits.canFitHeadline(), fits.fitHeadline());
  // Point text or two objects: nothing applies.
  c.view->selectionHost().setSelectedIds({c.idOf("t")}, false);
  EXPECT_EQ(fits.soleFittableAreaText(), 0u);
  EXPECT_TRUE(fits.areaTypeOptions().is_null());
  EXPECT_FALSE(fits.fitAreaTextToContent());
  // The frame is among the selected objects, but the fits work only on a selection of one.
  c.view->selectionHost().setSelectedIds({c.idOf("t"), frame}, false);
  EXPECT_FALSE(fits.canFitAreaTextToContent());
  EXPECT_FALSE(fits.setAreaTypeOptions({{"width", 50}}));
}

TEST(TextTool, alt_double_clicks_ask_for_area_type_options_and_the_window_hears_begin_and_end) {
  NEED_FONTS();
  TypeCanvas c;
  std::vector<std::string> actions, notices;
  c.view->onEditorAction = [&](const std::string& a) { actions.push_back(a); };
  // The three callbacks write into one list, so it shows their order as well as an unwanted
  // write-back.
  c.view->onNativeTextEditBegin = [&](const std::string& nid, std::int64_t) { notices.push_back("begin " + nid); };
  c.view->onNativeTextEditEnd = [&](const std::string& nid) { notices.push_back("end " + nid); };
  c.view->onNativeTextEdit = [&](const std::string&, const std::string&, std::int64_t) { notices.push_back("edit"); };
  c.view->setActiveTool("textparagraph");
  c.click(140, 10);
  const std::string nid = c.session().nid();
  ASSERT_FALSE(nid.empty());
  c.type("Frame");
  c.view->setActiveTool("select");
  // The master takes the edit itself: no write-back, only begin and end.
  EXPECT_EQ(notices, (std::vector<std::string>{"begin " + nid, "end " + nid}));

  // Point text asks for nothing; the frame asks for its options, selected.
  c.view->selectionHost().setSelectedIds({}, true);
  // The second flag is Alt. The point lies on the sample text, which is point text and has no area
  // options.
  c.view->pointerDown(c.at(22, 35), false, true, false, 2);
  c.view->pointerUp(c.at(22, 35));
  EXPECT_TRUE(actions.empty());
  // Inside the frame, which begins at (140, 10) and is 200 by 100.
  c.view->pointerDown(c.at(150, 30), false, true, false, 2);
  c.view->pointerUp(c.at(150, 30));
  EXPECT_EQ(actions, std::vector<std::string>{"areatypeoptions"});
  ASSERT_EQ(c.view->selection().size(), 1u);
  EXPECT_EQ(c.scene().find(c.view->selection().front())->attr("data-wexo-nid"), nid);
}

}  // namespace skiabridge

namespace skiabridge {

TEST(TextEditSession, the_window_hears_each_new_selection_once_and_escape_asks_for_its_selection_tool) {
  NEED_FONTS();
  TypeCanvas c;
  std::vector<TextSelectionReport> reports;
  int selectionToolAsked = 0;
  // The callback gives whether something is selected, the length of the text, and the two ends of
  // the selection.
  c.view->onNativeTextEditSelChanged = [&](bool has, std::uint64_t length, std::uint64_t start, std::uint64_t end) {
    reports.push_back({has, length, start, end});
  };
  c.view->onNativeRequestSelectTool = [&] { ++selectionToolAsked; };
  c.editSample(2);
  // The caret opens at the start, then moves after "ab".
  EXPECT_EQ(reports, (std::vector<TextSelectionReport>{{false, 5, 0, 0}, {false, 5, 2, 2}}));
  c.view->renderNow();
  c.view->renderNow();
  EXPECT_EQ(reports.size(), 2u) << "frames without a change tell nothing";

  // Anchor 2 and focus 1: the selection runs backwards, but the report puts the smaller end first.
  EXPECT_TRUE(c.key(VectorKeyCode::left, "", false, true));
  EXPECT_EQ(reports.back(), (TextSelectionReport{true, 5, 1, 2})) << "start never after end";
  // The letters replace the selected "b", so the length is 5 − 1 + 3 = 7 and the caret stands at 1
  // + 3 = 4.
  c.type("xyz");
  platform::drain_main_queue();
  EXPECT_EQ(reports.back(), (TextSelectionReport{false, 7, 4, 4})) << "the length follows the typing";

  // A session opened again on the same selection reports it afresh.
  const std::size_t before = reports.size();
  c.session().end();
  // Opening reports the caret at 0, and setting it to 0 again is no change, so only one report is
  // added.
  c.editSample(0);
  EXPECT_EQ(reports.size(), before + 1);
  EXPECT_EQ(reports.back(), (TextSelectionReport{false, 7, 0, 0}));

  EXPECT_TRUE(c.key(VectorKeyCode::escape));
  // With a handler set, the canvas asks the window and does not also choose a tool itself, or the
  // choice would be made twice.
  EXPECT_EQ(selectionToolAsked, 1);
  EXPECT_TRUE(c.tools.empty()) << "the window picks the tool, the canvas names none";
  EXPECT_FALSE(c.session().active());
}

TEST(TextEditSession, without_a_window_escape_and_ctrl_return_hand_the_canvas_the_selection_tool) {
  NEED_FONTS();
  // No selection tool handler is set here, so both keys fall back to naming "select" through
  // onSelectTool, once each.
  for (const bool ctrlReturn : {false, true}) {
    SCOPED_TRACE(ctrlReturn ? "Ctrl+Return" : "Escape");
    TypeCanvas c;
    c.editSample(1);
    EXPECT_TRUE(ctrlReturn ? c.key(VectorKeyCode::returnKey, "", true) : c.key(VectorKeyCode::escape));
    EXPECT_EQ(c.tools, std::vector<std::string>{"select"});
  }
}

}  // namespace skiabridge
