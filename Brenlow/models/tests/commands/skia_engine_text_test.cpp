// The engine's text commands on a real master and a fake in-place session:
// the ladder (session, selection, edited element), steps, the editing keys,
// whole character and paragraph sets, the font preview and the palette's
// text record.
#include "Brenlow/models/engine/WexoSkiaEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using Style = WexoSkiaEngine::SessionStyle;

// Three elements carry the nids the tests select by: text "t" is 1 at size 12, rectangle "r" is 2
// and is there to show what text commands skip, text "u" is 3 at size 288, the upper limit of the
// size step. Expected values below depend on these numbers, for example 12 + 1 = 13.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"12\" fill=\"#336699\">Hello</text>"
    "<rect id=\"r\" data-wexo-nid=\"2\" x=\"50\" y=\"10\" width=\"20\" height=\"20\"/>"
    "<text id=\"u\" data-wexo-nid=\"3\" x=\"10\" y=\"80\" font-size=\"288\">Big</text>"
    "</g></svg>";

// The canvas's in-place session as the engine sees it: what it was asked
// and what it answers.
struct FakeSession {
  // What the style, preview and case callbacks answer. False means a refusal, yet the style is
  // recorded before the answer, so a recorded entry proves the engine asked, not that the session
  // accepted.
  bool takes = true;
  // The reports use the session's own short keys, such as "ff", "fs" and "fw", with text values.
  // The value " mixed", with its leading space, marks a selection that does not agree on one
  // value.
  Style char_report;
  Style para_report;
  // The nid of the element being edited. The callback wraps it as it is, so with no target the
  // engine receives an empty string inside the optional, not an absent value.
  std::string target;
  std::vector<Style> char_styles, para_styles, previews;
  std::vector<std::string> cases;

  // The callbacks capture this object's address, so a test can change the reports, the target or
  // the answer after installing and the engine sees the new values on its next call. The session
  // must stay where it is for as long as the engine may call it.
  void install(WexoSkiaEngine& e) {
    e.textEditCharStyle = [this](const Style& s) { char_styles.push_back(s); return takes; };
    e.textEditParaStyle = [this](const Style& s) { para_styles.push_back(s); return takes; };
    e.textEditCharPreview = [this](const Style& s) { previews.push_back(s); return takes; };
    e.textEditChangeCase = [this](const std::string& m) { cases.push_back(m); return takes; };
    e.textEditCharReport = [this] { return char_report; };
    e.textEditParaReport = [this] { return para_report; };
    e.textEditTargetNid = [this]() -> std::optional<std::string> { return target; };
  }
};

class SkiaEngineText : public ::testing::Test {
 protected:
  // Table tests call this again to get a fresh engine and an unchanged document for each case. The
  // session, the preferences and the defaults are fixture members and carry over, so a test has to
  // reset what it changed in them.
  void SetUp() override {
    platform::mark_main_thread();
    engine = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(kDocument));
  }
  skiabridge::WexoSkiaModel& master() { return *engine->native_model; }
  // Writes the scene's selection directly, without an engine command, so preparing a case adds no
  // undo step. Nids are translated to the scene's node ids first.
  void select(const std::vector<std::string>& nids) {
    master().masterScene()->selection = master().masterNodeIdsForNids(nids);
  }
  std::string attr(const char* id, const char* name) {
    const svgscene::Node* node = nullptr;
    std::vector<const svgscene::Node*> stack{&master().masterScene()->root};
    while (!stack.empty() && node == nullptr) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == id) node = n;
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    if (node == nullptr) return "<missing>";
    return node->find_attr(name) ? node->attr(name) : "<none>";
  }
  std::string text() { return master().serializeMaster().value_or(""); }
  std::size_t steps() { return master().undoStackLabels().size(); }

  // Members are built in this order and destroyed in reverse. The defaults need the directory for
  // their file, the preferences need the defaults, and the engine is handed pointers to both, so
  // it has to be declared after them.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> engine;
  FakeSession session;
};

// The limits stop a step without pulling in a size that is already outside them: 7 - 3 stops at 6,
// but 5 - 1 stays 5 and 300 + 1 stays 300. Sizes 0 and -4 with step 2 both give 18, so a size that
// is not positive counts as 16. Results are rounded to two decimals: 12 + 0.333 gives 12.33.
TEST(SkiaEngineTextSteps, the_size_step_holds_sizes_between_6_and_288) {
  struct Case {
    double size, step, result;
  } cases[] = {{12, 1, 13}, {12, -3, 9}, {7, -3, 6}, {5, -1, 5}, {287, 5, 288},
               {300, 1, 300}, {0, 2, 18}, {-4, 2, 18}, {12, 0.333, 12.33}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(WexoSkiaEngine::fontSizeStep(c.size, c.step), c.result) << c.size << " " << c.step;
  }
}

TEST_F(SkiaEngineText, each_command_tries_the_session_then_the_selection_then_the_edited_text) {
  struct Case {
    const char* what;
    std::function<bool(WexoSkiaEngine&)> run;
    const char* id;    // the element the master road changes
    const char* name;  // the attribute it writes
    const char* value;
    // False for commands whose change does not go to the session as one style. For these the first
    // block checks just that the call succeeds.
    bool has_session_road;
  } cases[] = {
      {"family", [](auto& e) { return e.js_set_font_family_a("DejaVu Serif"); }, "t", "font-family", "DejaVu Serif",
       true},
      {"size", [](auto& e) { return e.js_set_font_size_a(30); }, "t", "font-size", "30", true},
      {"tracking", [](auto& e) { return e.js_set_text_tracking_a(1.5); }, "t", "letter-spacing", "1.5px", false},
      {"word spacing", [](auto& e) { return e.js_set_text_word_spacing_a(2); }, "t", "word-spacing", "2px", false},
      {"leading", [](auto& e) { return e.js_set_text_leading_a(20); }, "t", "data-wexo-leading", "20", true},
      {"alignment", [](auto& e) { return e.js_set_text_align_a("r"); }, "t", "text-anchor", "end", true},
      {"variations", [](auto& e) { return e.js_set_font_variation_settings_a("'wght' 700"); }, "t",
       "font-variation-settings", "'wght' 700", true},
      {"character set", [](auto& e) { e.js_text_set_char_a({{"kerning", "off"}}); return true; }, "t",
       "data-wexo-kerning", "off", false},
      {"paragraph set", [](auto& e) { e.js_text_set_para_a({{"indentLeft", 6}}); return true; }, "t",
       "data-wexo-indent-left", "6", true},
  };
  for (const Case& c : cases) {
    // The session takes it: the document is not touched.
    {
      // A fresh engine has no callbacks, so the session is installed again after each of these
      // calls. The recorded styles are cleared by hand because the session object outlives the
      // engine.
      SetUp();
      session.takes = true;
      session.char_styles.clear();
      session.para_styles.clear();
      session.install(*engine);
      select({"1"});
      const std::string before = text();
      EXPECT_TRUE(c.run(*engine)) << c.what;
      if (c.has_session_road) {
        EXPECT_EQ(text(), before) << c.what;
        // Character and paragraph styles are added together, so one table serves both kinds of
        // command: whichever the command uses, the session must be asked exactly once.
        EXPECT_EQ(session.char_styles.size() + session.para_styles.size(), 1u) << c.what;
      }
    }
    // The session refuses: the selection takes it, as one step.
    {
      SetUp();
      session.takes = false;
      session.install(*engine);
      select({"1"});
      c.run(*engine);
      EXPECT_EQ(attr(c.id, c.name), c.value) << c.what;
      EXPECT_EQ(steps(), 1u) << c.what;
    }
    // Nothing selected: the element being edited takes it as a whole.
    {
      SetUp();
      session.takes = false;
      // The freshly booted document has no selection, so with the session refusing, this target is
      // the one place left for the change.
      session.target = "1";
      session.install(*engine);
      int repaints = 0;
      engine->onTransformPreviewRepaint = [&] { ++repaints; };
      c.run(*engine);
      EXPECT_EQ(attr(c.id, c.name), c.value) << c.what << " (edited)";
      // A change to the edited element has to redraw the canvas once, however many attributes it
      // writes.
      EXPECT_EQ(repaints, 1) << c.what;
      // The session lives on into the next case, whose selection block is meant to run without an
      // edited element.
      session.target.clear();
    }
  }
}

// Both arguments are matched exactly: "center" is not an SVG anchor value, and "Upper" differs
// from the accepted "upper" by its capital. A rejected value returns false and leaves the
// serialized document as it was. Changing the case rewrites the characters themselves, so "Hello"
// is stored as "HELLO".
TEST_F(SkiaEngineText, invalid_anchors_and_case_modes_change_nothing) {
  select({"1"});
  const std::string before = text();
  EXPECT_FALSE(engine->js_set_text_anchor_a("center"));
  EXPECT_FALSE(engine->js_set_text_case_a("Upper"));
  EXPECT_EQ(text(), before);
  EXPECT_TRUE(engine->js_set_text_anchor_a("middle"));
  EXPECT_EQ(attr("t", "text-anchor"), "middle");
  EXPECT_TRUE(engine->js_set_text_case_a("upper"));
  EXPECT_NE(text().find(">HELLO<"), std::string::npos);
}

TEST_F(SkiaEngineText, family_goes_to_every_element_and_tracking_to_the_text_only) {
  select({"1", "2"});
  ASSERT_TRUE(engine->js_set_font_family_a("DejaVu Serif"));
  EXPECT_EQ(attr("r", "font-family"), "DejaVu Serif");
  EXPECT_EQ(prefs.settings().font_family_text, "DejaVu Serif") << "the family becomes the default of new text";
  ASSERT_TRUE(engine->js_set_text_tracking_a(2));
  EXPECT_EQ(attr("t", "letter-spacing"), "2px");
  // The rectangle was in the same selection and the command still succeeded: elements that are not
  // text are passed over and do not make the call fail. It returns false when no text is left to
  // change.
  EXPECT_EQ(attr("r", "letter-spacing"), "<none>");
  select({"2"});
  EXPECT_FALSE(engine->js_set_text_tracking_a(3)) << "a rectangle alone takes no text attribute";
}

TEST_F(SkiaEngineText, bold_with_italic_is_one_undo_step) {
  select({"1"});
  const std::string before = text();
  ASSERT_TRUE(engine->js_set_font_bold_italic_a(true, true));
  EXPECT_EQ(attr("t", "font-weight"), "bold");
  EXPECT_EQ(attr("t", "font-style"), "italic");
  ASSERT_EQ(steps(), 1u);
  // A single undo has to restore the exact serialized text, which proves weight and style were not
  // recorded as two steps.
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(text(), before);
  // The session gets both keys at once.
  session.install(*engine);
  ASSERT_TRUE(engine->js_set_font_bold_italic_a(true, false));
  // Turning italic off is sent as an empty "fi" and not left out, so the session can tell "remove
  // italic" from "leave italic alone".
  EXPECT_EQ(session.char_styles.back(), (Style{{"fw", "bold"}, {"fi", ""}}));
}

// The handled flag says whether the key found a target, not whether anything changed. The 288 text
// and the rectangle both report handled without adding a step, while no selection and no session
// reports unhandled.
TEST_F(SkiaEngineText, size_and_metric_steps) {
  EXPECT_FALSE(engine->js_nudge_font_size_a(1).handled) << "nothing selected, no session";
  select({"3"});
  EXPECT_TRUE(engine->js_nudge_font_size_a(2).handled);
  EXPECT_EQ(steps(), 0u) << "288 does not grow";
  select({"1"});
  EXPECT_TRUE(engine->js_nudge_font_size_a(1).handled);
  EXPECT_EQ(attr("t", "font-size"), "13");
  // A successful size step also becomes the default size of new text, as a family change does for
  // the family.
  EXPECT_EQ(prefs.settings().font_size_text, 13);
  // The leading step is relative even when told absolute: 1.2 × 13 + 14.
  EXPECT_TRUE(engine->js_text_metric_nudge_a("leading", 14, true).handled);
  EXPECT_EQ(attr("t", "data-wexo-leading"), "29.6");
  // 29.6 - 100 would give -70.4. The key still counts as handled, but the earlier value stays.
  EXPECT_TRUE(engine->js_text_metric_nudge_a("leading", -100, false).handled);
  EXPECT_EQ(attr("t", "data-wexo-leading"), "29.6") << "a leading at or below 0 is not written";
  // Unlike leading, tracking honours the absolute flag: 25 is stored as given, and the relative 5
  // that follows makes 30.
  EXPECT_TRUE(engine->js_text_metric_nudge_a("tracking", 25, true).handled);
  EXPECT_EQ(attr("t", "data-wexo-tracking"), "25");
  EXPECT_TRUE(engine->js_text_metric_nudge_a("tracking", 5, false).handled);
  EXPECT_EQ(attr("t", "data-wexo-tracking"), "30");
  select({"2"});
  const std::size_t before = steps();
  EXPECT_TRUE(engine->js_text_metric_nudge_a("tracking", 5, false).handled);
  EXPECT_EQ(steps(), before);
}

TEST_F(SkiaEngineText, editing_keys_work_on_the_session_first_then_on_the_element) {
  session.install(*engine);
  // The size in the character report matters for the leading step too: with leading on "auto" the
  // session's own size of 12 gives the starting value, 1.2 × 12 = 14.4.
  session.char_report = {{"fw", " mixed"}, {"fs", "12"}};
  engine->js_text_edit_style_a("1", "bold");
  EXPECT_EQ(session.char_styles.back(), (Style{{"fw", "bold"}})) << "mixed counts as not bold";
  session.para_report = {{"lead", "auto"}};
  engine->js_text_edit_metric_a("1", "leading", 2);
  EXPECT_EQ(session.para_styles.back(), (Style{{"lead", "16.4"}})) << "1.2 × 12 + 2";
  // Without a session the element takes the keys.
  session.takes = false;
  int repaints = 0;
  engine->onTransformPreviewRepaint = [&] { ++repaints; };
  engine->js_text_edit_style_a("1", "italic");
  EXPECT_EQ(attr("t", "font-style"), "italic");
  // The same key a second time switches the style off, and the element then carries an explicit
  // "normal" instead of losing the attribute.
  engine->js_text_edit_style_a("1", "italic");
  EXPECT_EQ(attr("t", "font-style"), "normal");
  engine->js_text_edit_metric_a("1", "size", 3);
  EXPECT_EQ(attr("t", "font-size"), "15");
  engine->js_text_edit_para_align_a("1", "c");
  EXPECT_EQ(attr("t", "text-anchor"), "middle");
  engine->js_text_edit_metric_a("1", "tracking", 40);
  EXPECT_EQ(attr("t", "data-wexo-tracking"), "40");
  session.char_report.clear();  // a session with nothing selected leaves the key to the element
  engine->js_text_edit_reset_tracking_a("1");
  EXPECT_EQ(attr("t", "letter-spacing"), "0px");
  // One repaint for each of the six keys the element took: italic twice, size, alignment, tracking
  // and the tracking reset.
  EXPECT_EQ(repaints, 6);
}

// With nothing selected, false starts at the last element, nid 3. From there true wraps round to
// 1, and from 1 it goes on to 2, so the rectangle takes part as well. The test sets the selection
// itself before each further call because its callback merely records what it is told.
TEST_F(SkiaEngineText, cycling_goes_round_the_layer) {
  std::vector<std::string> selected;
  engine->onApplySelectionNids = [&](const std::vector<std::string>& nids) { selected = nids; };
  engine->js_cycle_select_a(false);
  EXPECT_EQ(selected, std::vector<std::string>{"3"});
  select({"3"});
  engine->js_cycle_select_a(true);
  EXPECT_EQ(selected, std::vector<std::string>{"1"});
  select({"1"});
  engine->js_cycle_select_a(true);
  EXPECT_EQ(selected, std::vector<std::string>{"2"});
}

TEST_F(SkiaEngineText, a_character_set_is_split_between_the_session_and_the_master) {
  struct Case {
    nlohmann::json settings;
    Style report;
    // The exact list of styles offered. An empty list means the session must not be asked at all,
    // either because the value already holds or because it cannot be used.
    std::vector<Style> session_gets;
    // The rows read like this: underline joins an existing line-through instead of replacing it,
    // and removing the sole decoration sends "none". When super and sub are both asked for, super
    // wins. Turning super off while the report says "sub" sends a baseline of "0". All caps also
    // sets "fv" to normal, so small caps do not remain underneath.
    std::vector<std::pair<const char*, const char*>> master_writes;  // on "t"
  } cases[] = {
      {{{"family", "DejaVu Serif"}, {"tracking", 50}}, {}, {{{"ff", "DejaVu Serif"}}},
       {{"font-family", "DejaVu Sans"}, {"data-wexo-tracking", "50"}}},
      {{{"baseline", 0}}, {{"bs", ""}}, {}, {{"data-wexo-baseline", "<none>"}}},
      {{{"baseline", 3}}, {{"bs", " mixed"}}, {{{"bs", "3"}}}, {}},
      {{{"baseline", "abc"}}, {{"bs", ""}}, {}, {{"data-wexo-baseline", "<none>"}}},
      {{{"underline", true}}, {{"td", "line-through"}}, {{{"td", "line-through underline"}}}, {}},
      {{{"underline", false}}, {{"td", "underline"}}, {{{"td", "none"}}}, {}},
      {{{"underline", "no"}}, {{"td", " mixed"}}, {}, {}},
      {{{"super", true}, {"sub", true}}, {{"bs", ""}}, {{{"bs", "super"}}}, {}},
      {{{"super", false}}, {{"bs", "sub"}}, {{{"bs", "0"}}}, {}},
      {{{"caps", "all"}}, {{"tt", "none"}, {"fv", "small-caps"}}, {{{"tt", "uppercase"}, {"fv", "normal"}}}, {}},
      {{{"caps", 1}}, {{"tt", "none"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Assigning a new value clears the recorded styles and the report but keeps the object's
    // address, which the installed callbacks rely on.
    session = FakeSession{};
    session.char_report = c.report;
    session.install(*engine);
    select({"1"});
    engine->js_text_set_char_a(c.settings);
    EXPECT_EQ(session.char_styles, c.session_gets) << c.settings.dump();
    for (const auto& [name, value] : c.master_writes) EXPECT_EQ(attr("t", name), value) << c.settings.dump();
  }
  // No session at all: the whole set goes to the master.
  SetUp();
  select({"1"});
  engine->js_text_set_char_a({{"family", "DejaVu Serif"}, {"underline", "OFF"}});
  EXPECT_EQ(attr("t", "font-family"), "DejaVu Serif");
  EXPECT_EQ(attr("t", "text-decoration"), "<none>");
  EXPECT_EQ(master().undoLabel(), "Text character");
}

TEST_F(SkiaEngineText, a_paragraph_set_reaches_the_master_when_the_session_has_nothing_to_take) {
  session.install(*engine);
  select({"1"});
  engine->js_text_set_para_a({{"align", "c"}, {"hyphenate", true}});
  EXPECT_EQ(session.para_styles.back(), (Style{{"align", "c"}, {"hy", "1"}}));
  EXPECT_EQ(steps(), 0u);
  engine->js_text_set_para_a({{"align", ""}, {"unknown", 1}, {"spaceBefore", "x"}});
  // An empty alignment, an unknown key and a number that cannot be read are each dropped. Nothing
  // remains of the set, so the count stays at the one style offered before.
  EXPECT_EQ(session.para_styles.size(), 1u) << "an empty style is not offered to the session";
  session.takes = false;
  engine->js_text_set_para_a({{"spaceBefore", 4}});
  EXPECT_EQ(attr("t", "data-wexo-space-before"), "4");
}

// A preview changes what the scene shows without touching the undo stack. Ending it without a
// family restores the document. Ending it with one keeps the family visible and queues the commit,
// so the text does not flash back to the old font in between.
TEST_F(SkiaEngineText, a_highlighted_family_shows_without_a_step_and_the_choice_commits_as_one) {
  select({"1"});
  const std::string before = text();
  int repaints = 0;
  engine->onPreviewRepaintNow = [&] { ++repaints; };
  engine->js_font_preview_begin_now();
  for (const char* family : {"DejaVu Serif", "DejaVu Sans Mono", "Liberation Serif"}) {
    engine->js_font_preview_apply_now(family);
  }
  EXPECT_EQ(attr("t", "font-family"), "Liberation Serif");
  EXPECT_TRUE(master().hasPreview());
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(repaints, 3);
  engine->js_font_preview_end_now(std::nullopt);
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(text(), before);

  engine->js_font_preview_apply_now("DejaVu Serif");
  engine->js_font_preview_end_now(std::string("Liberation Serif"));
  EXPECT_EQ(attr("t", "font-family"), "Liberation Serif") << "the choice stays shown until its commit";
  EXPECT_EQ(steps(), 0u);
  // Runs the queued commit. Before this call the choice is still a preview with no step.
  // Afterwards the preview is gone and one "Font" step holds the change.
  platform::drain_main_queue();
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(master().undoStackLabels(), std::vector<std::string>{"Font"});
  EXPECT_EQ(attr("t", "font-family"), "Liberation Serif");
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(text(), before);

  // Variations: the empty text removes them when it commits.
  engine->js_font_variation_preview_apply_now("'wdth' 80");
  EXPECT_EQ(attr("t", "font-variation-settings"), "'wdth' 80");
  engine->js_font_variation_preview_end_now(std::nullopt);
  EXPECT_EQ(text(), before);

  // No target: nothing shown, and an earlier preview goes.
  engine->js_font_preview_apply_now("DejaVu Serif");
  select({});
  // The count is taken before the call, so the check below proves that a new line was logged and
  // does not match an older one.
  const std::uint64_t mark = utilities::WexoDebugLog::shared().appended_count();
  engine->js_font_preview_apply_now("Liberation Serif");
  platform::drain_main_queue();
  EXPECT_GT(utilities::WexoDebugLog::shared().appended_count(), mark);
  EXPECT_NE(utilities::WexoDebugLog::shared().lines().back().find("no target: empty selection and no live text edit"),
            std::string::npos);
  EXPECT_FALSE(master().hasPreview());
  EXPECT_EQ(text(), before);
}

// The document has a selected text as well, but once the session accepts the preview the master
// must not show it too.
TEST_F(SkiaEngineText, a_session_with_a_selection_takes_the_preview_alone) {
  session.install(*engine);
  select({"1"});
  const std::string before = text();
  engine->js_font_preview_apply_now("DejaVu Serif");
  EXPECT_EQ(session.previews.back(), (Style{{"ff", "DejaVu Serif"}}));
  EXPECT_EQ(text(), before);
  EXPECT_FALSE(master().hasPreview());
}

TEST_F(SkiaEngineText, the_palette_record_describes_the_edited_element_with_the_session_laid_over_it) {
  session.install(*engine);
  session.target = "1";
  session.char_report = {{"ff", " mixed"}, {"fs", "18"}, {"fw", "bold"}};
  engine->textEditSampleText = [] { return std::optional<std::string>("Sample"); };
  nlohmann::json record = engine->textAttributesForPalette();
  EXPECT_EQ(record["isText"], 1);
  EXPECT_EQ(record["family"], "DejaVu Sans");
  // A mixed family is reported through the flag, while the name still comes from the element. The
  // size is the session's 18, not the element's 12.
  EXPECT_EQ(record["familyMixed"], 1);
  EXPECT_EQ(record["size"], 18);
  EXPECT_EQ(record["bold"], 1);
  EXPECT_EQ(record["sampleText"], "Sample");
  // Without a session report, the master's report of the selection.
  session = FakeSession{};
  session.install(*engine);
  engine->textEditSampleText = nullptr;
  select({"1", "3"});
  record = engine->textAttributesForPalette();
  // The two selected texts have sizes 12 and 288. With no sample callback, the sample is the
  // content of the first of them, "Hello".
  EXPECT_EQ(record["sizeMixed"], 1);
  EXPECT_EQ(record["sampleText"], "Hello");
  EXPECT_TRUE(engine->selectionIsText());
  EXPECT_FALSE(engine->selectionIsAreaText());
}

TEST_F(SkiaEngineText, the_edited_text_fill_comes_from_the_session_or_the_master) {
  EXPECT_FALSE(engine->editedTextFillPaint()) << "nothing is being edited";
  session.install(*engine);
  session.target = "1";
  struct Case {
    const char* report_fill;  // null: no "fill" in the report
    const char* fill;
  } cases[] = {{" mixed", "mixed"}, {" aBc123 ", "#aBc123"}, {"NONE", "none"}, {"   ", "#336699"}, {nullptr, "#336699"}};
  for (const Case& c : cases) {
    session.char_report.clear();
    if (c.report_fill) session.char_report["fill"] = c.report_fill;
    const std::optional<WexoSkiaEngine::FillDescription> fill = engine->editedTextFillPaint();
    ASSERT_TRUE(fill) << (c.report_fill ? c.report_fill : "(none)");
    EXPECT_EQ(fill->fill, c.fill);
  }
}

}  // namespace

}  // namespace brenlow
